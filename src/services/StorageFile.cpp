#include "services/StorageFile.h"

#include "model/Encryption.h"
#include "model/ForeignText.h"

#include <algorithm>
#include <cstring>

namespace Cache
{
StorageFile::StorageFile (juce::File fileToUse)
    : CacheFile (std::move (fileToUse), saveIntervalSeconds)
{
    readStream = [this] (juce::InputStream& stream)
    {
        keys.clear();

        while (! stream.isExhausted())
        {
            const auto read = stream.readNextLine();
            const auto line = ForeignText::repaired (read);

            // A line with malformed UTF-8 is kept repaired; the file as it was is rescued.
            if (std::strcmp (line.toRawUTF8(), read.toRawUTF8()) != 0)
                damagedOnLoad = true;

            if (Validation::validateRawKey (line) == 0)
                keys.push_back (line);
            else if (line.trim().isNotEmpty())
                damagedOnLoad = true;
        }

        return true;
    };

    writeStream = [this] (juce::OutputStream& stream)
    {
        for (const auto& key : keys)
            if (! stream.writeText (key + "\r\n", false, false, nullptr))
                return false;

        return true;
    };

    clear = [this]
    {
        const juce::ScopedLock sl (lock);
        keys.clear();
    };
}

StorageFile::~StorageFile()
{
    stopThread (5000);
}

bool StorageFile::addKey (const juce::String& key)
{
    const juce::ScopedLock sl (lock);

    if (std::find (keys.begin(), keys.end(), key) != keys.end())
        return false;

    keys.push_back (key);
    requestSave();
    return true;
}

void StorageFile::removeKey (const juce::String& key)
{
    const juce::ScopedLock sl (lock);
    keys.erase (std::remove (keys.begin(), keys.end(), key), keys.end());
    requestSave();
}

std::vector<juce::String> StorageFile::getKeys() const
{
    const juce::ScopedLock sl (lock);
    return keys;
}

bool StorageFile::isEmpty() const
{
    const juce::ScopedLock sl (lock);
    return keys.empty();
}
} // namespace Cache
