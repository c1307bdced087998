// SPDX-License-Identifier: GPL-3.0-or-later
// Every key the program ever wrote must stay readable and every arrangement must
// keep its key: the table in data/share_key_table.txt holds what the codec made
// of a few thousand cases when it was written, and the codec must still make
// exactly that of each.
//
// To write the table anew (only for a deliberate change of the key format):
//     VELARIN_WRITE_SHARE_KEY_TABLE=path [VELARIN_SHARE_KEY_TABLE_SIZE=n] velarin_tests --gtest_filter=ShareKeyTable.*
// With VELARIN_SHARE_KEY_TABLE=path the test checks another table, such as a
// much larger one written by an older build.

#include "support/ShareKeyTable.h"

#include <gtest/gtest.h>

#include <set>

using namespace Encryption;
using ShareKeyTable::Row;

namespace
{
// Builds length characters, each drawn uniformly from alphabet. A length of 0 gives an empty
// string.
juce::String randomText (juce::Random& random, const juce::String& alphabet, int length)
{
    juce::String text;

    for (int i = 0; i < length; ++i)
        text += juce::String::charToString (alphabet[random.nextInt (alphabet.length())]);

    return text;
}

// Names mostly run to 0-39 characters. One in 40 holds a "$" followed by the marker text, and one
// in 60 runs to 2100 characters. These generators run only when the table is written; the check
// reads its inputs back from the stored rows.
juce::String randomName (juce::Random& random)
{
    // Static, so the alphabet is built once; it adds spaces, punctuation and multi-byte UTF-8
    // characters to BASE_62.
    static const juce::String alphabet = BASE_62 + "  __-.'" + juce::String::fromUTF8 ("\xc3\xa9\xe2\x98\x95\xe6\x97\xa5");

    if (random.nextInt (40) == 0)
        return "Velarin$" + randomText (random, alphabet, 3);   // a separator in the name

    if (random.nextInt (60) == 0)
        return randomText (random, alphabet, 2100);             // longer than any key

    return randomText (random, alphabet, random.nextInt (40));
}

// Out of 20 draws: 2 give empty text, 1 gives only zeros, 2 give leading zeros, 2 add characters
// outside BASE_TEXT, and 1 gives a leading minus. In case 8, one draw in 3 gives 1500-2999
// characters, and the rest fall through to the default.
juce::String randomUserText (juce::Random& random)
{
    switch (random.nextInt (20))
    {
        case 0: case 1: return {};
        case 2:         return juce::String::repeatedString ("0", 1 + random.nextInt (5));
        case 3: case 4: return "000" + randomText (random, BASE_TEXT, random.nextInt (30));
        case 5: case 6: return randomText (random, BASE_TEXT + "-,!_$" + juce::String::fromUTF8 ("\xc3\xa9"), random.nextInt (50));
        case 7:         return "-" + randomText (random, BASE_TEXT, random.nextInt (10));
        case 8:         // now and then too long for a key, and shortened to fit
            if (random.nextInt (3) == 0)
                return randomText (random, BASE_TEXT, 1500 + random.nextInt (1500));
            // Falls through on the other two thirds of case 8, so they get ordinary text.
            [[fallthrough]];
        default:        return randomText (random, BASE_TEXT, random.nextInt (60));
    }
}

Arrangement randomArrangement (juce::Random& random)
{
    std::vector<Block::Type> types;
    // One song in four gets maxBlocks, maxBlocks - 1 or maxBlocks - 2 blocks. Otherwise any count
    // from 0 to maxBlocks can come, so empty block lists reach the encoder too.
    const auto numBlocks = random.nextInt (4) == 0 ? Arrangement::maxBlocks - random.nextInt (3) : random.nextInt (Arrangement::maxBlocks + 1);

    for (int i = 0; i < numBlocks; ++i)
        types.push_back (static_cast<Block::Type> (random.nextInt (Block::numTypes)));

    std::vector<Length> lengths;
    // One song in 15 gets 0-11 lengths instead of one per block type, so wrong counts are encoded
    // as well.
    const auto numLengthValues = random.nextInt (15) == 0 ? random.nextInt (12) : Block::numTypes;

    for (int i = 0; i < numLengthValues; ++i)
        lengths.push_back (static_cast<Length> (random.nextInt (numLengths)));

    Arrangement song (randomName (random), static_cast<Genre> (random.nextInt (numGenres)), types, lengths);
    song.userName = randomUserText (random);

    // Half the songs get random heights of 0-7 in both parts; the rest keep the heights the
    // constructor gave.
    if (random.nextBool())
        for (auto& block : song.blocks)
            block.height = { random.nextInt (8), random.nextInt (8) };

    // Values no editor makes, but a key is still written for them.
    if (random.nextInt (30) == 0 && ! song.blocks.empty())
        song.blocks.back().height = { random.nextInt (12) - 2, random.nextInt (12) - 2 };

    // nextInt(14) - 1 gives -1 to 12 for the first length.
    if (random.nextInt (30) == 0 && ! song.lengths.empty())
        song.lengths.front() = static_cast<Length> (random.nextInt (14) - 1);

    // nextInt(14) - 2 gives -2 to 11 for the genre.
    if (random.nextInt (30) == 0)
        song.genre = static_cast<Genre> (random.nextInt (14) - 2);

    return song;
}

// Wraps a hand-made raw payload of base-11 fields in the outward form of a key: name,
// PRODUCT_MARKER, base-62 payload, each ending with "$".
juce::String keyFromRaw (const juce::String& name, const juce::String& raw)
{
    return name + "$" + PRODUCT_MARKER + "$" + fromSetToSet (raw, BASE_11, BASE_62) + "$";
}

// A valid key changed where it hurts: in its text, or in its fields.
juce::String mutated (juce::Random& random, const juce::String& key)
{
    static const juce::String oddCharacters = juce::String ("0aZ9$_- ") + juce::String::fromUTF8 ("\xc3\xa9");
    // jmax(1, …) keeps the bound of nextInt positive when the key is empty.
    const auto at = random.nextInt (juce::jmax (1, key.length()));
    const auto odd = juce::String::charToString (oddCharacters[random.nextInt (oddCharacters.length())]);

    // The payload is taken back to base 11 and split on "$", so the cases below can edit single
    // fields before the key is rebuilt.
    auto raw = fromSetToSet (Validation::keyPayload (key), BASE_62, BASE_11);
    auto fields = juce::StringArray::fromTokens (raw, "$", "");
    const auto field = random.nextInt (juce::jmax (1, fields.size()));
    // The name is everything before the first "$". Cases that edit the payload keep it.
    const auto name = key.upToFirstOccurrenceOf ("$", false, false);

    // Cases 0-5 damage the text of the key itself. Cases 6-8 damage the raw payload characters.
    // Cases 9-11 pad, empty or lengthen one field, and 12 gives the shape of a key without
    // heights. The default, case 13, replaces the last field with 0-199.
    switch (random.nextInt (14))
    {
        case 0:  return key.replaceSection (at, 1, odd);
        case 1:  return key.replaceSection (at, 1, {});
        case 2:  return key.replaceSection (at, 0, odd);
        case 3:  return key.substring (0, at);
        case 4:  return key + "$$";
        case 5:  return key.replaceSection (at, 0, "Velarin$");
        case 6:  raw = raw.replaceSection (random.nextInt (juce::jmax (1, raw.length())), 1, randomText (random, BASE_11, 1)); break;
        case 7:  raw = raw.replaceSection (random.nextInt (juce::jmax (1, raw.length())), 1, {}); break;
        case 8:  raw = raw.replaceSection (random.nextInt (juce::jmax (1, raw.length())), 0, "$"); break;
        case 9:  fields.set (field, "00" + fields[field]); raw = fields.joinIntoString ("$"); break;
        case 10: fields.set (field, {}); raw = fields.joinIntoString ("$"); break;
        case 11: fields.set (field, fields[field] + randomText (random, BASE_10, 1 + random.nextInt (80))); raw = fields.joinIntoString ("$"); break;
        case 12: // as written before heights were
            // Drops the fifth field and sets the last field to 100-119, matching the older layout
            // that ShareKeyTest builds by hand.
            fields.remove (4);
            fields.set (fields.size() - 1, juce::String (100 + random.nextInt (20)));
            raw = fields.joinIntoString ("$");
            break;
        default: fields.set (fields.size() - 1, juce::String (random.nextInt (200))); raw = fields.joinIntoString ("$"); break;
    }

    // Only the payload cases reach here; the text cases returned above.
    return keyFromRaw (name, raw);
}

juce::StringArray edgeCaseKeys()
{
    // The same lengths field as the first worked example in ShareKeyTest.
    const juce::String eights ("234535470");
    // "x$" plus the marker and its "$" make 10 characters. 10 + (maxKeyLength - 11) + the closing
    // "$" gives exactly maxKeyLength. The "xy$" and substring(1) variants below are one character
    // longer and one shorter.
    const auto longest = "x$Velarin$" + juce::String::repeatedString ("Zz9", 700).substring (0, maxKeyLength - 11) + "$";

    // Split-level cases come first. The keyFromRaw cases then repeat and extend the refusal cases
    // of ShareKeyTest: bad genres, block and length counts, zero digits, stray fields, very long
    // fields and unusual names.
    return {
        "", "$", "$$$", "Velarin", "Velarin$", "$Velarin$", "x$Velarin$$", "x$Velarin$0$", "x$Velarin$00000$",
        "My_Song$Velarin$pMgeltugnf85$", "My_Song$Velarin$pMgeltugnf85", "My_Song$Velarin$pMgeltugnf85$$$$",
        "My_Song$Velarin$00pMgeltugnf85$", "My_Song$Velarin$pMge-ltugnf85$", "My_Song$Velarin$pMge ltugnf85$",
        "My_Song$Velorin$pMgeltugnf85$", "Velarin$Velarin$pMgeltugnf85$", "My_SongVelarin$Velarin$pMgeltugnf85$",
        "x$yVelarin$pMgeltugnf85$", "a$Velarin$1$$2$234535470$80$126$", "a$Velarin$1$$2$234535470$126$",
        "a$Velarin$1$$2$234535470$80$126", "a$Velarin$b$c$d$e$Velarin$f$", "a$Velarin$01$007$02$0234535470$080$126$",
        "a$Velarin$1$ 7$2$234535470$80$126$", "a$Velarin$1$-7$2$234535470$80$126$", "a$Velarin$+1$$2$234535470$80$126$",
        "a$Velarin$1$$2$234535470$80$v1.2.6$", "a$Velarin$1$$2$234535470$80$$", "a$Other$1$$2$234535470$80$126$",
        longest, longest.replace ("x$", "xy$"), longest.substring (1), "x$Velarin$" + juce::String::repeatedString ("Z", 5000) + "$",
        keyFromRaw ("X", "6$$2$" + eights + "$80$126"), keyFromRaw ("X", "99999999999999999999$$2$" + eights + "$80$126"),
        keyFromRaw ("X", "1$$0$" + eights + "$80$126"), keyFromRaw ("X", "1$$$" + eights + "$80$126"),
        keyFromRaw ("X", "1$$9$" + eights + "$80$126"), keyFromRaw ("X", "1$$3862894297829076545240080225441$" + eights + "$80$126"),
        keyFromRaw ("X", "1$$2$0$80$126"), keyFromRaw ("X", "1$$2$19544622$80$126"), keyFromRaw ("X", "1$$2$2814425646$80$126"),
        keyFromRaw ("X", "1$$2$12$80$126"), keyFromRaw ("X", "1$$2$" + eights + "$81$126"), keyFromRaw ("X", "1$$2$" + eights + "$80$1$126"),
        keyFromRaw ("X", "1$$2$" + eights + "$0$126"), keyFromRaw ("X", "1$$2$" + eights + "$$126"), keyFromRaw ("X", "1$$2$" + eights + "$8$126"),
        keyFromRaw ("X", "1$$2$" + eights + "$808$126"), keyFromRaw ("X", "1$$2$" + eights + "$80$109"), keyFromRaw ("X", "1$$2$" + eights + "$80$110"),
        keyFromRaw ("X", "1$$2$" + eights + "$105"), keyFromRaw ("X", "1$$2$" + eights + "$110"), keyFromRaw ("X", "1$$2$" + eights + "$80"),
        keyFromRaw ("X", "1$$2$" + eights + "$80$"), keyFromRaw ("X", "1$148376$2$" + eights + "$80$126"), keyFromRaw ("X", "1$0$2$" + eights + "$80$126"),
        keyFromRaw ("X", "1$00148376$2$" + eights + "$80$126"), keyFromRaw ("X", "$$2$" + eights + "$80$126"), keyFromRaw ("X", "05$$2$" + eights + "$80$126"),
        keyFromRaw ("X", "005$$2$" + eights + "$80$126"), keyFromRaw ("X", "$$$$$$$"), keyFromRaw ("X", "1$$2$" + eights + "$80$126$"),
        keyFromRaw ("X", "1$" + juce::String::repeatedString ("9", 900) + "$2$" + eights + "$80$126"),
        keyFromRaw ("X", "1$$" + juce::String::repeatedString ("8", 40) + "$" + eights + "$" + juce::String::repeatedString ("8", 300) + "$126"),
        keyFromRaw ("X", "1$$2$" + eights + "$" + juce::String::repeatedString ("7", 1000) + "$126"),
        keyFromRaw ("X", "1$$2$" + eights + "$80$" + juce::String::repeatedString ("9", 40)),
        keyFromRaw (juce::String::fromUTF8 ("Caf\xc3\xa9_\xe2\x98\x95"), "1$$2$" + eights + "$80$126"),
        keyFromRaw ("Tab\there\nnew", "1$$2$" + eights + "$80$126"),
    };
}

// Reads every file directly in the fuzz corpus folder as UTF-8 text.
juce::StringArray corpusKeys()
{
    juce::StringArray keys;
    const auto corpus = juce::File (VELARIN_SOURCE_DIR).getChildFile ("tests/fuzz/corpus/share_key");

    for (const auto& file : corpus.findChildFiles (juce::File::findFiles, false))
    {
        juce::MemoryBlock bytes;
        file.loadFileAsData (bytes);
        keys.add (juce::String::fromUTF8 (static_cast<const char*> (bytes.getData()), static_cast<int> (bytes.getSize())));
    }

    // The sort makes the order independent of how the file system lists the folder, so the rows
    // come out the same on each machine.
    keys.sort (false);
    return keys;
}

// Encode inputs come first: every included arrangement, then numRandom random ones. Decode inputs
// follow: the keys those encodings produced, the edge cases, the corpus, then 2 * numRandom
// mutations of those keys. With the default size of 300 that gives 300 random encodes and 600
// mutations.
std::vector<juce::StringArray> tableInputs (int numRandom)
{
    std::vector<juce::StringArray> encodes, decodes;
    // A fixed seed makes a table rewritten at the same size hold the same random cases.
    juce::Random random (20250611);

    for (const auto& song : Arrangements::getIncludedArrangements())
        encodes.push_back (ShareKeyTable::encodeInput (song, Arrangement::ownUserName));

    for (int i = 0; i < numRandom; ++i)
    {
        const auto song = randomArrangement (random);
        // One song in five gets its own user text, and the rest use ownUserName.
        const auto userText = random.nextInt (5) == 0 ? randomUserText (random) : Arrangement::ownUserName;
        encodes.push_back (ShareKeyTable::encodeInput (song, userText));
    }

    juce::StringArray keys;

    for (const auto& input : encodes)
        keys.add (ShareKeyTable::outcomeOf (input)[0]);

    for (const auto& key : keys)
        decodes.push_back (ShareKeyTable::decodeInput (key));

    for (const auto& text : edgeCaseKeys())
        decodes.push_back (ShareKeyTable::decodeInput (text));

    for (const auto& text : corpusKeys())
        decodes.push_back (ShareKeyTable::decodeInput (text));

    // Each mutation starts from one of the keys produced above, so it begins as a valid key.
    for (int i = 0; i < 2 * numRandom; ++i)
        decodes.push_back (ShareKeyTable::decodeInput (mutated (random, keys[random.nextInt (keys.size())])));

    encodes.insert (encodes.end(), decodes.begin(), decodes.end());
    return encodes;
}

juce::File tableFile()
{
    // A path in VELARIN_SHARE_KEY_TABLE takes the place of the table kept with the tests.
    const auto other = juce::SystemStats::getEnvironmentVariable ("VELARIN_SHARE_KEY_TABLE", {});
    return other.isNotEmpty() ? juce::File (other)
                              : juce::File (VELARIN_SOURCE_DIR).getChildFile ("tests/model/data/share_key_table.txt");
}
} // namespace

