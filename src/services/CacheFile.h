#pragma once

#include <juce_core/juce_core.h>

#include <atomic>
#include <functional>
#include <memory>

namespace Cache
{
/** The folder of the program's per-user files, created on demand: the user's
    application-data folder ("Library/Application Support" on macOS), child "Velarin". */
juce::File getDirectory();

/** One per-user file: load and save hooks, a lock around both, and an optional
    thread that writes the file within saveInterval seconds of a requested save.

    Every write goes to a temporary file beside the target, which replaces the
    target only when complete (see FileReplacement): a crash, a killed host or
    a full disk during a save leaves the previous file intact, and loading
    removes the temporaries such saves left behind. A file that did not read
    back cleanly is copied once to "<name>.bak", the same way, before it is
    first overwritten; while that copy cannot be made, saves fail.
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

    /** Writes the content now, through the hooks. Returns false if nothing could be written. */
    bool save();

    /** Asks the save thread to write the content within one interval. */
    void requestSave() noexcept { saveRequested = true; }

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
    bool damagedOnLoad = false;

    /** Where a damaged file is rescued to before it is overwritten. */
    juce::File getBackupFile() const;

    /** Replaces target by what write puts into a temporary file beside it; false if any step failed. */
    static bool writeThroughTemporary (const juce::File& target, const std::function<bool (juce::OutputStream&)>& write);

private:
    void run() override;
    /** Copies a damaged file to its backup unless one exists; false if that failed. */
    bool backUpDamagedFile();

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
