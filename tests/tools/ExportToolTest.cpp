// SPDX-License-Identifier: GPL-3.0-or-later
#include "model/Arrangement.h"
#include "model/ArrangementXml.h"
#include "services/GuideTrack.h"

#include <gtest/gtest.h>

namespace
{
// The tool's exit status and its two captured streams; status stays -1 when the first start fails.
struct Run
{
    int status = -1;
    juce::String out, err;
};

// stdout and stderr come from two runs: the framework reads one or the other.
Run runTool (const juce::StringArray& arguments, const juce::File& folder)
{
    // Each command runs twice, once for each stream, so a file it writes is written again by the
    // second run, and status ends as the exit code of the run that captured stderr.
    Run result;
    // The program started is the value of VELARIN_EXPORT_TOOL, followed by the test's arguments
    // unchanged.
    juce::StringArray command { VELARIN_EXPORT_TOOL };
    command.addArray (arguments);

    // Relative paths are read from the working folder of the tool.
    const auto previous = juce::File::getCurrentWorkingDirectory();
    // The tool inherits this process's working folder, so relative paths such as "out/guide file"
    // land in the fixture's folder; the old folder is put back below, also after a failed start.
    folder.setAsCurrentWorkingDirectory();

    for (auto channel : { juce::ChildProcess::wantStdOut, juce::ChildProcess::wantStdErr })
    {
        juce::ChildProcess process;

        // A failed start skips the remaining run, leaving status at -1, or at the first run's code
        // when only the second start fails.
        if (! process.start (command, channel))
            break;

        // All output is read until the stream closes before the wait, so a child with much output
        // does not stall on a full pipe; the wait then has up to 30 seconds.
        const auto text = process.readAllProcessOutput();
        process.waitForProcessToFinish (30000);
        result.status = static_cast<int> (process.getExitCode());
        (channel == juce::ChildProcess::wantStdOut ? result.out : result.err) = text;
    }

    previous.setAsCurrentWorkingDirectory();
    return result;
}

/** Width and height of a JPEG, from its frame header; {0, 0} when it is not one. */
std::pair<int, int> jpegSize (const juce::MemoryBlock& jpeg)
{
    // After the start marker, each segment is 0xff, a marker byte, then a two-byte big-endian
    // length that counts itself; in a frame header the height is at offsets 5 and 6 and the width
    // at 7 and 8. For a 2140 by 280 picture those four bytes are 01 18 08 5C, giving { 2140, 280
    // }.
    const auto* b = static_cast<const juce::uint8*> (jpeg.getData());
    const auto n = jpeg.getSize();

    // Fewer than four bytes, or no 0xff 0xd8 start marker, gives {0, 0}.
    if (n < 4 || b[0] != 0xff || b[1] != 0xd8)
        return {};

    // Segments follow the start marker, each with its length, until a frame header.
    for (size_t i = 2; i + 9 < n && b[i] == 0xff; i += 2 + static_cast<size_t> ((b[i + 2] << 8) | b[i + 3]))
        if (b[i + 1] == 0xc0 || b[i + 1] == 0xc2)
            return { (b[i + 7] << 8) | b[i + 8], (b[i + 5] << 8) | b[i + 6] };

    // Reached when the data ends, when a segment does not start with 0xff, or when no 0xc0 or 0xc2
    // header is found; i + 9 < n keeps every byte up to b[i + 8] in range.
    return {};
}

// Each test gets an empty folder under the home directory as the tool's working folder, and it is
// removed again afterwards.
class ExportToolTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        folder = juce::File::getSpecialLocation (juce::File::userHomeDirectory).getChildFile ("export-tool-test");
        folder.deleteRecursively();
        folder.createDirectory();
    }

    void TearDown() override { folder.deleteRecursively(); }

    // Four blocks, the second with its height changed, so the key the tests build must carry that
    // change through the tool.
    static Arrangement song()
    {
        Arrangement a ("Tool Song", Genre::EDMHouseElectronic,
                       { Block::Type::Intro, Block::Type::Chorus, Block::Type::Verse, Block::Type::Chorus },
                       std::vector<Length> (Block::numTypes, Length::Two));
        a.blocks[1].height = { 7, 1 };
        return a;
    }

    // A share key the tool accepts, made from song() with the program's own user name; it is
    // rebuilt on every call.
    static juce::String key() { return song().encryptRAW (Arrangement::ownUserName); }

    juce::File folder;
};
} // namespace

