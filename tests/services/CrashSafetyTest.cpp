// The store and the settings file against a host that is killed at any
// moment: a child process saves both, round after round, and is killed with
// SIGKILL at random points, hundreds of times, in one folder. After every kill
// each file must read back whole through the real readers, as one round's
// content, never older than the last round the child reported finished; a
// damaged file planted before a run must survive whole, in place or in its
// backup; and what killed saves leave behind must not pile up.
// VELARIN_CRASH_KILLS sets the number of kills: 1000 by default, some 12 s;
// 200 in a sanitizer build, whose child takes far longer to start.

#include "SaveLoopContent.h"
#include "support/SpawnedChild.h"

#include "services/FileReplacement.h"
#include "services/StorageFile.h"

#include <gtest/gtest.h>

#include <array>
#include <chrono>
#include <cstdlib>
#include <iostream>
#include <thread>

#if JUCE_LINUX || JUCE_MAC

namespace
{
/** What one of the two files holds, as far as the test knows. */
struct Holding
{
    enum class Kind { nothing, damaged, round };

    Kind kind = Kind::nothing;
    int round = -1;
};

/** One of the two files, its backup, and what was planted in it. */
struct Tracked
{
    bool isStore;
    juce::File file;
    Holding holding;
    juce::MemoryBlock damage; // the damaged bytes planted last; empty if never

    juce::File backup() const { return file.getSiblingFile (file.getFileName() + ".bak"); }
};

#if defined (__has_feature)
 #if __has_feature (thread_sanitizer) || __has_feature (address_sanitizer)
  #define VELARIN_SANITIZED_BUILD 1
 #endif
#endif

#if defined (__SANITIZE_THREAD__) || defined (__SANITIZE_ADDRESS__)
 #define VELARIN_SANITIZED_BUILD 1
#endif

int killsToMake()
{
    if (const auto* text = std::getenv ("VELARIN_CRASH_KILLS"))
        return juce::jmax (1, juce::String (text).getIntValue());

   #if VELARIN_SANITIZED_BUILD
    return 200;
   #else
    return 1000;
   #endif
}

class CrashSafetyTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        const auto privateHome = juce::File::getSpecialLocation (juce::File::userHomeDirectory);
        home = privateHome.getNonexistentChildFile ("crash-home", "");
        readerFolder = privateHome.getNonexistentChildFile ("crash-reader", "");
        ASSERT_TRUE (home.createDirectory());
        ASSERT_TRUE (readerFolder.createDirectory());

        // The child's own idea of the program's folder, under its HOME.
        SpawnedChild where (arguments ({ "where" }), environment());
        ASSERT_TRUE (where.started());
        ASSERT_EQ (where.wait(), 0);
        ASSERT_EQ (where.lines.size(), 1);
        folder = juce::File (where.lines[0]);
        ASSERT_TRUE (folder.isAChildOf (home));

