// SPDX-License-Identifier: GPL-3.0-or-later
#include "model/ArrangementXml.h"
#include "model/XmlPrompt.h"

#include "support/ArrangementChecks.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

using T = Block::Type;

namespace
{
// Builds one Length per block type, Block::numTypes entries, all set to the same value. With the
// default argument this is the all-eight table that the reader's results are expected to keep
// wherever a type's length is missing or refused.
std::vector<Length> eightLengths (Length length = Length::Eight)
{
    return std::vector<Length> (Block::numTypes, length);
}

// Starts from the all-eight table and overrides only the entry indexed by the type's enum value,
// so a case names just the one length it expects to differ.
std::vector<Length> lengthsWith (T type, Length length)
{
    auto lengths = eightLengths();
    lengths[static_cast<size_t> (type)] = length;
    return lengths;
}

// A document in the current layout around the given "Blocks" and "Types" contents.
juce::String document (const juce::String& blocks, const juce::String& types = {},
                       const juce::String& genre = "Pop/Rock/Disco")
{
    // The declaration, Version and the other root attributes are fixed, so only blocks, types and
    // genre vary between cases. An empty types argument leaves every length to the reader.
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<Arrangement Version=\"126\" Genre=\"" + genre
         + "\" Name=\"Test\" UserName=\"Me\">\n<Blocks>" + blocks + "</Blocks>\n<Types>" + types
         + "</Types>\n</Arrangement>\n";
}

// Repeats one self-closing Block element count times; for example ("A", 32) gives 32 Verse blocks,
// the count the reader still accepts, and 33 is refused.
juce::String blockElements (const char* code, int count)
{
    return juce::String::repeatedString (juce::String ("<Block Type=\"") + code + "\"/>", count);
}

void expectSameSong (const Arrangement& read, const Arrangement& original)
{
    // Compares only name, genre, user text, blocks and lengths; the modified flag and the stored
    // key are checked separately where a test needs them.
    EXPECT_EQ (read.name, original.name);
    EXPECT_EQ (read.genre, original.genre);
    EXPECT_EQ (read.userName, original.userName);
    EXPECT_EQ (read.blocks, original.blocks);
    EXPECT_EQ (read.lengths, original.lengths);
}

// A target that differs from everything the tests read into it.
Arrangement modifiedTarget()
{
    // The target starts as the Ambient default with a non-empty user text and modified set, so a
    // read that leaves a field untouched, or that fails to clear the flag, shows up.
    auto target = Arrangements::getDefaultArrangement (Genre::Ambient);
    target.userName = "Before";
    target.modified = true;
    return target;
}
} // namespace

TEST (ArrangementXml, WriterUsesTheFrameworkTextFormatAndTheDocumentLayout)
{
    // The name holds '&', '<' and '>' to check escaping, and the lengths differ per type so that
    // the order of the Types rows (A, B, C, R, P, I, O, S) is visible in the expected text.
    Arrangement song ("A & B <Mix>", Genre::RBHipHop, { T::Intro, T::Chorus },
                      { Length::Eight, Length::Sixteen, Length::Eight, Length::Four,
                        Length::Two, Length::One, Length::Thirtytwo, Length::Eight });
    song.userName = "Bob";
    // Only the Chorus height is changed; the Intro keeps its type default of 2 and 3, which the
    // expected text shows.
    song.blocks[1].height = { 0, 7 };

    // The expected text uses CRLF line ends, two-space indentation and a wrapped root attribute
    // line; BPM comes from the argument, and each block's Name attribute comes from the names
    // list.
    const juce::String expected =
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n"
        "\r\n"
        "<Arrangement Version=\"126\" Genre=\"RnB/Hip-Hop\" Name=\"A &amp; B &lt;Mix&gt;\"\r\n"
        "             UserName=\"Bob\" BPM=\"123.5\">\r\n"
        "  <Blocks>\r\n"
        "    <Block Type=\"I\" Name=\"Intro\" HeightL=\"2\" HeightR=\"3\"/>\r\n"
        "    <Block Type=\"B\" Name=\"Chorus\" HeightL=\"0\" HeightR=\"7\"/>\r\n"
        "  </Blocks>\r\n"
        "  <Types>\r\n"
        "    <A Length=\"8\"/>\r\n"
        "    <B Length=\"16\"/>\r\n"
        "    <C Length=\"8\"/>\r\n"
        "    <R Length=\"4\"/>\r\n"
        "    <P Length=\"2\"/>\r\n"
        "    <I Length=\"1\"/>\r\n"
        "    <O Length=\"32\"/>\r\n"
        "    <S Length=\"8\"/>\r\n"
        "  </Types>\r\n"
        "</Arrangement>\r\n";

    // An exact string comparison, so any change to spacing, attribute order or line ends fails
    // here.
    EXPECT_EQ (ArrangementXml::write (song, 123.5, { "Intro", "Chorus" }), expected);

    // Without the facade's numbered names a block is named by its type in the song's genre.
    const auto document = ArrangementXml::createDocument (song, 120.0, {});
    EXPECT_EQ (document->getChildByName ("Blocks")->getChildElement (1)->getStringAttribute ("Name"), "Chorus");
}

