// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "services/CacheFile.h"

#include <vector>

namespace Cache
{
/** The user's stored share keys, one per line, written by the save thread
    about a second after a change.

    keys is changed on the message thread and read by the save thread: every
    change goes through the methods below, which hold lock. A save holds it
    only to merge and to copy the keys it then writes without it, so a change
    never waits for the disk, and a group of changes made under one hold of
    lock reaches the file whole or not at all.

    What this process changed is what keys holds and base, the file's keys as
    last read or written, does not: keys added, keys removed. A save lays
    those onto the keys the file holds by then, so that another process's
    saves stay, and its deletions are not undone.
*/
class StorageFile : public CacheFile
{
public:
    static constexpr int saveIntervalSeconds = 1;

    explicit StorageFile (juce::File file);

    /** Stops the save thread before keys and the hooks go: the thread may be
        saving through them right now. */
    ~StorageFile() override;

    /** Appends key unless an equal one is stored already; requests a save. True if added. */
    bool addKey (const juce::String& key);

    /** Removes every stored copy of key, keeping the order of the rest; requests a save. */
    void removeKey (const juce::String& key);

    /** A copy of the stored keys, in file order. */
    std::vector<juce::String> getKeys() const;

    bool isEmpty() const;

    std::vector<juce::String> keys;

    /** The keys the file held when this process last read or wrote it. */
    std::vector<juce::String> base;

    /** The keys of the lines of a store's text that are keys, in order;
        damaged is set when a line had to be dropped or repaired. */
    static std::vector<juce::String> readKeys (juce::InputStream& stream, bool& damaged);

    /** Writes keys as the file holds them, one per line. */
    static bool writeKeys (juce::OutputStream& stream, const std::vector<juce::String>& keys);

protected:
    bool hasUnsavedChanges() const override;
    bool readOnDisk() override;
    void rebase (bool& contentChanged) override;
    void copyForWriting() override;
    void markSaved() override;

private:
    /** The file's keys as readOnDisk found them, and the keys being written:
        used only while the file's lock is held. */
    std::vector<juce::String> onDisk, writing;

    JUCE_DECLARE_NON_COPYABLE (StorageFile)
};
} // namespace Cache
