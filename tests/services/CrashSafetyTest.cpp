// SPDX-License-Identifier: GPL-3.0-or-later
// The store and the settings file against a host that is killed at any
// moment: a child process saves both, round after round, and is killed with
// SIGKILL at random points, hundreds of times, in one folder. After every kill
// each file must read back whole through the real readers, as one round's
// content, never older than the last round the child reported finished; a
// damaged file planted before a run must survive whole, in place or in its
// backup; and what killed saves leave behind must not pile up. The same
// holds with two writers at once, each changing only its own content: each
// one's part of each file is one of its rounds, whatever the other did.
// VELARIN_CRASH_KILLS sets the number of kills: 1000 by default, some 12 s;
// 200 in a sanitizer build, whose child takes far longer to start.

#include "SaveLoopContent.h"
#include "support/SpawnedChild.h"

#include "services/FileReplacement.h"
#include "services/StorageFile.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdlib>
#include <iostream>
#include <memory>
#include <thread>
#include <vector>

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

    /** The temporaries in the folder, and how many of them are backups'. */
    std::pair<int, int> countLeftovers() const
    {
        int temporaries = 0, backups = 0;

        for (const auto& file : folder.findChildFiles (juce::File::findFilesAndDirectories, false))
        {
            for (const auto& tracked : files)
            {
                if (FileReplacement::isTemporaryOf (file, tracked.file))
                    ++temporaries;

                if (FileReplacement::isTemporaryOf (file, tracked.backup()))
                {
                    ++temporaries;
                    ++backups;
                }
            }
        }

        return { temporaries, backups };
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

namespace
{
/** One of two writers: its tag, its next round, and the rounds its content
    in each file is from (-1 for none yet). */
struct Writer
{
    juce::String tag;
    int nextRound = 0;
    int storeHeld = -1, settingsHeld = -1;
};

/** A writer's keys in a store (as sorted texts) against those of its rounds. */
bool storeHoldsRoundOf (const std::vector<juce::String>& keys, const juce::String& tag, int round)
{
    juce::StringArray own, expected;

    for (const auto& key : keys)
        if (SaveLoop::isWrittenBy (key, tag))
            own.add (key);

    if (round >= 0)
        for (const auto& key : SaveLoop::storeKeys (round, tag))
            expected.add (key);

    own.sort (false);
    expected.sort (false);
    return own == expected;
}

/** A writer's settings against those of one of its rounds. */
bool settingsHoldRoundOf (const juce::NamedValueSet& values, const juce::String& tag, int round)
{
    juce::NamedValueSet own;

    for (const auto& value : values)
        if (value.name.toString().startsWith (tag + "."))
            own.set (value.name, value.value);

    if (round < 0)
        return own.isEmpty();

    const auto expected = SaveLoop::settingsValues (round, tag);

    if (own.size() != expected.size())
        return false;

    for (const auto& value : expected)
        if (! own.contains (value.name) || own[value.name].toString() != value.value.toString())
            return false;

    return true;
}
} // namespace

TEST_F (CrashSafetyTest, TwoWritersKilledAtRandomKeepEachOnesLastRound)
{
    const auto kills = killsToMake();
    juce::Random random (20261213);
    std::array<Writer, 2> writers { Writer { "a" }, Writer { "b" } };
    int made = 0, midWrite = 0, roundsFinished = 0;
    const auto started = juce::Time::getMillisecondCounterHiRes();

    for (int pair = 0; made < kills && ! HasFailure(); ++pair)
    {
        SCOPED_TRACE ("pair " + juce::String (pair));

        std::array<std::unique_ptr<SpawnedChild>, 2> children;

        for (size_t w = 0; w < writers.size(); ++w)
        {
            children[w] = std::make_unique<SpawnedChild> (arguments ({ "loop", juce::String (writers[w].nextRound), writers[w].tag }), environment());
            ASSERT_TRUE (children[w]->started());
        }

        // Both load, then write at once for a while; each is killed at its own moment.
        for (auto& child : children)
            ASSERT_TRUE (child->waitForLine ([] (const juce::String& line) { return line == "loaded"; }, 20000))
                << child->lines.joinIntoString (" | ");

        const auto first = static_cast<size_t> (random.nextInt (2));

        for (auto w : { first, 1 - first })
        {
            std::this_thread::sleep_for (std::chrono::microseconds (random.nextInt (20000)));
            ASSERT_TRUE (children[w]->kill()) << "writer " << writers[w].tag << " ended by itself: "
                                              << children[w]->lines.joinIntoString (" | ");
            ++made;
        }

        // Which rounds of each writer each file may hold now.
        std::array<std::vector<int>, 2> storeAllowed, settingsAllowed;

        for (size_t w = 0; w < writers.size(); ++w)
        {
            auto& writer = writers[w];
            int lastFinished = -1;

            for (const auto& line : children[w]->lines)
            {
                if (line.startsWith ("round "))
                    lastFinished = line.fromFirstOccurrenceOf (" ", false, false).getIntValue();
                else
                    ASSERT_EQ (line, "loaded");
            }

            const auto finishedAny = lastFinished >= writer.nextRound;
            const auto inFlight = finishedAny ? lastFinished + 1 : writer.nextRound;
            roundsFinished += finishedAny ? lastFinished - writer.nextRound + 1 : 0;

            storeAllowed[w] = { finishedAny ? lastFinished : writer.storeHeld, inFlight };
            settingsAllowed[w] = { finishedAny ? lastFinished : writer.settingsHeld, inFlight };
            writer.nextRound = inFlight + 1;
        }

        const auto [leftovers, backupLeftovers] = countLeftovers();
        EXPECT_LE (leftovers, 2) << "temporaries pile up";
        EXPECT_EQ (backupLeftovers, 0) << "no file was damaged, so nothing was backed up";
        midWrite += leftovers;

        // Both files read back whole, and each writer's part of them is one of its rounds.
        const auto storeCopy = readerFolder.getChildFile (files[0].file.getFileName());
        const auto settingsCopy = readerFolder.getChildFile (files[1].file.getFileName());
        ASSERT_TRUE (files[0].file.copyFileTo (storeCopy));
        ASSERT_TRUE (files[1].file.copyFileTo (settingsCopy));

        Cache::StorageFile store (storeCopy);
        ASSERT_TRUE (store.loadInternal());
        EXPECT_FALSE (store.damagedOnLoad);

        Cache::SettingsFile settings (settingsCopy);
        settings.loadInternal();
        EXPECT_FALSE (settings.damagedOnLoad);

        const auto keys = store.getKeys();
        size_t keysOfWriters = 0;

        for (size_t w = 0; w < writers.size(); ++w)
        {
            auto& writer = writers[w];
            SCOPED_TRACE ("writer " + writer.tag);

            const auto& storeRounds = storeAllowed[w];
            const auto& settingsRounds = settingsAllowed[w];
            const auto storeRound = std::find_if (storeRounds.begin(), storeRounds.end(),
                                                  [&] (int round) { return storeHoldsRoundOf (keys, writer.tag, round); });
            const auto settingsRound = std::find_if (settingsRounds.begin(), settingsRounds.end(),
                                                     [&] (int round) { return settingsHoldRoundOf (settings, writer.tag, round); });

            ASSERT_NE (storeRound, storeRounds.end()) << "the store holds no round of the writer: " << keys.size() << " keys";
            ASSERT_NE (settingsRound, settingsRounds.end()) << "the settings hold no round of the writer";

            // The store is written before the settings in each round: it is never the older of the two.
            EXPECT_GE (*storeRound, *settingsRound);
            writer.storeHeld = *storeRound;
            writer.settingsHeld = *settingsRound;

            keysOfWriters += static_cast<size_t> (std::count_if (keys.begin(), keys.end(),
                                                                 [&] (const auto& key) { return SaveLoop::isWrittenBy (key, writer.tag); }));
        }

        EXPECT_EQ (keysOfWriters, keys.size()) << "keys of no writer in the store";
        storeCopy.deleteFile();
        settingsCopy.deleteFile();
    }

    const auto seconds = (juce::Time::getMillisecondCounterHiRes() - started) / 1000.0;
    std::cout << "[ crash    ] two writers: " << made << " kills in " << seconds << " s, " << roundsFinished
              << " rounds finished, " << midWrite << " temporaries left by kills" << std::endl;
}

#endif