TEST (ArrangementXml, EveryIncludedArrangementSurvivesWriteAndRead)
{
    for (const auto& song : Arrangements::getIncludedArrangements())
    {
        // The BPM and the empty names list only affect attributes that the reader does not give
        // back.
        const auto text = ArrangementXml::write (song, 98.0, {});

        auto target = modifiedTarget();
        ASSERT_TRUE (ArrangementXml::read (text, target)) << song.name;
        expectSameSong (target, song);
        expectConforming (target);
        // A successful read clears modified, even though the target had it set.
        EXPECT_FALSE (target.modified);

        // The key field text made from the XML equals the row's own key, so pasting the document
        // gives the same key as the row would.
        EXPECT_EQ (ArrangementXml::toKeyFieldText (text), song.encryptRAW (Arrangement::ownUserName)) << song.name;
    }
}

TEST (ArrangementXml, UserTextHeightsAndAwkwardNamesSurviveWriteAndRead)
{
    // The name holds '&', '<', '>', double quotes and an apostrophe, and Air is given One bar, so
    // escaping and a non-default length are both exercised.
    Arrangement song ("Fish & Chips <\"Live\"> 'n' more", Genre::RBHipHop,
                      { T::Air, T::Verse, T::Outro }, lengthsWith (T::Air, Length::One));
    song.userName = "Bob 42";
    // Heights at both ends of the range, 0 and 7, must survive.
    song.blocks[0].height = { 0, 7 };
    song.blocks[2].height = { 1, 1 };

    // The block names passed in end up only in Name attributes, which expectSameSong does not
    // compare.
    const auto text = ArrangementXml::write (song, 0.0, { "Air", "Verse", "Fade Out" });
    // The Genre attribute holds "RnB/Hip-Hop", not the display name "R&B/Hip-Hop" from genreNames.
    EXPECT_TRUE (text.contains ("Genre=\"RnB/Hip-Hop\""));

    auto target = modifiedTarget();
    ASSERT_TRUE (ArrangementXml::read (text, target));
    expectSameSong (target, song);

    // The key the paste produces decodes to the same song.
    auto decoded = Arrangements::getEmptyArrangement (Genre::PopRockDisco);
    // decrypt returns 0 on success. The decoded arrangement starts as Pop/Rock/Disco, so its genre
    // must come from the key.
    ASSERT_EQ (decoded.decrypt (EncryptedArrangement (ArrangementXml::toKeyFieldText (text))), 0);
    expectSameSong (decoded, song);
}

