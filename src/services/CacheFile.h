// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "services/FileSharing.h"

#include <juce_core/juce_core.h>

#include <atomic>
#include <functional>
#include <memory>

namespace Cache
{
/** The folder of the program's per-user files, created on demand: the user's
    application-data folder ("Library/Application Support" on macOS), child "Velarin". */
juce::File getDirectory();

/** One per-user file: load and save hooks, a lock around the content, and a
    thread that writes the file within an interval of a change.

    lock guards the content in memory, and the message thread's paint and
    timer code reads the content under it: so it is never held across disk
    work. A save reads the file and writes its copy holding only the lock
    beside the file (FileSharing); under lock it only merges what it read and
    copies what it is about to write.

    Every write goes to a temporary file beside the target, which replaces the
    target only when complete (see FileReplacement): a crash, a killed host or
    a full disk during a save leaves the previous file intact, and loading
    removes the temporaries such saves left behind. A file that did not read
    back cleanly is copied once to "<name>.bak", the same way, before it is
    first overwritten; while that copy cannot be made, saves fail.

    Several processes share the file (hosts, the standalone app, the two
    plug-in formats in one host). So a save never writes this process's
    content whole over the file: under the lock beside the file (see
    FileSharing) it reads the file as it is now and writes that, with the
    changes this process made since it last read or wrote it laid over it. A
    process that changed nothing writes nothing, and one that notices another's
    write (a slow check of the file's stamp) takes it in, keeping its own
    unsaved changes. Subclasses say what a change is and how one is laid over
    the file (hasUnsavedChanges, rebase, markSaved).
*/
class CacheFile : public juce::Thread
{
public:
    CacheFile (juce::File file, int saveIntervalSeconds);

    /** Stops the thread. A subclass whose hooks use its own members stops it
        in its own destructor too, before those members are destroyed. */
    ~CacheFile() override;

    /** Reads the file through the hooks, creating it empty if it is missing. */
    bool loadInternal();

    /** loadInternal(), and on the first success starts the save thread (if there is an interval). */
    bool load();

    /** Starts the save thread: it synchronises every intervalMs, and when woken (notify()). */
    void startSaving (int intervalMs);

    /** Stops the save thread, letting a write in progress end. */
    void stopSaving();

    /** Writes the file now: what it holds on disk, with this process's changes
        laid over it. Returns false if nothing could be written. */
    bool save();

    /** save(), but only when this process has changed the content since it last
        read or wrote the file; otherwise writes nothing and returns true. */
    bool saveIfChanged();

    /** Takes in what another process wrote since this one last read or wrote
        the file, keeping this process's unsaved changes over it. Cheap when
        nothing changed (one look at the file's stamp). True if the content changed. */
    bool reloadIfChangedOnDisk();

    /** What the save thread does each interval: writes this process's changes
        if it has any, then takes in another process's. */
    void synchronise();

    /** Asks the save thread to write the content within one interval. */
    void requestSave() noexcept { saveRequested = true; }

    /** Called, on the thread that noticed, after another process's write
        changed the content (outside both locks). */
    std::function<void()> onChangedElsewhere;

    /** The write hooks (writeFile if set, else writeStream) write the copy
        that copyForWriting made, holding the file's lock but not lock. The
        read hooks read the content when the file is loaded, under lock. */
    std::function<bool (juce::OutputStream&)> writeStream;
    std::function<bool (juce::InputStream&)> readStream;
    std::function<bool (juce::File&)> writeFile;
    std::function<bool (const juce::File&)> readFile;
    std::function<void()> clear;

    juce::CriticalSection lock;
    juce::File file;
    const int saveInterval;
    bool started = false;
    std::atomic<bool> saveRequested { false };

    /** Set by a read hook that had to drop or could not parse what the file held. */
    std::atomic<bool> damagedOnLoad { false };

    /** Where a damaged file is rescued to before it is overwritten. */
    juce::File getBackupFile() const;

    /** Replaces target by what write puts into a temporary file beside it; false if any step failed. */
    static bool writeThroughTemporary (const juce::File& target, const std::function<bool (juce::OutputStream&)>& write);

    /** How long a save or a reload waits for another process to finish with the file. */
    static constexpr int fileLockTimeoutMs = 1000;

protected:
    /** Whether the content differs from what the file held when this process
        last read or wrote it. Called under lock. */
    virtual bool hasUnsavedChanges() const { return false; }

    /** Reads the file as it is on disk now into a copy of the subclass's own,
        for rebase; sets damagedOnLoad when it does not read cleanly. False if
        the file could not be read. Called holding the file's lock, not lock. */
    virtual bool readOnDisk() { return true; }

    /** What readOnDisk read becomes the new base, with the unsaved changes
        laid over it; contentChanged tells whether that changed the content.
        Called under both locks. */
    virtual void rebase (bool& contentChanged) { contentChanged = false; }

    /** Copies the content for the write hooks, which run without lock. Called under both locks. */
    virtual void copyForWriting() {}

    /** The copy just written is now what the file holds. Called under both locks. */
    virtual void markSaved() {}

private:
    void run() override;
    /** Copies a damaged file to its backup unless one exists; false if that failed. */
    bool backUpDamagedFile();
    bool write (bool evenIfUnchanged);

    FileSharing::Stamp getLastSeen() const;

    /** The file as this process last read or wrote it (under lock). */
    FileSharing::Stamp lastSeen;
    std::atomic<int> intervalMs { 1000 };

    JUCE_DECLARE_NON_COPYABLE (CacheFile)
};

/** Thread name of the save threads. */
extern const char* const resourceManagerThreadName;

/** Base name of the program's files ("Velarin.settings", "Velarin.arrangements"). */
extern const char* const fileBaseName;
extern const char* const settingsExtension;
extern const char* const storageExtension;
extern const char* const backupSuffix;
} // namespace Cache
