// SPDX-License-Identifier: GPL-3.0-or-later
#include "services/FileReplacement.h"

#include <gtest/gtest.h>

namespace
{
class FileReplacementTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // getNonexistentChildFile picks a name not yet used in the home folder, so each test
        // starts in an empty folder of its own. If the folder cannot be made, the ASSERT stops the
        // test before it writes anywhere.
        folder = juce::File::getSpecialLocation (juce::File::userHomeDirectory)
                     .getNonexistentChildFile ("velarin-replace", "");
        ASSERT_TRUE (folder.createDirectory());
    }

    // Removes the folder with everything in it, including any temporary a failing case leaves
    // behind.
    void TearDown() override { folder.deleteRecursively(); }

    // Lists both files and directories, without recursing, and sorts them case-sensitively. Any
    // leftover temporary or directory therefore shows up when the list is compared with the bare
    // target name.
    juce::StringArray namesInFolder() const
    {
        juce::StringArray names;

        for (const auto& file : folder.findChildFiles (juce::File::findFilesAndDirectories, false))
            names.add (file.getFileName());

        names.sort (false);
        return names;
    }

    // Wraps a text as the writer callback that replace takes. It writes UTF-8 text with no
    // byte-order mark and returns whether the stream accepted it.
    static std::function<bool (juce::OutputStream&)> writing (const juce::String& text)
    {
        return [text] (juce::OutputStream& stream) { return stream.writeText (text, false, false, nullptr); };
    }

    juce::File target() const { return folder.getChildFile ("Velarin.arrangements"); }

    juce::File folder;
};
} // namespace

// The first content is longer than the second, so a stale tail of the old content would show in
// the loaded text. The folder listing then shows that nothing else remains beside the target.
TEST_F (FileReplacementTest, ReplacesTheWholeFileAndLeavesNothingBeside)
{
    ASSERT_TRUE (FileReplacement::replace (target(), writing ("a much longer first content\n")));
    ASSERT_TRUE (FileReplacement::replace (target(), writing ("short\n")));

    EXPECT_EQ (target().loadFileAsString(), "short\n");
    EXPECT_EQ (namesInFolder(), juce::StringArray ("Velarin.arrangements"));
}

TEST_F (FileReplacementTest, OnlyStaleTemporariesOfTheFileItselfAreRemoved)
{
    struct Case { const char* name; bool isTemporary; };

    // A temporary must be in the target's folder and named "." + the target's name + ".tmp-" + one
    // or more lower-case hexadecimal digits. For example, "tmp-12x4" fails on the x and "tmp-1A2B"
    // fails on the capitals.
    const Case cases[] = {
        { ".Velarin.arrangements.tmp-1a2b3c", true },
        { ".Velarin.arrangements.tmp-ffffffffffffffff", true },
        { ".Velarin.arrangements.tmp-0", true },
        { ".Velarin.arrangements.tmp-", false },      // no digits
        { ".Velarin.arrangements.tmp-12x4", false },  // not hexadecimal
        { ".Velarin.arrangements.tmp-1A2B", false },  // never written in capitals
        { "Velarin.arrangements.tmp-1a2b", false },   // not hidden
        { ".Velarin.settings.tmp-1a2b", false },      // another file's
        { ".Velarin.arrangements.bak.tmp-1a2b", false }, // the backup's
        { ".Velarin.arrangements", false },
        { "Velarin.arrangements.bak", false },
        { "notes.txt", false },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        EXPECT_EQ (FileReplacement::isTemporaryOf (folder.getChildFile (c.name), target()), c.isTemporary);
        // The same name in any other folder never counts, so the folder is part of the test, not
        // just the name.
        EXPECT_FALSE (FileReplacement::isTemporaryOf (folder.getChildFile ("elsewhere").getChildFile (c.name), target()));
        // Every case becomes a real file, so the cleanup below sees the whole mix of names at
        // once.
        ASSERT_TRUE (folder.getChildFile (c.name).replaceWithText ("left by a killed save"));
    }

    // A folder named like a temporary is no file a save left.
    ASSERT_TRUE (folder.getChildFile (".Velarin.arrangements.tmp-abc").createDirectory());

    // Exactly three rows of the table are temporaries. The directory named like one is not
    // counted, so the count is 3.
    EXPECT_EQ (FileReplacement::removeStaleTemporaries (target()), 3);

    for (const auto& c : cases)
        EXPECT_NE (folder.getChildFile (c.name).existsAsFile(), c.isTemporary) << c.name;

    EXPECT_TRUE (folder.getChildFile (".Velarin.arrangements.tmp-abc").isDirectory());
    // Running the cleanup a second time finds nothing left to remove.
    EXPECT_EQ (FileReplacement::removeStaleTemporaries (target()), 0);
}

TEST_F (FileReplacementTest, ATemporaryBeingWrittenIsNoneToRemove)
{
    // A cleanup while a save is half-way, as another host's instance would
    // run it on its start: it must leave the save's file alone.
    int removed = -1;
    juce::StringArray seenHalfWay;

    const auto saved = FileReplacement::replace (target(), [&] (juce::OutputStream& stream)
    {
        stream.writeText ("first half, ", false, false, nullptr);
        // The flush puts the half-written text on disk before the cleanup looks at the folder.
        stream.flush();
        // The cleanup runs inside the writer callback, that is, while replace still has its
        // temporary open.
        removed = FileReplacement::removeStaleTemporaries (target());
        seenHalfWay = namesInFolder();
        return stream.writeText ("second half", false, false, nullptr);
    });

    EXPECT_TRUE (saved);
    EXPECT_EQ (removed, 0);
    // Half-way through the first save, only the temporary exists; the target has not been created
    // yet.
    ASSERT_EQ (seenHalfWay.size(), 1);
    EXPECT_TRUE (FileReplacement::isTemporaryOf (folder.getChildFile (seenHalfWay[0]), target()));
    EXPECT_EQ (target().loadFileAsString(), "first half, second half");
    // Once the save completes, the temporary is gone and only the target remains.
    EXPECT_EQ (namesInFolder(), juce::StringArray ("Velarin.arrangements"));
}