TEST (ShareKeyTable, EveryCaseComesOutAsWhenTheTableWasWritten)
{
    const auto writeTo = juce::SystemStats::getEnvironmentVariable ("VELARIN_WRITE_SHARE_KEY_TABLE", {});

    // In write mode the table is rebuilt from the current codec. It writes down what the code does
    // now and checks nothing.
    if (writeTo.isNotEmpty())
    {
        // The environment value is read as an integer, and 300 is used when it is not set.
        const auto size = juce::SystemStats::getEnvironmentVariable ("VELARIN_SHARE_KEY_TABLE_SIZE", "300").getIntValue();
        juce::String text;

        for (const auto& input : tableInputs (size))
            text << ShareKeyTable::formatRow ({ input, ShareKeyTable::outcomeOf (input) }) << "\n";

        ASSERT_TRUE (juce::File (writeTo).replaceWithText (text, false, false, "\n"));
        // GTEST_SKIP returns from the test, so the table just written is never checked against
        // itself.
        GTEST_SKIP() << "wrote " << writeTo;
    }

    juce::StringArray lines;
    // The text is split on newlines, and empty strings are removed, such as the one after the
    // final newline.
    lines.addTokens (tableFile().loadFileAsString(), "\n", "");
    lines.removeEmptyStrings();
    // A missing or empty file would load as an empty string. It must fail here rather than pass
    // with no rows checked.
    ASSERT_FALSE (lines.isEmpty()) << tableFile().getFullPathName();

    std::set<juce::String> kinds;

    for (const auto& line : lines)
    {
        Row row;
        // A line that does not parse stops the test, since its stored outcome cannot be trusted.
        ASSERT_TRUE (ShareKeyTable::parseRow (line, row)) << line.substring (0, 200);

        const auto outcome = ShareKeyTable::outcomeOf (row.input);
        // Each part of the message is cut to 400 characters, since inputs and outcomes can run to
        // thousands.
        EXPECT_EQ (outcome, row.outcome) << "input: " << row.input.joinIntoString (" | ").substring (0, 400)
                                         << "\nnow:   " << outcome.joinIntoString (" | ").substring (0, 400)
                                         << "\nthen:  " << row.outcome.joinIntoString (" | ").substring (0, 400);

        // All encodings count as one kind, "E". Decodings are told apart by the ninth entry of
        // their outcome.
        kinds.insert (row.input[0] + (row.input[0] == "D" ? row.outcome[8] : juce::String()));
    }

    // A table cut short would pass without testing much: it must hold
    // encodings and decodings that succeed, find an empty list and are refused.
    EXPECT_EQ (kinds, (std::set<juce::String> { "E", "D0", "D1", "D2" }));
}