        files[0] = { true, folder.getChildFile (SaveLoop::storeName), {}, {} };
        files[1] = { false, folder.getChildFile (SaveLoop::settingsName), {}, {} };
    }

    void TearDown() override
    {
        home.deleteRecursively();
        readerFolder.deleteRecursively();
    }

    static juce::StringArray arguments (const juce::StringArray& rest)
    {
        juce::StringArray all (VELARIN_SAVE_LOOP_CHILD);
        all.addArray (rest);
        return all;
    }

    /** Only HOME and what a sanitizer build needs: nothing of the real user's. */
    juce::StringArray environment() const
    {
        juce::StringArray env ("HOME=" + home.getFullPathName(), "PATH=/usr/bin:/bin");

        for (const auto* name : { "TSAN_OPTIONS", "ASAN_OPTIONS", "UBSAN_OPTIONS", "LSAN_OPTIONS" })
            if (const auto* value = std::getenv (name))
                env.add (juce::String (name) + "=" + value);

        return env;
    }

    /** Bytes no reader takes for its own: lines that are no keys, or no base 64. */
    static juce::MemoryBlock makeDamage (bool forStore, int seed)
    {
        // The store is read a byte at a time, so its damage is kept small.
        const auto size = forStore ? 48 * 1024 : 512 * 1024;
        juce::Random random (seed);
        juce::MemoryOutputStream out;

        while (out.getDataSize() < static_cast<size_t> (size))
            out << "edited by hand, " << seed << ": " << juce::String::toHexString (random.nextInt64()) << " !\n";

        return out.getMemoryBlock();
    }

    void plant (Tracked& tracked, int seed)
    {
        tracked.damage = makeDamage (tracked.isStore, seed);
        ASSERT_TRUE (tracked.file.replaceWithData (tracked.damage.getData(), tracked.damage.getSize()));
        ASSERT_TRUE (! tracked.backup().exists() || tracked.backup().deleteFile());
        tracked.holding = { Holding::Kind::damaged, -1 };
    }

    static juce::String expectedText (const Tracked& tracked, int round)
    {
        return tracked.isStore ? SaveLoop::storeText (round) : SaveLoop::settingsText (round);
    }

    /** Reads a copy of the file through the program's own reader: it must take
        the content as round's, with nothing dropped. */
    void expectReaderSees (const Tracked& tracked, int round)
    {
        const auto copy = readerFolder.getChildFile (tracked.file.getFileName());
        ASSERT_TRUE (tracked.file.copyFileTo (copy));

        if (tracked.isStore)
        {
            Cache::StorageFile reader (copy);
            EXPECT_TRUE (reader.loadInternal());
            EXPECT_FALSE (reader.damagedOnLoad);
            EXPECT_EQ (reader.getKeys(), SaveLoop::storeKeys (round));
        }
        else
        {
            Cache::SettingsFile reader (copy);
            EXPECT_TRUE (reader.loadInternal());
            EXPECT_FALSE (reader.damagedOnLoad);

            const auto expected = SaveLoop::settingsValues (round);
            EXPECT_EQ (reader.size(), expected.size());

            for (int i = 0; i < expected.size(); ++i)
                EXPECT_EQ (reader[expected.getName (i)].toString(), expected.getValueAt (i).toString());
        }
    }

    /** What the file holds after a kill, which must be one of: what it held
        before (when the child finished no round), or one of rounds; plus the
        planted damage, which must be whole in the file or in its backup. */
    void checkAfterKill (Tracked& tracked, bool mayHoldWhatItHeld, std::initializer_list<int> rounds)
    {
        SCOPED_TRACE (tracked.file.getFileName());

        juce::MemoryBlock bytes;

        if (tracked.file.existsAsFile())
        {
            ASSERT_TRUE (tracked.file.loadFileAsData (bytes));
        }

        const auto& before = tracked.holding;
        bool recognised = false;

        if (mayHoldWhatItHeld && before.kind == Holding::Kind::nothing && bytes.isEmpty())
            recognised = true;
        else if (mayHoldWhatItHeld && before.kind == Holding::Kind::damaged && bytes == tracked.damage)
            recognised = true;
        else if (mayHoldWhatItHeld && before.kind == Holding::Kind::round && bytes.toString() == expectedText (tracked, before.round))
            recognised = true;

        for (const auto round : rounds)
        {
            if (! recognised && bytes.toString() == expectedText (tracked, round))
            {
                recognised = true;
                tracked.holding = { Holding::Kind::round, round };
                expectReaderSees (tracked, round);
            }
        }

        EXPECT_TRUE (recognised) << bytes.getSize() << " bytes that are no round's content: "
                                 << bytes.toString().substring (0, 200);

        const auto backup = tracked.backup();

        if (tracked.damage.isEmpty())
        {
            EXPECT_FALSE (backup.exists()) << "a backup of a file that was never damaged";
            return;
        }

        juce::MemoryBlock backedUp;
        const auto hasBackup = backup.existsAsFile() && backup.loadFileAsData (backedUp);

        if (hasBackup)
        {
            EXPECT_TRUE (backedUp == tracked.damage) << "a backup of " << backedUp.getSize() << " bytes, not the "
                                                     << tracked.damage.getSize() << " damaged ones";
        }

        EXPECT_TRUE (bytes == tracked.damage || (hasBackup && backedUp == tracked.damage)) << "the damaged bytes are lost";
    }

    /** The hidden files in the folder, and how many of them are backups' temporaries. */
    std::pair<int, int> countLeftovers() const
    {
        int hidden = 0, backups = 0;

        for (const auto& file : folder.findChildFiles (juce::File::findFilesAndDirectories, false))
        {
            if (! file.getFileName().startsWithChar ('.'))
                continue;

            ++hidden;

            for (const auto& tracked : files)
                if (FileReplacement::isTemporaryOf (file, tracked.backup()))
                    ++backups;
        }

        return { hidden, backups };
    }

    juce::File home, readerFolder, folder;
    std::array<Tracked, 2> files;
};
} // namespace

