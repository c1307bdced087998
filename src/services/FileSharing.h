// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <juce_core/juce_core.h>

/** What processes sharing one of the program's files need: a host with the
    plug-in, the standalone app, a second host, or the two plug-in formats in
    one host (each module has a process-wide state of its own).

    Lock: an advisory, exclusive lock on a small file beside the shared one.
    Every read that precedes a write of the shared file holds it, so that two
    writers never both start from the same content and the later one erases
    what the other added. It is released when its owner goes, or when the
    process dies (on POSIX systems an flock on the lock file; elsewhere a
    named system-wide lock).

    Stamp: what tells that a file was replaced or changed since it was last
    seen, without reading it. Every write of ours renames a new file over the
    old one, so its identity changes with each write, whoever made it. */
namespace FileSharing
{
class Lock
{
public:
    /** The lock beside file: a hidden file of its own, never deleted (deleting
        a lock file lets two processes lock two different files). */
    explicit Lock (const juce::File& sharedFile);
    ~Lock();

    /** Tries to take the lock for up to timeoutMs; false if another holder kept it. */
    bool acquire (int timeoutMs);
    void release();

    bool isHeld() const noexcept { return held; }

    /** Where the lock of sharedFile lives. */
    static juce::File lockFileOf (const juce::File& sharedFile);

private:
    juce::File lockFile;
    bool held = false;

   #if JUCE_WINDOWS
    std::unique_ptr<juce::InterProcessLock> systemLock;
   #else
    int fd = -1;
   #endif

    JUCE_DECLARE_NON_COPYABLE (Lock)
};

struct Stamp
{
    bool exists = false;
    juce::int64 device = 0, inode = 0, size = 0, modifiedNs = 0, changedNs = 0;

    bool operator== (const Stamp& other) const noexcept
    {
        return exists == other.exists && device == other.device && inode == other.inode && size == other.size
            && modifiedNs == other.modifiedNs && changedNs == other.changedNs;
    }

    bool operator!= (const Stamp& other) const noexcept { return ! operator== (other); }

    /** The file as it is now; a missing file has a stamp of its own. */
    static Stamp of (const juce::File& file);
};
} // namespace FileSharing