TEST (ArrangementXml, ReaderRepairsWhatItCanAndIgnoresWhatItDoesNotKnow)
{
    struct Case
    {
        const char* what;
        juce::String text;
        Genre genre;
        std::vector<Block> blocks;
        std::vector<Length> lengths;
    };

    // Blocks read without both height attributes take the type default (Verse 3 and 3, Chorus 7
    // and 7). A lone HeightL=6 is ignored. Heights clamp to 0..7 (9 gives 7, -1 gives 0, and
    // 4294967299 gives 7 rather than wrapping), leading digits are taken ("12abc" gives 7), and "
    // 4" gives 4 while "x" gives 0.
    const Block verse { T::Verse, { 3, 3 } };
    const Block chorus { T::Chorus, { 7, 7 } };

    // Lengths must be one of the allowed bar counts. The values 5, 0, -4 and 4294967312, which
    // would wrap to 16, all leave 8. " 32 bars" is read as 32, and an element without Length keeps
    // 8. Unknown tags and lower-case type tags under Types are ignored.
    const Case cases[] = {
        { "a type of 16 bars", document ("<Block Type=\"B\"/>", "<B Length=\"16\"/>"),
          Genre::PopRockDisco, { chorus }, lengthsWith (T::Chorus, Length::Sixteen) },
        { "bars that are no length", document ("<Block Type=\"B\"/>", "<B Length=\"5\"/><C Length=\"0\"/><R Length=\"-4\"/>"),
          Genre::PopRockDisco, { chorus }, eightLengths() },
        { "bars that would wrap into 16", document ("<Block Type=\"B\"/>", "<B Length=\"4294967312\"/>"),
          Genre::PopRockDisco, { chorus }, eightLengths() },
        { "leading digits of a length", document ("<Block Type=\"B\"/>", "<O Length=\" 32 bars\"/><A/>"),
          Genre::PopRockDisco, { chorus }, lengthsWith (T::Outro, Length::Thirtytwo) },
        { "unknown and lower-case type tags", document ("<Block Type=\"B\"/>", "<X Length=\"16\"/><b Length=\"16\"/>"),
          Genre::PopRockDisco, { chorus }, eightLengths() },
        { "one height only", document ("<Block Type=\"A\" HeightL=\"6\"/>"),
          Genre::PopRockDisco, { verse }, eightLengths() },
        { "heights beyond the key's range", document ("<Block Type=\"A\" HeightL=\"9\" HeightR=\"-1\"/>"),
          Genre::PopRockDisco, { { T::Verse, { 7, 0 } } }, eightLengths() },
        { "heights with text and huge numbers", document ("<Block Type=\"A\" HeightL=\"12abc\" HeightR=\"4294967299\"/>"
                                                          "<Block Type=\"A\" HeightL=\"x\" HeightR=\" 4\"/>"),
          Genre::PopRockDisco, { { T::Verse, { 7, 7 } }, { T::Verse, { 0, 4 } } }, eightLengths() },
        { "unknown type codes are dropped", document ("<Block Type=\"a\"/><Block Type=\"AB\"/><Block/><Block Type=\"\xc5\x81\"/>"
                                                      "<Block Type=\"A\"/><Other Type=\"B\"/>"),
          Genre::PopRockDisco, { verse }, eightLengths() },
        { "tags in any case", "<Arrangement Genre=\"Jazz/Blues\"><BLOCKS><block Type=\"B\"/></BLOCKS>"
                              "<types><B Length=\"2\"/></types></Arrangement>",
          Genre::JazzBlues, { chorus }, lengthsWith (T::Chorus, Length::Two) },
        { "the genre written with &amp;", document ("<Block Type=\"A\"/>", {}, "R&amp;B/Hip-Hop"),
          Genre::RBHipHop, { verse }, eightLengths() },
        { "user-defined names", document ("<Block Type=\"A\"/>", {}, "UserDefined"),
          Genre::UserDefined, { verse }, eightLengths() },
        { "exactly 32 blocks", document (blockElements ("A", 32)),
          Genre::PopRockDisco, std::vector<Block> (32, verse), eightLengths() },
    };

    // Block codes other than the eight upper-case letters are dropped while valid blocks stay.
    // Element names are matched in any case. The genre may be written with &amp; or as
    // UserDefined.
    for (const auto& c : cases)
    {
        auto target = modifiedTarget();
        ASSERT_TRUE (ArrangementXml::read (c.text, target)) << c.what;
        EXPECT_EQ (target.genre, c.genre) << c.what;
        EXPECT_EQ (target.blocks, c.blocks) << c.what;
        EXPECT_EQ (target.lengths, c.lengths) << c.what;
        expectConforming (target);
    }
}

