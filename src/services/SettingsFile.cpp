// SPDX-License-Identifier: GPL-3.0-or-later
#include "services/SettingsFile.h"

#include "model/ForeignText.h"
#include "model/SafeXml.h"

namespace Cache
{
namespace
{
    const juce::Identifier settingsTag ("Settings");

    // The file holds one element with an attribute per value: a few kilobytes.
    constexpr int maxXmlLength = 1 << 20;
    constexpr int maxDepth = 4;

    /** The framework's base-64 form is "<number of bytes>.<characters>", and it
        allocates that number of bytes before it decodes a character: a damaged
        number must not ask for gigabytes, or (negative) for more than there is.
        Six bits a character, as the framework writes it. */
    bool claimsNoMoreThanItHolds (const juce::String& text)
    {
        const auto dot = text.indexOfChar ('.');
        const auto count = text.substring (0, dot);

        return dot > 0 && dot <= 10 && count.containsOnly ("0123456789")
            && count.getLargeIntValue() <= static_cast<juce::int64> (text.length() - dot - 1) * 6 / 8;
    }

    /** The document the file's text holds, or nullptr. */
    std::unique_ptr<juce::XmlElement> parseFile (const juce::String& text)
    {
        juce::MemoryBlock bytes;

        if (! claimsNoMoreThanItHolds (text) || ! bytes.fromBase64Encoding (text))
            return {};

        return SafeXml::parse (ForeignText::fromUtf8 (bytes.getData(), bytes.getSize()), maxXmlLength, maxDepth);
    }
} // namespace

bool SettingsFile::parse (const juce::String& fileText, juce::NamedValueSet& values)
{
    const auto root = parseFile (fileText);

    if (root == nullptr || ! root->hasTagName (settingsTag))
        return false;

    juce::NamedValueSet inFile;
    inFile.setFromXmlAttributes (*root);
    values.clear();

    // A name given twice (a hand-edited file) keeps the value the program
    // reads, the first: a save writes each name once.
    for (const auto& value : inFile)
    {
        // A "base64:" attribute the framework could not decode stays text
        // under that name, and would be written back as the same attribute
        // as a block of bytes of the shorter name: never a name of ours.
        if (values.contains (value.name) || value.name.toString().startsWith ("base64:"))
            continue;

        // An empty block of bytes ("base64:" and no data) is the empty text
        // it amounts to: the framework compares empty blocks through null pointers.
        const auto* bytes = value.value.getBinaryData();
        values.set (value.name, bytes != nullptr && bytes->isEmpty() ? juce::var (juce::String()) : value.value);
    }

    return true;
}

SettingsFile::SettingsFile (juce::File fileToUse)
    : CacheFile (std::move (fileToUse), -1)
{
    readFile = [this] (const juce::File& source)
    {
        if (! source.existsAsFile())
            return false;

        const auto text = ForeignText::repaired (source.loadFileAsString()).trim();

        if (! parse (text, *this))
        {
            // An empty file is simply new; anything else was damaged.
            damagedOnLoad = text.isNotEmpty();
            return false;
        }

        base = *this;
        return true;
    };

    writeFile = [this] (juce::File& target)
    {
        const auto encoded = encode (writing);

        return writeThroughTemporary (target, [&] (juce::OutputStream& stream)
        {
            return stream.writeText (encoded, false, false, nullptr);
        });
    };

    // The file goes with the values (the caller deletes it): nothing is left to lay changes onto.
    CacheFile::clear = [this]
    {
        juce::NamedValueSet::clear();
        base.clear();
    };
}

SettingsFile::~SettingsFile()
{
    // The thread may be saving through the hooks and the copies right now.
    stopSaving();
}

namespace
{
    juce::String xmlTextOf (const juce::NamedValueSet& values)
    {
        juce::XmlElement root (settingsTag);
        values.copyToXmlAttributes (root);
        return root.toString();
    }
} // namespace

juce::String SettingsFile::toXmlText() const
{
    return xmlTextOf (*this);
}

juce::String SettingsFile::encode (const juce::NamedValueSet& values)
{
    const auto xml = xmlTextOf (values);
    return juce::MemoryBlock (xml.toRawUTF8(), xml.getNumBytesAsUTF8()).toBase64Encoding();
}

bool SettingsFile::hasUnsavedChanges() const
{
    return static_cast<const juce::NamedValueSet&> (*this) != base;
}

bool SettingsFile::readOnDisk()
{
    onDisk.clear();

    if (file.existsAsFile())
    {
        const auto text = ForeignText::repaired (file.loadFileAsString()).trim();

        // What no longer reads as settings has no values to keep; it is rescued before it is replaced.
        if (! parse (text, onDisk) && text.isNotEmpty())
            damagedOnLoad = true;
    }

    return true;
}

void SettingsFile::rebase (bool& contentChanged)
{
    auto merged = onDisk;

    for (const auto& value : static_cast<const juce::NamedValueSet&> (*this))
        if (const auto* before = base.getVarPointer (value.name); before == nullptr || *before != value.value)
            merged.set (value.name, value.value);

    for (const auto& value : base)
        if (! contains (value.name))
            merged.remove (value.name);

    contentChanged = merged != static_cast<const juce::NamedValueSet&> (*this);
    static_cast<juce::NamedValueSet&> (*this) = std::move (merged);
    base = std::move (onDisk);
    onDisk.clear();
}

void SettingsFile::copyForWriting()
{
    writing = *this;
}

void SettingsFile::markSaved()
{
    base = std::move (writing);
    writing.clear();
}

void SettingsFile::startAutoSave (int interval)
{
    startSaving (interval);
}

void SettingsFile::stopAutoSave()
{
    stopSaving();
}
} // namespace Cache
