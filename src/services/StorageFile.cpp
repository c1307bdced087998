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

        // Read whole and split here: the stream's own line reader makes a call
        // (a system call, on a file) per byte. A zero after the end stops the
        // decoding of a character cut short by it, as one after a line does.
        juce::MemoryBlock bytes;
        stream.readIntoMemoryBlock (bytes);
        const auto size = bytes.getSize();
        bytes.append ("", 1);
        const auto* data = static_cast<const char*> (bytes.getData());

        for (size_t start = 0; start < size;)
        {
            // Lines end where that reader ended them: at "\n", "\r\n", a lone "\r" or a zero byte.
            auto end = start;

            while (end < size && data[end] != '\n' && data[end] != '\r' && data[end] != 0)
                ++end;

            const juce::String read (juce::CharPointer_UTF8 (data + start), juce::CharPointer_UTF8 (data + end));
            start = end + (data[end] == '\r' && end + 1 < size && data[end + 1] == '\n' ? 2 : 1);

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
