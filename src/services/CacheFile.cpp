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
    const juce::ScopedLock sl (lock);

    // What saves killed half-way (by a crash of the host) left beside the file.
    FileReplacement::removeStaleTemporaries (file);
    FileReplacement::removeStaleTemporaries (getBackupFile());

    if (! file.existsAsFile())
        file.create();

    damagedOnLoad = false;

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
            startThread (juce::Thread::Priority::normal);
    }

    return true;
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
    const juce::ScopedLock sl (lock);

    if (! file.getParentDirectory().createDirectory())
        return false;

    if (! file.existsAsFile())
        file.create();

    // A damaged file is never overwritten before its copy is safe.
    if (! backUpDamagedFile())
        return false;

    if (writeFile)
        return writeFile (file);

    if (writeStream)
        return writeThroughTemporary (file, writeStream);

    return false;
}

void CacheFile::run()
{
    while (! threadShouldExit())
    {
        if (saveRequested.exchange (false))
            if (! save())
                saveRequested = true; // try again next time round

        wait (saveInterval * 1000);
    }
}
} // namespace Cache
