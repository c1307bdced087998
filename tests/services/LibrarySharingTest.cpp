// SPDX-License-Identifier: GPL-3.0-or-later
// The user's arrangements shared by real processes, each holding the
// program's shared state as a host or the standalone app does (LibraryChild),
// all with one HOME: what one saves, renames or deletes reaches the file and
// the other's library, and no process's end undoes another's work.

#include "support/SpawnedChild.h"

#include "services/GlobalState.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <iostream>
#include <map>
#include <memory>

#if JUCE_LINUX || JUCE_MAC

namespace
{
/** A child holding the shared state, and how many of its answers were read. */
struct Process
{
    Process (const juce::File& home)
        : child (juce::StringArray (VELARIN_LIBRARY_CHILD), environment (home))
    {
    }

    static juce::StringArray environment (const juce::File& home)
    {
        juce::StringArray env ("HOME=" + home.getFullPathName(), "PATH=/usr/bin:/bin");

        for (const auto* name : { "TSAN_OPTIONS", "ASAN_OPTIONS", "UBSAN_OPTIONS", "LSAN_OPTIONS", "DISPLAY" })
            if (const auto* value = std::getenv (name))
                env.add (juce::String (name) + "=" + value);

        return env;
    }

    /** The next line the child writes. */
    juce::String next()
    {
        if (! child.waitForLine ([this] (const juce::String&) { return child.lines.size() > read; }, 30000))
            return "(no answer: " + child.lines.joinIntoString (" / ") + ")";

        return child.lines[read++];
    }

    juce::String ask (const juce::String& command)
    {
        child.send (command);
        return next();
    }

    /** The names the library shows, looked up on disk first as before it is shown. */
    juce::StringArray list()
    {
        auto names = juce::StringArray::fromTokens (ask ("list"), "|", "");
        names.remove (0);
        return names;
    }

    SpawnedChild child;
    int read = 0;
};

class LibrarySharingTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        home = juce::File::getSpecialLocation (juce::File::userHomeDirectory).getNonexistentChildFile ("sharing-home", "");
        ASSERT_TRUE (home.createDirectory());
    }

    void TearDown() override { home.deleteRecursively(); }

    std::unique_ptr<Process> start()
    {
        auto process = std::make_unique<Process> (home);
        EXPECT_TRUE (process->child.started());
        EXPECT_EQ (process->next(), "ready");
        return process;
    }

    juce::File storeFile() const
    {
        return home.getChildFile (".config/Velarin/Velarin.arrangements");
    }

    /** The display names of the keys the store file holds, with how often each is there. */
    std::map<juce::String, int> namesInFile() const
    {
        std::map<juce::String, int> names;
        juce::StringArray lines;
        lines.addLines (storeFile().loadFileAsString());

        for (const auto& line : lines)
            if (line.isNotEmpty())
                ++names[Global::State::displayName (EncryptedArrangement (line))];

        return names;
    }

    static std::map<juce::String, int> includedNames()
    {
        std::map<juce::String, int> names;

        for (const auto& song : Arrangements::getIncludedArrangements())
            ++names[song.name];

        return names;
    }

    juce::File home;
};
} // namespace

TEST_F (LibrarySharingTest, ASaveInTheAppOutlivesAHostThatEndsAfterIt)
{
    auto host = start();
    auto app = start();
    const auto includedOnly = namesInFile();

    EXPECT_EQ (app->ask ("save|Kept From The App"), "saved Kept From The App");
    EXPECT_EQ (app->ask ("quit"), "bye");
    EXPECT_EQ (namesInFile().count ("Kept From The App"), 1u);

    // The host changed nothing: its end writes nothing, and takes nothing away.
    const auto before = storeFile().loadFileAsString();
    EXPECT_EQ (host->ask ("quit"), "bye");
    EXPECT_EQ (storeFile().loadFileAsString(), before);

    auto expected = includedOnly;
    expected["Kept From The App"] = 1;
    EXPECT_EQ (namesInFile(), expected);
}

TEST_F (LibrarySharingTest, TwoProcessesSavingRenamingAndDeletingInRoundsKeepEveryChange)
{
    auto a = start();
    auto b = start();
    std::map<juce::String, int> expected;
    int saves = 0, renames = 0, deletions = 0;
    constexpr int rounds = 12;

    const auto saved = [&] (Process& p, const juce::String& name)
    {
        EXPECT_EQ (p.ask ("save|" + name), "saved " + name);
        ++expected[name];
        ++saves;
    };

    // Each one's plain saves, oldest first: what is renamed or deleted later.
    juce::StringArray plainOfA, plainOfB, deleted; // deleted: also the names renamed away

    const auto deleteTheirs = [&] (Process& p, juce::StringArray& theirs)
    {
        // The newest of the other's entries but this round's, which it saved a round or more ago.
        const auto name = theirs[theirs.size() - 2];
        theirs.removeString (name);

        // It reaches this process through the file alone: the other's save thread wrote it.
        EXPECT_EQ (p.ask ("wait|" + name), "seen " + name);
        EXPECT_EQ (p.ask ("delete|" + name), "deleted " + name);
        expected.erase (name);
        deleted.add (name);
        ++deletions;
    };

    for (int round = 1; round <= rounds; ++round)
    {
        SCOPED_TRACE ("round " + juce::String (round));
        const juce::String r (round);

        saved (*a, "A " + r);
        saved (*b, "B " + r);
        plainOfA.add ("A " + r);
        plainOfB.add ("B " + r);

        if (round % 3 == 0)
        {
            const auto old = plainOfA[0], renamed = old + " renamed";
            plainOfA.remove (0);
            deleted.add (old);
            EXPECT_EQ (a->ask ("rename|" + old + "|" + renamed), "renamed " + renamed);
            expected.erase (old);
            ++expected[renamed];
            ++renames;
        }

        if (round % 4 == 0)
            deleteTheirs (*b, plainOfA);

        if (round % 5 == 0)
            deleteTheirs (*a, plainOfB);
    }

    // Each library comes to show the other's saves and renames without a
    // restart, and loses what either deleted or renamed away.
    for (auto* process : { a.get(), b.get() })
    {
        for (const auto& [name, count] : expected)
            EXPECT_EQ (process->ask ("wait|" + name), "seen " + name);

        for (const auto& name : deleted)
            EXPECT_EQ (process->ask ("gone|" + name), "gone " + name);
    }

    for (auto* process : { a.get(), b.get() })
    {
        const auto shown = process->list();

        for (const auto& [name, count] : expected)
            EXPECT_TRUE (shown.contains (name)) << name;

        for (const auto& name : shown)
            EXPECT_TRUE (expected.count (name) != 0 || includedNames().count (name) != 0) << name << " should be gone";
    }

    EXPECT_EQ (a->ask ("quit"), "bye");
    EXPECT_EQ (b->ask ("quit"), "bye");

    // Every save but the deleted and renamed ones, once each, beside the included songs.
    auto all = includedNames();

    for (const auto& [name, count] : expected)
        all[name] += count;

    EXPECT_EQ (namesInFile(), all);

    std::cout << "[ sharing  ] " << rounds << " rounds in two processes: " << saves << " saves, " << renames
              << " renames, " << deletions << " deletions; the file holds " << expected.size()
              << " saved arrangements beside the included ones" << std::endl;
}

#endif