TEST_F (ExportToolTest, GuideFilesAreThoseOfTheGuideButton)
{
    const auto a = song();
    // The names the tool derives for this genre without user settings, for Intro, Chorus, Verse
    // and Chorus, with the two choruses numbered.
    const juce::StringArray names { "Intro", "Drop 1", "Build", "Drop 2" };

    struct Case { const char* style; const char* bpm; const char* rate; double expectedBpm, expectedRate; };

    // Cases without --bpm and --rate expect the tool's defaults, 120 and 48000; the others check
    // that given values reach the file, a fractional tempo included.
    for (const auto& c : { Case { "midi1", nullptr, nullptr, 120.0, 48000.0 }, Case { "midi2", "90", "44100", 90.0, 44100.0 },
                           Case { "wav1", nullptr, nullptr, 120.0, 48000.0 }, Case { "wav2", "97.5", "22050", 97.5, 22050.0 } })
    {
        SCOPED_TRACE (c.style);
        // The output path holds a subfolder and a space; since it has no extension, the whole name
        // "guide file" is the name the tool passes on.
        juce::StringArray args { "guide", "--key", key(), "--style", c.style, "--out", "out/guide file" };

        if (c.bpm != nullptr)
            args.addArray (juce::StringArray { "--bpm", c.bpm, "--rate", c.rate });

        // The subfolder must exist, because the tool fails when the parent folder is missing.
        folder.getChildFile ("out").createDirectory();
        const auto run = runTool (args, folder);
        ASSERT_EQ (run.status, 0) << run.err;

        GuideTrack::Style style;
        ASSERT_TRUE (GuideTrack::styleFromText (c.style, style));
        const auto expected = folder.getChildFile ("expected");
        // The expected file is built in this process from the same inputs, so the check is that
        // the tool writes, byte for byte, what GuideTrack writes.
        ASSERT_TRUE (GuideTrack::writeFile (expected, a, style, c.expectedBpm, c.expectedRate, names, "guide file"));

        juce::MemoryBlock written, wanted;
        ASSERT_TRUE (folder.getChildFile ("out/guide file").loadFileAsData (written));
        ASSERT_TRUE (expected.loadFileAsData (wanted));
        EXPECT_TRUE (written == wanted);
    }
}

TEST_F (ExportToolTest, GuideFilesInTheGivenMeter)
{
    const auto a = song();
    const juce::StringArray names { "Intro", "Drop 1", "Build", "Drop 2" };

    for (const auto* style : { "midi2", "wav1" })
    {
        // Simple and compound meters for one MIDI style and one audio style; the expected file is
        // rebuilt and overwritten on each round.
        for (const auto& [text, meter] : { std::pair { "3/4", Meter { 3, 4 } }, { "6/8", Meter { 6, 8 } }, { "12/8", Meter { 12, 8 } } })
        {
            SCOPED_TRACE (juce::String (style) + " in " + text);
            const auto run = runTool ({ "guide", "--key", key(), "--style", style, "--bpm", "90", "--meter", text, "--out", "guide file" },
                                      folder);
            ASSERT_EQ (run.status, 0) << run.err;

            GuideTrack::Style guideStyle;
            ASSERT_TRUE (GuideTrack::styleFromText (style, guideStyle));
            const auto expected = folder.getChildFile ("expected");
            // The command gives no --rate, so the tool's default of 48000 is expected.
            ASSERT_TRUE (GuideTrack::writeFile (expected, a, guideStyle, { 90.0, meter }, 48000.0, names, "guide file"));
            EXPECT_TRUE (folder.getChildFile ("guide file").hasIdenticalContentTo (expected));
        }
    }
}

TEST_F (ExportToolTest, XmlAndKeyGoBothWays)
{
    const auto a = song();
    // The XML is printed on stdout; trimming both sides drops the line end the tool adds.
    const auto xml = runTool ({ "xml", "--key", key(), "--bpm", "128" }, folder);
    ASSERT_EQ (xml.status, 0) << xml.err;
    EXPECT_EQ (xml.out.trim(), ArrangementXml::write (a, 128.0, { "Intro", "Drop 1", "Build", "Drop 2" }).trim());

    ASSERT_TRUE (folder.getChildFile ("song.xml").replaceWithText (xml.out));
    // A relative path, read from the working folder that runTool sets.
    const auto back = runTool ({ "key", "--xml", "song.xml" }, folder);
    ASSERT_EQ (back.status, 0) << back.err;

    auto decoded = Arrangements::getEmptyArrangement (Genre::PopRockDisco);
    // decrypt returns 0 on success, the same test the tool applies to keys; the decoded fields
    // must then match those of song().
    ASSERT_EQ (decoded.decrypt (EncryptedArrangement (back.out.trim())), 0);
    EXPECT_EQ (decoded.name, a.name);
    EXPECT_EQ (decoded.genre, a.genre);
    EXPECT_EQ (decoded.blocks, a.blocks);
    EXPECT_EQ (decoded.lengths, a.lengths);
}

