#include "services/SettingsFile.h"

namespace Cache
{
namespace
{
    const juce::Identifier settingsTag ("Settings");
}

SettingsFile::SettingsFile (juce::File fileToUse)
    : CacheFile (std::move (fileToUse), -1)
{
    readFile = [this] (const juce::File& source)
    {
        if (! source.existsAsFile())
            return false;

        const auto text = source.loadFileAsString();
        juce::MemoryBlock bytes;

        std::unique_ptr<juce::XmlElement> root;

        if (bytes.fromBase64Encoding (text.trim()))
            root = juce::parseXML (bytes.toString());

        if (root == nullptr || ! root->hasTagName (settingsTag))
        {
            // An empty file is simply new; anything else was damaged.
            damagedOnLoad = text.trim().isNotEmpty();
            return false;
        }

        juce::NamedValueSet::clear();
        setFromXmlAttributes (*root);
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