TEST (ArrangementXml, NameAndUserTextAreTakenOverWithoutKeySeparators)
{
    auto target = modifiedTarget();
    // The '$' is removed from the name because it separates key fields. A missing UserName gives
    // an empty user text, and read leaves a valid key in target.encrypted.
    ASSERT_TRUE (ArrangementXml::read ("<Arrangement Genre=\"Ambient\" Name=\"Cash$Flow\"><Blocks><Block Type=\"S\"/>"
                                       "</Blocks></Arrangement>", target));
    EXPECT_EQ (target.name, "CashFlow");
    EXPECT_EQ (target.userName, "");
    EXPECT_FALSE (target.encrypted->invalid);
}

TEST (ArrangementXml, TheSongReadIsTheSongItsKeyGivesBack)
{
    // A key writes a space of the name as "_" and reads every "_" as a space,
    // and holds the user text as a number in letters, digits and spaces.
    struct Case
    {
        const char* what;
        juce::String name, userName, expectedName, expectedUserName;
    };

    // fromUTF8 makes the non-ASCII literals below proper strings rather than bytes.
    const auto utf8 = [] (const char* text) { return juce::String::fromUTF8 (text); };

    // Each expected value is what the key can hold. "&amp;" becomes '&' and is dropped along with
    // '!', leaving two spaces. Non-ASCII is kept in the name but dropped from the user text.
    // Leading zeros vanish because the user text is stored as a number, so "000" becomes "0".
    const Case cases[] = {
        { "underscores in the name", "My_Song_", "", "My Song ", "" },
        { "characters outside the user text's alphabet", "Song", "Bob &amp; Alice!", "Song", "Bob  Alice" },
        { "other scripts", utf8 ("Caf\xc3\xa9 \xe2\x98\x95"), utf8 ("Zo\xc3\xab"), utf8 ("Caf\xc3\xa9 \xe2\x98\x95"), "Zo" },
        { "leading zeros of the user text", "Song", "007 Agent", "Song", "7 Agent" },
        { "a user text of zeros", "Song", "000", "Song", "0" },
    };

    for (const auto& c : cases)
    {
        const auto text = "<Arrangement Genre=\"Ambient\" Name=\"" + c.name + "\" UserName=\"" + c.userName
                        + "\"><Blocks><Block Type=\"A\"/><Block Type=\"B\"/></Blocks></Arrangement>";

        auto target = modifiedTarget();
        ASSERT_TRUE (ArrangementXml::read (text, target)) << c.what;
        EXPECT_EQ (target.name, c.expectedName) << c.what;
        EXPECT_EQ (target.userName, c.expectedUserName) << c.what;

        auto decoded = Arrangements::getEmptyArrangement (Genre::PopRockDisco);
        // Decoding the key stored on the target gives exactly the song that was read, and
        // toKeyFieldText gives that same key string.
        ASSERT_EQ (decoded.decrypt (*target.encrypted), 0) << c.what;
        expectSameSong (decoded, target);
        EXPECT_EQ (ArrangementXml::toKeyFieldText (text), target.encrypted->key) << c.what;
    }
}

