// SPDX-License-Identifier: GPL-3.0-or-later
#include "services/CacheFile.h"

#include "services/FileReplacement.h"

namespace Cache
{
const char* const resourceManagerThreadName = "Velarin Resource Manager";
const char* const fileBaseName = "Velarin";
const char* const settingsExtension = ".settings";
const char* const storageExtension = ".arrangements";
const char* const backupSuffix = ".bak";

juce::File getDirectory()
{
    auto folder = juce::File::getSpecialLocation (juce::File::userApplicationDataDirectory);

   #if JUCE_MAC
    folder = folder.getChildFile ("Application Support");
   #endif

    folder = folder.getChildFile (fileBaseName);
    folder.createDirectory();
    return folder;
}

CacheFile::CacheFile (juce::File fileToUse, int saveIntervalSeconds)
    : juce::Thread (resourceManagerThreadName),
      file (std::move (fileToUse)),
      saveInterval (saveIntervalSeconds)
{
}

CacheFile::~CacheFile()
{
    stopThread (5000);
}

bool CacheFile::loadInternal()
{
    // Held so that the stamp kept is that of what was read: no other process
    // replaces the file in between.
    FileSharing::Lock fileLock (file);
    const auto locked = fileLock.acquire (fileLockTimeoutMs);

    const juce::ScopedLock sl (lock);

    // What saves killed half-way (by a crash of the host) left beside the file.
    FileReplacement::removeStaleTemporaries (file);
    FileReplacement::removeStaleTemporaries (getBackupFile());

    if (! file.existsAsFile())
        file.create();

    damagedOnLoad = false;

    // Unlocked, the stamp may belong to a later file than the one read: an
    // empty one makes the next look read the file again.
    lastSeen = locked ? FileSharing::Stamp::of (file) : FileSharing::Stamp {};

    if (readFile)
        return readFile (file);

    if (readStream)
    {
        juce::FileInputStream stream (file);

        if (stream.openedOk())
            return readStream (stream);
    }

    return false;
}

bool CacheFile::load()
{
    if (! loadInternal())
        return false;

    if (! started)
    {
        started = true;

        if (saveInterval > 0)
            startSaving (saveInterval * 1000);
    }

    return true;
}

void CacheFile::startSaving (int interval)
{
    intervalMs = juce::jmax (1, interval);

    if (! isThreadRunning())
        startThread (juce::Thread::Priority::normal);
}

void CacheFile::stopSaving()
{
    stopThread (5000);
}

FileSharing::Stamp CacheFile::getLastSeen() const
{
    const juce::ScopedLock sl (lock);
    return lastSeen;
}

juce::File CacheFile::getBackupFile() const
{
    return file.getSiblingFile (file.getFileName() + backupSuffix);
}

bool CacheFile::backUpDamagedFile()
{
    if (! damagedOnLoad)
        return true;

    // Only the first damaged version is kept: a later one is what we wrote.
    // The copy is replaced whole like the file itself: a partial one would
    // stop the next start from rescuing the original again.
    if (! getBackupFile().existsAsFile())
    {
        juce::FileInputStream original (file);

        if (! original.openedOk())
            return false;

        const auto size = original.getTotalLength();

        if (! writeThroughTemporary (getBackupFile(), [&] (juce::OutputStream& stream) { return stream.writeFromInputStream (original, -1) == size; }))
            return false;
    }

    damagedOnLoad = false;
    return true;
}

bool CacheFile::writeThroughTemporary (const juce::File& target, const std::function<bool (juce::OutputStream&)>& write)
{
    return FileReplacement::replace (target, write);
}

bool CacheFile::save()
{
    return write (true);
}

bool CacheFile::saveIfChanged()
{
    return write (false);
}

bool CacheFile::write (bool evenIfUnchanged)
{
    {
        const juce::ScopedLock sl (lock);

        if (! evenIfUnchanged && ! hasUnsavedChanges())
            return true;
    }

    if (! file.getParentDirectory().createDirectory())
        return false;

    // Taken before lock, never while holding it: a thread of this process
    // that holds lock while it waits for the file would stop the one holding the file.
    FileSharing::Lock fileLock (file);

    if (! fileLock.acquire (fileLockTimeoutMs))
        return false;

    // From here the disk is read and written holding the file's lock alone:
    // lock is taken only to merge and to copy, so that the threads that read
    // the content under it (paint, timers) never wait for the disk.
    bool changedElsewhere = false;

    // Another process wrote since: its content is the base of ours.
    if (const auto onDisk = FileSharing::Stamp::of (file); onDisk != getLastSeen())
    {
        if (! readOnDisk())
            return false;

        const juce::ScopedLock sl (lock);
        rebase (changedElsewhere);
        lastSeen = onDisk;
    }

    // A damaged file is never overwritten before its copy is safe.
    auto written = backUpDamagedFile();

    if (written)
    {
        {
            const juce::ScopedLock sl (lock);
            copyForWriting();
        }

        if (writeFile)
            written = writeFile (file);
        else if (writeStream)
            written = writeThroughTemporary (file, writeStream);
        else
            written = false;
    }

    if (written)
    {
        // Changes made during the write stay unsaved: the base is the copy written.
        const auto stamp = FileSharing::Stamp::of (file);
        const juce::ScopedLock sl (lock);
        lastSeen = stamp;
        markSaved();
    }

    if (changedElsewhere && onChangedElsewhere)
        onChangedElsewhere();

    return written;
}

bool CacheFile::reloadIfChangedOnDisk()
{
    if (FileSharing::Stamp::of (file) == getLastSeen())
        return false;

    FileSharing::Lock fileLock (file);

    if (! fileLock.acquire (fileLockTimeoutMs))
        return false;

    const auto now = FileSharing::Stamp::of (file);

    if (now == getLastSeen() || ! readOnDisk())
        return false;

    bool changed = false;

    {
        const juce::ScopedLock sl (lock);
        rebase (changed);
        lastSeen = now;
    }

    if (changed && onChangedElsewhere)
        onChangedElsewhere();

    return changed;
}

void CacheFile::synchronise()
{
    // Each step looks first and does nothing when there is nothing to do.
    saveRequested = false;

    if (! saveIfChanged())
        saveRequested = true; // tried again next time round

    reloadIfChangedOnDisk();
}

void CacheFile::run()
{
    while (! threadShouldExit())
    {
        synchronise();
        wait (intervalMs);
    }
}
} // namespace Cache
