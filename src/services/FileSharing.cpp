// SPDX-License-Identifier: GPL-3.0-or-later
#include "services/FileSharing.h"

#include <cerrno>

#if ! JUCE_WINDOWS
 #include <fcntl.h>
 #include <sys/file.h>
 #include <sys/stat.h>
 #include <unistd.h>
#endif

namespace FileSharing
{
namespace
{
    constexpr int retryIntervalMs = 2;
}

juce::File Lock::lockFileOf (const juce::File& sharedFile)
{
    return sharedFile.getSiblingFile ("." + sharedFile.getFileName() + ".lock");
}

Lock::Lock (const juce::File& sharedFile)
    : lockFile (lockFileOf (sharedFile))
{
}

Lock::~Lock()
{
    release();
}

bool Lock::acquire (int timeoutMs)
{
    if (held)
        return true;

   #if JUCE_WINDOWS
    // A system-wide name for the file: the path, made into a name the system takes.
    systemLock = std::make_unique<juce::InterProcessLock> ("Velarin-" + juce::String::toHexString (lockFile.getFullPathName().toLowerCase().hashCode64()));
    held = systemLock->enter (timeoutMs);
   #else
    // An flock belongs to the open file, not to the process: two modules of
    // one host process exclude each other too, as two processes do.
    if (fd < 0)
    {
        lockFile.getParentDirectory().createDirectory();
        const auto path = lockFile.getFullPathName();
        fd = ::open (path.toRawUTF8(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);

        // A lock file another user made is locked through a descriptor for reading.
        if (fd < 0)
            fd = ::open (path.toRawUTF8(), O_RDONLY | O_CLOEXEC);

        if (fd < 0)
            return false;
    }

    const auto deadline = juce::Time::getMillisecondCounter() + static_cast<juce::uint32> (juce::jmax (0, timeoutMs));

    for (;;)
    {
        if (::flock (fd, LOCK_EX | LOCK_NB) == 0)
        {
            held = true;
            break;
        }

        if (errno != EWOULDBLOCK && errno != EINTR)
            break;

        if (juce::Time::getMillisecondCounter() >= deadline)
            break;

        juce::Thread::sleep (retryIntervalMs);
    }
   #endif

    return held;
}

void Lock::release()
{
   #if JUCE_WINDOWS
    if (held)
        systemLock->exit();

    systemLock.reset();
   #else
    // Closing the descriptor ends the lock.
    if (fd >= 0)
        ::close (fd);

    fd = -1;
   #endif

    held = false;
}

Stamp Stamp::of (const juce::File& file)
{
    Stamp stamp;

   #if JUCE_WINDOWS
    if (file.existsAsFile())
    {
        stamp.exists = true;
        stamp.size = file.getSize();
        stamp.modifiedNs = file.getLastModificationTime().toMilliseconds() * 1000000;
        stamp.changedNs = file.getCreationTime().toMilliseconds() * 1000000;
    }
   #else
    struct stat status {};

    if (::stat (file.getFullPathName().toRawUTF8(), &status) == 0 && S_ISREG (status.st_mode))
    {
        stamp.exists = true;
        stamp.device = static_cast<juce::int64> (status.st_dev);
        stamp.inode = static_cast<juce::int64> (status.st_ino);
        stamp.size = static_cast<juce::int64> (status.st_size);
       #if JUCE_MAC
        stamp.modifiedNs = static_cast<juce::int64> (status.st_mtimespec.tv_sec) * 1000000000 + status.st_mtimespec.tv_nsec;
        stamp.changedNs = static_cast<juce::int64> (status.st_ctimespec.tv_sec) * 1000000000 + status.st_ctimespec.tv_nsec;
       #else
        stamp.modifiedNs = static_cast<juce::int64> (status.st_mtim.tv_sec) * 1000000000 + status.st_mtim.tv_nsec;
        stamp.changedNs = static_cast<juce::int64> (status.st_ctim.tv_sec) * 1000000000 + status.st_ctim.tv_nsec;
       #endif
    }
   #endif

    return stamp;
}
} // namespace FileSharing