TEST_F (CrashSafetyTest, EveryKillLeavesBothFilesWholeAndDamagedOnesRescued)
{
    const auto kills = killsToMake();
    juce::Random random (20240611);
    int nextRound = 0, made = 0;
    int midWrite = 0, duringBackup = 0, plantings = 0, roundsFinished = 0;
    const auto started = juce::Time::getMillisecondCounterHiRes();

    for (int kill = 0; kill < kills && ! HasFailure(); ++kill)
    {
        SCOPED_TRACE ("kill " + juce::String (kill));

        // Now and then a file damaged by hand waits for the next start.
        const auto planted = kill > 0 && random.nextInt (6) == 0;

        if (planted)
        {
            ++plantings;
            const auto which = random.nextInt (3);

            for (size_t f = 0; f < files.size(); ++f)
                if (which == 2 || static_cast<size_t> (which) == f)
                    plant (files[f], kill);
        }

        const auto firstRound = nextRound;
        SpawnedChild child (arguments ({ "loop", juce::String (firstRound) }), environment());
        ASSERT_TRUE (child.started());

        // Any moment: during start and load, or some rounds in; after a
        // planting, around the first save, where the backups are made.
        const auto roundsToWait = planted ? 0 : random.nextInt (5) - 1;

        if (roundsToWait >= 0)
        {
            const auto marker = roundsToWait == 0 ? juce::String ("loaded") : "round " + juce::String (firstRound + roundsToWait - 1);
            ASSERT_TRUE (child.waitForLine ([&] (const juce::String& line) { return line == marker; }, 20000))
                << child.lines.joinIntoString (" | ");
        }

        std::this_thread::sleep_for (std::chrono::microseconds (random.nextInt (roundsToWait < 0 ? 15000 : 4000)));
        ASSERT_TRUE (child.kill()) << "the child ended by itself: " << child.lines.joinIntoString (" | ");
        ++made;

        int lastFinished = -1;

        for (const auto& line : child.lines)
        {
            if (line.startsWith ("round "))
                lastFinished = line.fromFirstOccurrenceOf (" ", false, false).getIntValue();
            else
                ASSERT_EQ (line, "loaded");
        }

        const auto finishedAny = lastFinished >= firstRound;
        const auto inFlight = finishedAny ? lastFinished + 1 : firstRound;
        roundsFinished += finishedAny ? lastFinished - firstRound + 1 : 0;

        const auto [leftovers, backupLeftovers] = countLeftovers();
        EXPECT_LE (leftovers, 1) << "temporaries pile up";
        midWrite += leftovers;
        duringBackup += backupLeftovers;

        for (auto& tracked : files)
        {
            if (finishedAny)
                checkAfterKill (tracked, false, { lastFinished, inFlight });
            else
                checkAfterKill (tracked, true, { inFlight });
        }

        // The round in flight may have reached a file: no later round reuses its number.
        nextRound = inFlight + 1;
    }

    const auto seconds = (juce::Time::getMillisecondCounterHiRes() - started) / 1000.0;
    std::cout << "[ crash    ] " << made << " kills in " << seconds << " s, " << roundsFinished << " rounds finished, "
              << midWrite << " kills left a temporary (" << duringBackup << " of a backup), "
              << plantings << " starts with damaged files planted" << std::endl;
    RecordProperty ("kills", made);
    RecordProperty ("killsMidWrite", midWrite);
}

#endif
