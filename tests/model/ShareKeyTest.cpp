// SPDX-License-Identifier: GPL-3.0-or-later
#include "model/Arrangement.h"

#include "support/ArrangementChecks.h"

#include <gtest/gtest.h>

#include <string>

using namespace Encryption;
using T = Block::Type;

namespace
{
// One length per block type, all the same.
std::vector<Length> allLengths (Length length)
{
    return std::vector<Length> (Block::numTypes, length);
}

// Undoes the base-62 conversion so the test can read the raw "$"-separated fields: genre, user,
// blocks, lengths, heights and version.
juce::String payloadOf (const juce::String& key)
{
    return fromSetToSet (Validation::keyPayload (key), BASE_62, BASE_11);
}

// A key whose raw form is written out by hand.
juce::String keyFromRaw (const juce::String& name, const juce::String& raw)
{
    // Unlike the table test's helper, the marker is written out as literal text here.
    return name + "$Velarin$" + fromSetToSet (raw, BASE_11, BASE_62) + "$";
}

Arrangement demoArrangement()
{
    Arrangement demo ("Demo", Genre::PopRockDisco, { T::Intro, T::Verse, T::Chorus },
                      { Length::Eight, Length::Eight, Length::Sixteen, Length::Eight,
                        Length::Four, Length::Eight, Length::Eight, Length::Four });
    demo.userName = "Bob";
    return demo;
}

} // namespace

TEST (ShareKey, FirstWorkedExampleEncodes)
{
    const Arrangement song ("My Song", Genre::EDMHouseElectronic, { T::Chorus }, allLengths (Length::Eight));

    // With ownUserName the user field is left empty, which shows as the "$$" after the genre in
    // the payload below.
    const auto key = song.encryptRAW (Arrangement::ownUserName);
    EXPECT_EQ (key, "My_Song$Velarin$pMgeltugnf85$");
    EXPECT_EQ (payloadOf (key), "1$$2$234535470$80$126");
    // Encoding also stores the key in song.encrypted.
    EXPECT_EQ (song.encrypted->key, key);
}

TEST (ShareKey, FirstWorkedExampleDecodes)
{
    const EncryptedArrangement key ("My_Song$Velarin$pMgeltugnf85$");
    ASSERT_FALSE (key.invalid);
    // parts holds eight entries. The name has its "_" turned back into a space, the marker
    // follows, and then come the six payload fields.
    EXPECT_EQ (key.parts, juce::StringArray ({ "My Song", "Velarin", "1", "", "2", "234535470", "80", "126" }));

    auto song = Arrangements::getEmptyArrangement (Genre::Ambient);
    // Set beforehand so the test can see that a successful decrypt clears it.
    song.modified = true;
    // decrypt returns 0 on success.
    ASSERT_EQ (song.decrypt (key), 0);

    EXPECT_EQ (song.name, "My Song");
    EXPECT_EQ (song.genre, Genre::EDMHouseElectronic);
    EXPECT_EQ (song.userName, "");
    EXPECT_FALSE (song.modified);
    ASSERT_EQ (song.blocks.size(), 1u);
    EXPECT_EQ (song.blocks[0], (Block { T::Chorus, { 7, 7 } }));
    EXPECT_EQ (song.lengths, allLengths (Length::Eight));
    EXPECT_EQ (song.encrypted->key, key.key);
}

TEST (ShareKey, SecondWorkedExampleEncodes)
{
    const auto demo = demoArrangement();
    const auto key = demo.encryptRAW (Arrangement::ownUserName);

    EXPECT_EQ (key, "Demo$Velarin$aBRlM2DRY4VA5aSXRUo$");
    // The leading "0" of the genre does not survive the base conversion.
    EXPECT_EQ (payloadOf (key), "$148376$177$162830814$528159$126");
}

TEST (ShareKey, SecondWorkedExampleDecodes)
{
    // Starting from a different genre means every field checked below has to come from the key.
    auto demo = Arrangements::getDefaultArrangement (Genre::JazzBlues);
    ASSERT_EQ (demo.decrypt (EncryptedArrangement ("Demo$Velarin$aBRlM2DRY4VA5aSXRUo$")), 0);

    EXPECT_EQ (demo.name, "Demo");
    EXPECT_EQ (demo.genre, Genre::PopRockDisco);
    EXPECT_EQ (demo.userName, "Bob");
    EXPECT_EQ (demo.blocks, (std::vector<Block> { { T::Intro, { 2, 3 } }, { T::Verse, { 3, 3 } }, { T::Chorus, { 7, 7 } } }));
    EXPECT_EQ (demo.lengths, demoArrangement().lengths);
    // 24 bars is also what calculateLength reads from this key in the test below.
    EXPECT_EQ (demo.totalBars(), 24);
}

TEST (ShareKey, UserTextOverridesTheOwnName)
{
    const auto demo = demoArrangement();
    // "Alice" is given as user text, and it must replace the "Bob" stored in the arrangement.
    const auto key = demo.encryptRAW ("Alice");

    auto decoded = Arrangements::getEmptyArrangement (Genre::PopRockDisco);
    ASSERT_EQ (decoded.decrypt (EncryptedArrangement (key)), 0);
    EXPECT_EQ (decoded.userName, "Alice");
}