TEST (ArrangementXml, RefusedTextLeavesTheTargetAsItWasAndPassesThrough)
{
    // The framework's expansion of a DOCTYPE entity re-enters itself on this one until the stack runs out.
    const juce::String selfReferencing =
        "<!DOCTYPE Arrangement [<!ENTITY a \"&ba;\">]><Arrangement Genre=\"Ambient\" Name=\"&a;\">"
        "<Blocks><Block Type=\"A\"/></Blocks></Arrangement>";

    struct Case
    {
        const char* what;
        juce::String text;
    };

    // Every case here must be refused. This includes a share key, text before the root, a genre in
    // the wrong case or with other separators, no Blocks element, 33 blocks, a 3000-character
    // name, and a document of 200000 blocks.
    const Case cases[] = {
        { "empty", "" },
        { "white space", " \r\n\t " },
        { "a share key", "My_Song$Velarin$pMgeltugnf85$" },
        { "broken XML", "<Arrangement Genre=\"Ambient\"><Blocks><Block Type=\"A\"" },
        { "lower-case root", "<arrangement Genre=\"Ambient\"><Blocks><Block Type=\"A\"/></Blocks></arrangement>" },
        { "prefixed root", "<x:Arrangement Genre=\"Ambient\"><Blocks><Block Type=\"A\"/></Blocks></x:Arrangement>" },
        { "text before the root", "Here you go: " + document ("<Block Type=\"A\"/>") },
        { "unknown genre", document ("<Block Type=\"A\"/>", {}, "Pop.Rock.Disco") },
        { "lower-case genre", document ("<Block Type=\"A\"/>", {}, "pop/rock/disco") },
        { "no genre", "<Arrangement Name=\"X\"><Blocks><Block Type=\"A\"/></Blocks></Arrangement>" },
        { "no blocks element", "<Arrangement Genre=\"Ambient\"><Types><A Length=\"4\"/></Types></Arrangement>" },
        { "the earlier layout's type names", document ("<Block Type=\"Intro\"/><Block Type=\"Verse\"/><Block Type=\"Outro.Fade_Out\"/>",
                                                       "<Verse Length=\"8\"/>", "Pop/Rock/Disco") },
        { "33 blocks", document (blockElements ("B", 33)) },
        { "a name too long for a key", "<Arrangement Genre=\"Ambient\" Name=\"" + juce::String::repeatedString ("x", 3000)
                                       + "\"><Blocks><Block Type=\"A\"/></Blocks></Arrangement>" },
        { "a self-referencing entity", selfReferencing },
        { "an instruction and text inside the root", "<Arrangement Genre=\"Ambient\"><?x?>y<Blocks><Block Type=\"A\"/></Blocks></Arrangement>" },
        { "a huge document", document (blockElements ("C", 200000)) },
    };

    for (const auto& c : cases)
    {
        auto target = modifiedTarget();
        // A snapshot is taken before reading so that any partial write to the target on refusal is
        // detected.
        const ArrangementSnapshot before (target);

        EXPECT_FALSE (ArrangementXml::read (c.text, target)) << c.what;
        EXPECT_TRUE (ArrangementSnapshot (target) == before) << c.what;
        // Refused text passes through toKeyFieldText only trimmed; for example, a share key pasted
        // with surrounding spaces reaches the key field as the key itself.
        EXPECT_EQ (ArrangementXml::toKeyFieldText (c.text), c.text.trim()) << c.what;
    }
}

TEST (ArrangementXml, DeepNestingIsRefusedBeforeItCanExhaustASmallStack)
{
    // The framework's parser recurses once per level: 20,000 levels fit in the
    // length allowed but not in the stack of a thread with 256 kB.
    struct Reader : juce::Thread
    {
        // juce::Thread takes the stack size in bytes here: 256 * 1024.
        Reader() : juce::Thread ("XML reader", 256 * 1024) {}

        void run() override
        {
            auto target = Arrangements::getEmptyArrangement (Genre::Ambient);
            // 20000 unclosed <a> elements under the root.
            accepted = ArrangementXml::read ("<Arrangement Genre=\"Ambient\">" + juce::String::repeatedString ("<a>", 20000), target);
        }

        // accepted starts true, so the check passes only if read actually ran and returned false.
        std::atomic<bool> accepted { true };
    };

    Reader reader;
    ASSERT_TRUE (reader.startThread());
    // Waits at most 10000 ms; a read that hangs fails this assertion.
    ASSERT_TRUE (reader.waitForThreadToExit (10000));
    EXPECT_FALSE (reader.accepted);
}

