// SPDX-License-Identifier: GPL-3.0-or-later
#include "services/FileReplacement.h"

#if ! JUCE_WINDOWS
 #include <fcntl.h>
 #include <sys/file.h>
 #include <sys/stat.h>
 #include <unistd.h>
#endif

#include <utility>

namespace FileReplacement
{
namespace
{
    juce::String temporaryPrefix (const juce::File& target)
    {
        return "." + target.getFileName() + ".tmp-";
    }

    juce::File makeTemporaryName (const juce::File& target)
    {
        // A generator of its own: the shared one is not safe to use from two threads.
        juce::Random random;
        return target.getSiblingFile (temporaryPrefix (target) + juce::String::toHexString (random.nextInt64()));
    }

   #if ! JUCE_WINDOWS
    /** An open descriptor of a temporary, holding the exclusive lock on it. */
    class Claim
    {
    public:
        Claim() = default;
        Claim (Claim&& other) noexcept : fd (std::exchange (other.fd, -1)) {}

        Claim& operator= (Claim&& other) noexcept
        {
            std::swap (fd, other.fd);
            return *this;
        }

        ~Claim()
        {
            if (fd >= 0)
                ::close (fd);
        }

        /** Creates file, which must not exist yet, and locks it. */
        static Claim create (const juce::File& file)
        {
            Claim claim (::open (file.getFullPathName().toRawUTF8(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0644));

            // Between the creation and the lock a cleaner elsewhere may have
            // taken the file: then it is no longer ours to write.
            if (claim.isValid() && (::flock (claim.fd, LOCK_EX | LOCK_NB) != 0 || ! claim.stillNames (file)))
                return {};

            return claim;
        }

        /** Locks an existing file, if no live process holds its lock. */
        static Claim takeOver (const juce::File& file)
        {
            Claim claim (::open (file.getFullPathName().toRawUTF8(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW));

            if (claim.isValid() && ::flock (claim.fd, LOCK_EX | LOCK_NB) != 0)
                return {};

            return claim;
        }

        bool isValid() const noexcept { return fd >= 0; }

        /** Whether file still names the file this descriptor has open: a
            rename may have moved it away in the meantime. */
        bool stillNames (const juce::File& file) const
        {
            struct stat opened {}, named {};
            return ::fstat (fd, &opened) == 0 && ::lstat (file.getFullPathName().toRawUTF8(), &named) == 0
                && opened.st_dev == named.st_dev && opened.st_ino == named.st_ino;
        }

        bool sync() const noexcept { return ::fsync (fd) == 0; }

    private:
        explicit Claim (int descriptor) noexcept : fd (descriptor) {}

        int fd = -1;

        JUCE_DECLARE_NON_COPYABLE (Claim)
    };
   #endif
} // namespace

bool isTemporaryOf (const juce::File& candidate, const juce::File& target)
{
    if (candidate.getParentDirectory() != target.getParentDirectory())
        return false;

    const auto name = candidate.getFileName();
    const auto prefix = temporaryPrefix (target);

    if (! name.startsWith (prefix))
        return false;

    const auto digits = name.substring (prefix.length());
    return digits.isNotEmpty() && digits.containsOnly ("0123456789abcdef");
}

bool replace (const juce::File& target, const std::function<bool (juce::OutputStream&)>& write)
{
    auto temporary = makeTemporaryName (target);

   #if ! JUCE_WINDOWS
    // Held until the rename is done, so that no cleaner takes the file meanwhile.
    auto claim = Claim::create (temporary);

    for (int attempt = 0; attempt < 8 && ! claim.isValid(); ++attempt)
    {
        temporary = makeTemporaryName (target);
        claim = Claim::create (temporary);
    }

    if (! claim.isValid())
        return false;
   #else
    while (temporary.exists())
        temporary = makeTemporaryName (target);
   #endif

    bool written = false;

    {
        juce::FileOutputStream stream (temporary, 32768);

        if (stream.openedOk())
        {
            written = write (stream);
            stream.flush();
            written = written && stream.getStatus().wasOk();
        }
    }

   #if ! JUCE_WINDOWS
    // On the disk before the new name points at it: after a power cut the
    // name must not lead to a file whose content never got there.
    written = written && claim.sync()
           && ::rename (temporary.getFullPathName().toRawUTF8(), target.getFullPathName().toRawUTF8()) == 0;
   #else
    if (written)
    {
        written = false;

        // Another program (a virus scanner) may hold the target for a moment.
        for (int attempt = 0; attempt < 5 && ! written; ++attempt)
            if (! (written = temporary.replaceFileIn (target)))
                juce::Thread::sleep (100);
    }
   #endif

    if (! written)
        temporary.deleteFile();

    return written;
}

int removeStaleTemporaries (const juce::File& target)
{
    int removed = 0;

    for (const auto& file : target.getParentDirectory().findChildFiles (juce::File::findFiles, false))
    {
        if (! isTemporaryOf (file, target))
            continue;

       #if ! JUCE_WINDOWS
        // The lock is free only when the process that wrote the file is gone.
        if (const auto claim = Claim::takeOver (file); claim.isValid() && claim.stillNames (file) && file.deleteFile())
            ++removed;
       #else
        // A file another process still has open cannot be deleted.
        if (file.deleteFile())
            ++removed;
       #endif
    }

    return removed;
}
} // namespace FileReplacement