TEST_F (ExportToolTest, PicturesAreTheExportPagesJpeg)
{
    const auto plain = runTool ({ "picture", "--key", key(), "--out", "plain.jpg" }, folder);
    ASSERT_EQ (plain.status, 0) << plain.err;
    // The name holds a space and a digit, and the tool's character check is expected to accept
    // both.
    const auto signed_ = runTool ({ "picture", "--key", key(), "--user", "Ann 2", "--out", "signed.jpg" }, folder);
    ASSERT_EQ (signed_.status, 0) << signed_.err;

    for (const auto* name : { "plain.jpg", "signed.jpg" })
    {
        SCOPED_TRACE (name);
        juce::MemoryBlock bytes;
        ASSERT_TRUE (folder.getChildFile (name).loadFileAsData (bytes));
        // Both pictures have the same size, whether or not a user name is written on them.
        EXPECT_EQ (jpegSize (bytes), (std::pair<int, int> { 2140, 280 }));
    }

    // The user's text is written on the picture.
    EXPECT_FALSE (folder.getChildFile ("plain.jpg").hasIdenticalContentTo (folder.getChildFile ("signed.jpg")));
}

TEST_F (ExportToolTest, FailuresSayWhatWentWrongAndWriteNothing)
{
    ASSERT_TRUE (folder.getChildFile ("not.xml").replaceWithText ("<Arrangement Genre=\"Polka\"/>"));
    ASSERT_TRUE (folder.getChildFile ("a folder").createDirectory());

    struct Case { juce::StringArray args; const char* says; };

    // Each case names text that its single error line must contain. Values out of range (400,
    // -48000) get the same message as values that are not numbers, and a 25-letter name gets the
    // same message as one with a hyphen.
    const std::vector<Case> cases {
        { { "guide", "--key", "no key", "--style", "wav1", "--out", "t.wav" }, "not a valid share key" },
        { { "guide", "--key", key(), "--style", "wav3", "--out", "t.wav" }, "unknown style" },
        { { "guide", "--key", key(), "--style", "wav1", "--bpm", "fast", "--out", "t.wav" }, "--bpm must be a number" },
        { { "guide", "--key", key(), "--style", "wav1", "--bpm", "400", "--out", "t.wav" }, "--bpm must be a number" },
        { { "guide", "--key", key(), "--style", "wav1", "--rate", "-48000", "--out", "t.wav" }, "--rate must be a number" },
        { { "guide", "--key", key(), "--style", "wav1", "--meter", "3/5", "--out", "t.wav" }, "--meter must be a meter" },
        { { "guide", "--key", key(), "--style", "midi1", "--meter", "waltz", "--out", "t.mid" }, "--meter must be a meter" },
        { { "guide", "--key", key(), "--style", "midi1", "--out", "missing/t.mid" }, "could not write" },
        { { "guide", "--key", key(), "--style", "midi1", "--out", "a folder" }, "could not write" },
        { { "guide", "--key", key(), "--style", "midi1" }, "missing --out" },
        { { "guide", "--key", key(), "--style", "midi1", "--out" }, "missing value after --out" },
        { { "guide", "--kee", key(), "--style", "midi1", "--out", "t.mid" }, "unknown option" },
        { { "xml", "--key", "Song$Velarin$zz$" }, "not a valid share key" },
        { { "key", "--xml", "absent.xml" }, "could not read" },
        { { "key", "--xml", "not.xml" }, "does not hold a valid arrangement" },
        { { "picture", "--out", "p.jpg" }, "missing --key" },
        { { "picture", "--key", "no key", "--out", "p.jpg" }, "not a valid share key" },
        { { "picture", "--key", key(), "--out", "p.png" }, "must end in .jpg" },
        { { "picture", "--key", key(), "--user", "Ann-Marie", "--out", "p.jpg" }, "--user takes at most 24" },
        { { "picture", "--key", key(), "--user", "abcdefghijklmnopqrstuvwxy", "--out", "p.jpg" }, "--user takes at most 24" },
        { { "picture", "--key", key(), "--out", "missing/p.jpg" }, "could not write" },
        { { "draw" }, "unknown command" },
        { {}, "no command" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.args.joinIntoString (" "));
        const auto run = runTool (c.args, folder);
        // Every failure exits with 1, writes exactly one line on stderr and prints nothing on
        // stdout.
        EXPECT_EQ (run.status, 1);
        EXPECT_TRUE (run.err.contains (c.says)) << run.err;
        EXPECT_EQ (juce::StringArray::fromLines (run.err.trimEnd()).size(), 1);
        EXPECT_TRUE (run.out.isEmpty()) << run.out;
    }

    // Nothing but the two prepared entries is left behind, not even a temporary file.
    EXPECT_EQ (folder.getNumberOfChildFiles (juce::File::findFilesAndDirectories | juce::File::ignoreHiddenFiles, "*"), 2);
    // Names that begin with a dot are skipped by ignoreHiddenFiles above, so they are counted
    // here; this way no hidden temporary file is left either.
    EXPECT_EQ (folder.findChildFiles (juce::File::findFiles, false, ".*").size(), 0);
}
