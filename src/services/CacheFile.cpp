#include "services/CacheFile.h"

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

void CacheFile::backUpDamagedFile()
{
    if (! damagedOnLoad)
        return;

    // Only the first damaged version is kept: a later one is what we wrote.
    if (! getBackupFile().exists())
        file.copyFileTo (getBackupFile());

    damagedOnLoad = false;
}

bool CacheFile::writeThroughTemporary (const juce::File& target, const std::function<bool (juce::OutputStream&)>& write)
{
    const juce::TemporaryFile temporary (target, juce::TemporaryFile::useHiddenFile);
    bool written = false;

    {
        juce::FileOutputStream stream (temporary.getFile(), 32768);

        if (! stream.openedOk())
            return false;

        written = write (stream);
        stream.flush();
        written = written && stream.getStatus().wasOk();
    }

    return written && temporary.overwriteTargetFileWithTemporary();
}

bool CacheFile::save()
{
    const juce::ScopedLock sl (lock);

    if (! file.getParentDirectory().createDirectory())
        return false;

    if (! file.existsAsFile())
        file.create();

    backUpDamagedFile();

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
