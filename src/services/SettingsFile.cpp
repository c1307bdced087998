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

SettingsFile::SettingsFile (juce::File fileToUse)
    : CacheFile (std::move (fileToUse), -1)
{
    readFile = [this] (const juce::File& source)
    {
        if (! source.existsAsFile())
            return false;

        const auto text = ForeignText::repaired (source.loadFileAsString()).trim();
        const auto root = parseFile (text);

        if (root == nullptr || ! root->hasTagName (settingsTag))
        {
            // An empty file is simply new; anything else was damaged.
            damagedOnLoad = text.isNotEmpty();
            return false;
        }

        juce::NamedValueSet inFile;
        inFile.setFromXmlAttributes (*root);
        juce::NamedValueSet::clear();

        // A name given twice (a hand-edited file) keeps the value the program
        // reads, the first: a save writes each name once.
        for (const auto& value : inFile)
        {
            // A "base64:" attribute the framework could not decode stays text
            // under that name, and would be written back as the same attribute
            // as a block of bytes of the shorter name: never a name of ours.
            if (contains (value.name) || value.name.toString().startsWith ("base64:"))
                continue;

            // An empty block of bytes ("base64:" and no data) is the empty text
            // it amounts to: the framework compares empty blocks through null pointers.
            const auto* bytes = value.value.getBinaryData();
            set (value.name, bytes != nullptr && bytes->isEmpty() ? juce::var (juce::String()) : value.value);
        }

        lastWritten = *this;
        return true;
    };

    writeFile = [this] (juce::File& target)
    {
        const auto xml = toXmlText();
        const juce::MemoryBlock bytes (xml.toRawUTF8(), xml.getNumBytesAsUTF8());
        const auto encoded = bytes.toBase64Encoding();

        const auto written = writeThroughTemporary (target, [&] (juce::OutputStream& stream)
        {
            return stream.writeText (encoded, false, false, nullptr);
        });

        if (written)
            lastWritten = *this;

        return written;
    };

    CacheFile::clear = [this] { juce::NamedValueSet::clear(); };
}

SettingsFile::~SettingsFile()
{
    stopTimer();
}

juce::String SettingsFile::toXmlText() const
{
    juce::XmlElement root (settingsTag);
    copyToXmlAttributes (root);
    return root.toString();
}

void SettingsFile::startAutoSave (int intervalMs)
{
    startTimer (intervalMs);
}

void SettingsFile::stopAutoSave()
{
    stopTimer();
}

void SettingsFile::saveIfChanged()
{
    if (static_cast<const juce::NamedValueSet&> (*this) != lastWritten)
        save();
}

void SettingsFile::timerCallback()
{
    saveIfChanged();
}
} // namespace Cache
