#pragma once

#include "services/CacheFile.h"

#include <vector>

namespace Cache
{
/** The user's stored share keys, one per line, written by the save thread
    about a second after a change.

    keys is changed on the message thread and read by the save thread: every
    change goes through the methods below, which hold lock, and save() holds
    it too, so a change never overlaps a write.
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

private:
    JUCE_DECLARE_NON_COPYABLE (StorageFile)
};
} // namespace Cache
