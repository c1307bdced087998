// SPDX-License-Identifier: GPL-3.0-or-later
// How the end-to-end tests run Ardour's programs: a program that crashes or
// hangs fails, and never passes for one that rendered. Ordinary shell
// commands stand in for Ardour.

#include "ArdourTools.h"

#include <gtest/gtest.h>

#include <signal.h>

namespace
{
juce::File scratchFile (const juce::String& name)
{
    const auto file = juce::File::getSpecialLocation (juce::File::userHomeDirectory).getChildFile ("run").getChildFile (name);
    file.getParentDirectory().createDirectory();
    file.deleteFile();
    return file;
}

TEST (ArdourToolsRun, KeepsWhatAProgramPrintsOnBothStreams)
{
    const auto result = ArdourTools::run ({ "sh", "-c", "echo out; echo err >&2" });
    EXPECT_TRUE (result.ok) << result.output;
    EXPECT_EQ (result.output, "out\nerr\n");
}

TEST (ArdourToolsRun, AProgramThatFailsOrCrashesFails)
{
    struct Case
    {
        const char* script;
        int signal;
        const char* said;
    };

    // The last two close their output before they end, as a crashing process
    // does while the system writes its core.
    for (const auto& [script, signal, said] : { Case { "echo before; exit 3", 0, "exit code 3" },
                                                Case { "echo before; kill -ABRT $$", SIGABRT, "signal 6" },
                                                Case { "echo before; exec >&- 2>&-; sleep 1; kill -SEGV $$", SIGSEGV, "signal 11" },
                                                Case { "echo before; exec >&- 2>&-; sleep 1; exit 3", 0, "exit code 3" } })
    {
        SCOPED_TRACE (script);
        const auto result = ArdourTools::run ({ "sh", "-c", script });
        EXPECT_FALSE (result.ok);
        EXPECT_EQ (result.signal, signal);
        EXPECT_TRUE (result.output.contains (said) && result.output.contains ("before")) << result.output;
    }
}

TEST (ArdourToolsRun, EndsWithTheProgramNotWithWhatTheProgramStarted)
{
    // What it starts inherits the output and keeps it open for seconds.
    const auto marker = scratchFile ("started");
    const auto result = ArdourTools::run ({ "sh", "-c", "(sleep 5; touch \"$0\") & echo started", marker.getFullPathName() });
    EXPECT_TRUE (result.ok) << result.output;
    EXPECT_EQ (result.output, "started\n");
    EXPECT_FALSE (marker.exists()) << "waited for what the program started";
}

TEST (ArdourToolsRun, AProgramThatHangsIsKilledAndFails)
{
    const auto pidFile = scratchFile ("pid");
    const auto result = ArdourTools::run ({ "sh", "-c", "echo $$ > \"$0\"; echo waiting; sleep 10", pidFile.getFullPathName() }, 1);
    EXPECT_FALSE (result.ok);
    EXPECT_TRUE (result.output.contains ("did not end within 1 s") && result.output.contains ("waiting")) << result.output;

    if (juce::File ("/usr/bin/gdb").existsAsFile())
    {
        EXPECT_TRUE (result.output.contains ("#0 ")) << "no stacks in:\n" << result.output;
    }

    const auto pid = pidFile.loadFileAsString().getIntValue();
    ASSERT_GT (pid, 0);
    EXPECT_NE (kill (pid, 0), 0) << "the program runs on";
}

TEST (ArdourToolsRun, ACrashOrAKnownHangIsRunAgainAndNothingElseIs)
{
    // Each run appends a line to the log; the script decides by the lines so
    // far. A hang names where it waits in what it prints.
    struct Case
    {
        const char* script;
        bool ok;
        int runs;
    };

    for (const auto& [script, ok, runs] : { Case { "echo run >> \"$0\"; [ $(wc -l < \"$0\") -ge 2 ] || kill -ABRT $$", true, 2 },
                                            Case { "echo run >> \"$0\"; kill -BUS $$", false, 3 },
                                            Case { "echo run >> \"$0\"; exit 1", false, 1 },
                                            Case { "echo run >> \"$0\"", true, 1 },
                                            Case { "echo run >> \"$0\"; [ $(wc -l < \"$0\") -ge 2 ] || { echo KnownWait; sleep 10; }", true, 2 },
                                            Case { "echo run >> \"$0\"; echo OtherWait; sleep 10", false, 1 } })
    {
        SCOPED_TRACE (script);
        const auto log = scratchFile ("runs");
        const auto result = ArdourTools::runAgainAfterCrash ({ "sh", "-c", script, log.getFullPathName() }, 3, { "KnownWait" }, 2);
        EXPECT_EQ (result.ok, ok) << result.output;
        EXPECT_EQ (juce::StringArray::fromLines (log.loadFileAsString().trim()).size(), runs);
    }
}
} // namespace