TEST (ArrangementXml, DamagedDocumentsAreRefusedOrRepairedNeverHalfRead)
{
    Arrangement song ("Damage", Genre::EDMHouseElectronic, { T::Intro, T::Verse, T::Chorus, T::Outro },
                      lengthsWith (T::Chorus, Length::Sixteen));
    const auto original = ArrangementXml::write (song, 128.0, {});
    // A fixed seed makes every round's edits the same on each run, so a failing text can be
    // reproduced.
    juce::Random random (20240611);

    for (int round = 0; round < 3000; ++round)
    {
        auto text = original;

        // Each round makes 1 to 4 edits.
        for (int edits = 1 + random.nextInt (4); --edits >= 0;)
        {
            const auto at = random.nextInt (text.length());
            const juce::String pieces[] = { "<", ">", "\"", "/", "9", "-", "&", "<Block Type=\"A\"/>", "" };
            const auto piece = pieces[random.nextInt (9)];
            // Each edit inserts one piece at a random position and deletes 0 to 2 characters after
            // it; the empty piece makes the edit a pure deletion.
            text = text.substring (0, at) + piece + text.substring (at + random.nextInt (3));
        }

        auto target = modifiedTarget();
        const ArrangementSnapshot before (target);

        // No outcome in between is allowed: either the accepted result conforms, or the target is
        // exactly as it was.
        if (ArrangementXml::read (text, target))
            expectConforming (target);
        else
            EXPECT_TRUE (ArrangementSnapshot (target) == before) << text;
    }
}

TEST (ArrangementXml, BlocksAndLengthsChangeOnlyUnderTheTargetsLock)
{
    auto target = modifiedTarget();
    const auto text = document ("<Block Type=\"S\"/>");
    std::atomic<bool> finished { false };

    target.lock.enter(); // the audio thread is copying the blocks
    // read runs on another thread while this thread holds the target's lock.
    std::thread reader ([&] { EXPECT_TRUE (ArrangementXml::read (text, target)); finished = true; });

    // 50 ms gives the reader time to reach the point where it must wait for the lock.
    std::this_thread::sleep_for (std::chrono::milliseconds (50));
    EXPECT_FALSE (finished);
    // 13 is the block count of the Ambient default; the blocks are still untouched while the lock
    // is held.
    EXPECT_EQ (target.blocks.size(), 13u);

    target.lock.exit();
    reader.join();

    // Once the lock is released, the read completes with the single Air block ("S") at its default
    // height of 2 and 2.
    EXPECT_EQ (target.blocks, (std::vector<Block> { { T::Air, { 2, 2 } } }));
}

TEST (ArrangementXml, ThePromptsExamplesAreIncludedArrangementsTheReaderAccepts)
{
    const juce::String prompt (ArrangementXml::XML_Prompt);
    const auto& included = Arrangements::getIncludedArrangements();

    // The prompt ends with a placeholder for the genre, and the description is appended after it.
    EXPECT_TRUE (prompt.endsWith ("of genre \"REPLACE_WITH_GENRE\" that is with this description: "));
    EXPECT_TRUE (prompt.contains ("<?xml version=\"1.0\""));

    for (const char* name : { "Big Hit", "That Summer Feeling" })
    {
        // Each example is located by its exact root start tag, including the Name attribute.
        const auto start = prompt.indexOf (juce::String ("<Arrangement Version=\"126\" Genre=\"RnB/Hip-Hop\" Name=\"") + name + "\"");
        ASSERT_GE (start, 0) << name;
        // end points just past the closing tag, so the substring is one whole document.
        const auto end = prompt.indexOf (start, "</Arrangement>") + juce::String ("</Arrangement>").length();

        auto target = modifiedTarget();
        ASSERT_TRUE (ArrangementXml::read (prompt.substring (start, end), target)) << name;

        const auto song = std::find_if (included.begin(), included.end(), [name] (const Arrangement& a) { return a.name == name; });
        ASSERT_NE (song, included.end());
        expectSameSong (target, *song);
    }

    // The restrictions name every length and genre the reader accepts.
    EXPECT_TRUE (prompt.contains ("1, 2, 3, 4, 6, 8, 10, 12, 16, 24 or 32"));
    // The genres are listed in the form the Genre attribute uses.
    EXPECT_TRUE (prompt.contains ("'Pop/Rock/Disco' 'EDM/House/Electronic' 'RnB/Hip-Hop' 'Jazz/Blues' 'Ambient'"));
}
