// SPDX-License-Identifier: GPL-3.0-or-later
#include "services/StorageFile.h"

#include "model/Encryption.h"
#include "model/ForeignText.h"

#include <algorithm>
#include <cstring>
#include <unordered_set>

namespace Cache
{
StorageFile::StorageFile (juce::File fileToUse)
    : CacheFile (std::move (fileToUse), saveIntervalSeconds)
{
    readStream = [this] (juce::InputStream& stream)
    {
        bool damaged = false;
        keys = readKeys (stream, damaged);
        base = keys;
        damagedOnLoad = damagedOnLoad || damaged;
        return true;
    };

    writeStream = [this] (juce::OutputStream& stream) { return writeKeys (stream, writing); };

    // The file goes with the keys (the caller deletes it): nothing is left to lay changes onto.
    clear = [this]
    {
        const juce::ScopedLock sl (lock);
        keys.clear();
        base.clear();
    };
}

std::vector<juce::String> StorageFile::readKeys (juce::InputStream& stream, bool& damaged)
{
    std::vector<juce::String> read;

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

        const juce::String text (juce::CharPointer_UTF8 (data + start), juce::CharPointer_UTF8 (data + end));
        start = end + (data[end] == '\r' && end + 1 < size && data[end + 1] == '\n' ? 2 : 1);

        const auto line = ForeignText::repaired (text);

        // A line with malformed UTF-8 is kept repaired; the file as it was is rescued.
        if (std::strcmp (line.toRawUTF8(), text.toRawUTF8()) != 0)
            damaged = true;

        if (Validation::validateRawKey (line) == 0)
            read.push_back (line);
        else if (line.trim().isNotEmpty())
            damaged = true;
    }

    return read;
}

bool StorageFile::writeKeys (juce::OutputStream& stream, const std::vector<juce::String>& keysToWrite)
{
    for (const auto& key : keysToWrite)
        if (! stream.writeText (key + "\r\n", false, false, nullptr))
            return false;

    return true;
}

bool StorageFile::hasUnsavedChanges() const
{
    return keys != base;
}

bool StorageFile::readOnDisk()
{
    onDisk.clear();

    if (! file.existsAsFile())
        return true;

    juce::FileInputStream stream (file);

    if (! stream.openedOk())
        return false;

    bool damaged = false;
    onDisk = readKeys (stream, damaged);

    if (damaged)
        damagedOnLoad = true;

    return true;
}

void StorageFile::rebase (bool& contentChanged)
{
    const std::unordered_set<juce::String> before (base.begin(), base.end()), now (keys.begin(), keys.end());

    // The file's keys but those this process removed, then those it added.
    std::vector<juce::String> merged;
    merged.reserve (onDisk.size() + keys.size());

    for (const auto& key : onDisk)
        if (before.count (key) == 0 || now.count (key) != 0)
            merged.push_back (key);

    std::unordered_set<juce::String> present (merged.begin(), merged.end());

    for (const auto& key : keys)
        if (before.count (key) == 0 && present.insert (key).second)
            merged.push_back (key);

    contentChanged = merged != keys;
    keys = std::move (merged);
    base = std::move (onDisk);
    onDisk.clear();
}

void StorageFile::copyForWriting()
{
    writing = keys;
}

void StorageFile::markSaved()
{
    base = std::move (writing);
    writing.clear();
}

StorageFile::~StorageFile()
{
    stopSaving();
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