TEST (ShareKey, CalculateLengthSumsTheBlockRow)
{
    EncryptedArrangement key ("Demo$Velarin$aBRlM2DRY4VA5aSXRUo$");
    // length stays -1 until calculateLength works it out and caches it.
    EXPECT_EQ (key.length, -1);
    EXPECT_EQ (key.calculateLength(), 24);
    EXPECT_EQ (key.length, 24);
}

TEST (ShareKey, ValidityOfSplitKeys)
{
    struct Case { juce::String key; bool invalid; };

    const Case cases[] = {
        { "My_Song$Velarin$pMgeltugnf85$", false },
        { "My_Song$Velarin$pMgeltugnf85", true },
        { "My_Song$Velorin$Velarin$pMgeltugnf85$", true },   // four fields
        { "a$Velarin$b$c$d$e$Velarin$f$", false },           // eight fields straight from the text
        { "a$Other$b$c$d$e$Velarin$f$", true },              // marker field is not the marker
        { "Song$Velarin$0$", true },                         // payload decodes to one field
        { "", true },
    };

    // invalid is decided when the key is built, from the text alone, before any decrypt.
    for (const auto& c : cases)
        EXPECT_EQ (EncryptedArrangement (c.key).invalid, c.invalid) << c.key;
}

TEST (ShareKey, UnderscoresInTheNameComeBackAsSpaces)
{
    // Underscores and spaces in the name both come back as spaces, so the two cannot be told apart
    // after decoding.
    Arrangement song ("Big_Song Two", Genre::Ambient, { T::Verse }, allLengths (Length::Four));
    auto decoded = Arrangements::getEmptyArrangement (Genre::PopRockDisco);
    ASSERT_EQ (decoded.decrypt (*song.encrypt()), 0);
    EXPECT_EQ (decoded.name, "Big Song Two");
}

TEST (ShareKey, KeysBeforeVersion110LoadWithDefaultHeights)
{
    Arrangement song ("Old", Genre::RBHipHop, { T::Intro, T::PreChorus, T::Air }, allLengths (Length::Two));
    const auto modern = payloadOf (song.encryptRAW (""));
    // A current payload has six fields; the heights are the fifth.
    auto fields = juce::StringArray::fromTokens (modern, "$", "");
    ASSERT_EQ (fields.size(), 6);
    fields.remove (4);      // no heights field
    fields.set (4, "105");  // an older version

    const EncryptedArrangement old (keyFromRaw ("Old", fields.joinIntoString ("$")));
    ASSERT_FALSE (old.invalid);
    // getEncryptedHeights gives 0 for a key without a heights field.
    EXPECT_EQ (old.getEncryptedHeights(), 0);

    auto decoded = Arrangements::getEmptyArrangement (Genre::PopRockDisco);
    ASSERT_EQ (decoded.decrypt (old), 0);
    // The decoded blocks must equal those the constructor made, which carry its default heights.
    EXPECT_EQ (decoded.blocks, song.blocks);
    EXPECT_EQ (decoded.blocks[1].height, (Block::Height { 6, 7 }));
}

TEST (ShareKey, LargestArrangementRoundTripsWithItsHeights)
{
    juce::Random random (7);
    std::vector<T> types;

    for (int i = 0; i < Arrangement::maxBlocks; ++i)
        types.push_back (static_cast<T> (random.nextInt (Block::numTypes)));

    std::vector<Length> lengths;

    for (int i = 0; i < Block::numTypes; ++i)
        lengths.push_back (static_cast<Length> (random.nextInt (numLengths)));

    Arrangement song ("Thirty Two", Genre::JazzBlues, types, lengths);

    // Heights of 0-7 in both parts cover the full range that editors produce.
    for (auto& block : song.blocks)
        block.height = { random.nextInt (8), random.nextInt (8) };

    auto decoded = Arrangements::getEmptyArrangement (Genre::PopRockDisco);
    ASSERT_EQ (decoded.decrypt (*song.encrypt()), 0);
    EXPECT_EQ (decoded.blocks, song.blocks);
    EXPECT_EQ (decoded.lengths, song.lengths);
    // Encoding the decoded song again must give exactly the original key.
    EXPECT_EQ (decoded.encryptRAW (Arrangement::ownUserName), song.encrypted->key);
}

TEST (ShareKey, NonConformingKeysAreRefusedAndChangeNothing)
{
    const auto eights = "234535470";            // eight lengths, all Eight
    const auto sevenLengths = "19544622";       // seven lengths, all Eight
    const auto nineLengths = "2814425646";      // nine lengths, all Eight
    const auto thirtyThreeVerses = juce::String ("3862894297829076545240080225441"); // 33 blocks of type 0

    struct Case { const char* what; juce::String key; int expected; };

    // A return of 2 marks keys whose block or length list is empty, and 1 marks every other
    // refusal.
    const Case cases[] = {
        { "genre outside the six",   keyFromRaw ("X", "6$$2$" + juce::String (eights) + "$80$126"), 1 },
        { "huge genre",              keyFromRaw ("X", "99999999999999999999$$2$" + juce::String (eights) + "$80$126"), 1 },
        { "no blocks",               keyFromRaw ("X", "1$$0$" + juce::String (eights) + "$80$126"), 2 },
        { "empty blocks field",      keyFromRaw ("X", "1$$$" + juce::String (eights) + "$80$126"), 2 },
        { "block digit zero",        keyFromRaw ("X", "1$$9$" + juce::String (eights) + "$80$126"), 1 },
        { "more than 32 blocks",     keyFromRaw ("X", "1$$" + thirtyThreeVerses + "$" + juce::String (eights) + "$80$126"), 1 },
        { "no lengths",              keyFromRaw ("X", "1$$2$0$80$126"), 2 },
        { "seven lengths",           keyFromRaw ("X", "1$$2$" + juce::String (sevenLengths) + "$80$126"), 1 },
        { "nine lengths",            keyFromRaw ("X", "1$$2$" + juce::String (nineLengths) + "$80$126"), 1 },
        { "length digit zero",       keyFromRaw ("X", "1$$2$12$80$126"), 1 },
        { "height digit zero",       keyFromRaw ("X", "1$$2$" + juce::String (eights) + "$81$126"), 1 },
        { "letters in a number",     "a$Velarin$b$c$d$e$Velarin$f$", 1 },
        { "invalid key",             "not a key", 1 },
        { "too many fields",         keyFromRaw ("X", "1$$2$" + juce::String (eights) + "$80$1$126"), 1 },
    };

    for (const auto& c : cases)
    {
        auto song = demoArrangement();
        song.modified = true;
        // The snapshot is taken before decrypt, so any change a refused key makes shows up in the
        // comparison below.
        const ArrangementSnapshot before (song);

        EXPECT_EQ (song.decrypt (EncryptedArrangement (c.key)), c.expected) << c.what;
        EXPECT_TRUE (ArrangementSnapshot (song) == before) << c.what;
    }
}

TEST (ShareKey, ArbitraryTextNeverBreaksAnything)
{
    juce::Random random (2024);
    const auto alphabet = BASE_62 + "$_ -/\xc3\xa9";

    for (int round = 0; round < 3000; ++round)
    {
        juce::String text;
        // Every 100th round allows texts up to 2999 characters; the others stay under 80.
        const auto length = random.nextInt (round % 100 == 0 ? 3000 : 80);

        for (int i = 0; i < length; ++i)
            text += juce::String::charToString (alphabet[random.nextInt (alphabet.length())]);

        // Half the texts get the outward shape of a key so that they reach the decoder.
        if (round % 2 == 0)
            text = text.retainCharacters (BASE_62).substring (0, 8) + "$Velarin$" + text.retainCharacters (BASE_62) + "$";

        // The results are ignored here. These calls only have to get through arbitrary text.
        Validation::validateRawKey (text);
        EncryptedArrangement key (text);
        key.calculateLength();

        auto song = demoArrangement();
        const ArrangementSnapshot before (song);

        // A decode that succeeds must leave a conforming arrangement, and one that fails must
        // leave it untouched.
        if (song.decrypt (key) == 0)
            expectConforming (song);
        else
            EXPECT_TRUE (ArrangementSnapshot (song) == before);
    }
}

TEST (ShareKey, OverlongKeysAreNotKeys)
{
    auto song = demoArrangement();
    const auto key = "Name$Velarin$" + juce::String::repeatedString ("Z", 100000) + "$";

    // A return of 1 means the key is refused.
    EXPECT_EQ (Validation::validateRawKey (key), 1);
    EXPECT_TRUE (EncryptedArrangement (key).invalid);
    EXPECT_EQ (song.decrypt (EncryptedArrangement (key)), 1);
    // The name is unchanged, showing that the refused key altered nothing.
    EXPECT_EQ (song.name, "Demo");
}

TEST (ShareKey, AKeyIsMeasuredWholeWhateverBytesItHolds)
{
    // Bytes that are no UTF-8 (a four-byte lead before bytes that continue
    // nothing) end the text for the framework's byte count, not for its
    // character count, nor for the repair the fields are cut from: the key
    // must be measured and checked whole, or a key of any length passes.
    const auto valid = demoArrangement().encryptRAW (Arrangement::ownUserName);
    // The unchanged key must be valid first, so the refusal below comes only from what is
    // appended.
    ASSERT_FALSE (EncryptedArrangement (valid).invalid);

    // Appends four bytes that are not valid UTF-8, then 2100 "Z" characters and a closing "$".
    const auto bytes = valid.toStdString() + "\xf0\xff\xff\xff" + std::string (2100, 'Z') + "$";
    const auto key = juce::String::fromUTF8 (bytes.data(), static_cast<int> (bytes.size()));
    // Counted in characters, the text is longer than a key may be; the checks below must see that
    // length.
    ASSERT_GT (key.length(), Encryption::maxKeyLength);

    EXPECT_EQ (Validation::validateRawKey (key), 1);
    EXPECT_TRUE (EncryptedArrangement (key).invalid);
}
