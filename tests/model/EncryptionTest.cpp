// SPDX-License-Identifier: GPL-3.0-or-later
#include "model/Encryption.h"

#include <gtest/gtest.h>

using namespace Encryption;

namespace
{
// The conversion exactly as the key format defines it, one digit at a time.
juce::String referenceConversion (const juce::String& text, const juce::String& fromSet, const juce::String& toSet)
{
    // Empty input gives empty output, before any number is formed.
    if (text.isEmpty())
        return {};

    BigInt n = 0;

    for (auto p = text.getCharPointer(); ! p.isEmpty(); ++p)
        n = n * fromSet.length() + fromSet.indexOfChar (*p);

    // A negative total gives empty text; "-" alone is -1, and "0-5" becomes -1*10+5 = -5.
    if (n < 0)
        return {};

    // A zero total is written as the first digit of the target set, so leading zeros collapse to
    // one.
    if (n == 0)
        return juce::String::charToString (toSet[0]);

    juce::String result;

    while (n != 0)
    {
        // Digits come out least significant first and are prepended; 255 to base 62 gives 7, then
        // 4, so "47".
        result = juce::String::charToString (toSet[static_cast<int> (n % toSet.length())]) + result;
        n /= toSet.length();
    }

    return result;
}

juce::String randomText (juce::Random& random, const juce::String& alphabet, int length)
{
    juce::String text;

    for (int i = 0; i < length; ++i)
        text += juce::String::charToString (alphabet[random.nextInt (alphabet.length())]);

    return text;
}
} // namespace

TEST (Encryption, AlphabetsHaveTheirDigitOrder)
{
    EXPECT_EQ (BASE_10, "0123456789");
    EXPECT_EQ (BASE_11, "0123456789$");
    EXPECT_EQ (BASE_62.length(), 62);
    EXPECT_EQ (BASE_62.substring (10, 12), "ab");
    EXPECT_EQ (BASE_62.substring (36, 38), "AB");
    EXPECT_EQ (BASE_TEXT, BASE_62 + " ");
}

TEST (Encryption, FromSetToSetCases)
{
    struct Case { const char* text; const juce::String& from; const juce::String& to; const char* expected; };

    // "Bob" in BASE_TEXT is B=37, o=24, b=11, and 37*63*63 + 24*63 + 11 = 148376.
    const Case cases[] = {
        { "0", BASE_10, BASE_TEXT, "0" },
        { "", BASE_TEXT, BASE_10, "" },
        { "255", BASE_10, BASE_62, "47" },
        { "00ab", BASE_62, BASE_10, "631" },   // leading zero digits are lost
        { "ab", BASE_62, BASE_10, "631" },
        { "-", BASE_10, BASE_62, "" },         // one foreign character: negative
        { "0-5", BASE_10, BASE_10, "" },       // still zero when the foreign one comes
        { "5-", BASE_10, BASE_10, "49" },      // foreign characters count as -1
        { "Bob", BASE_TEXT, BASE_10, "148376" },
        { "148376", BASE_10, BASE_TEXT, "Bob" },
    };

    for (const auto& c : cases)
        EXPECT_EQ (fromSetToSet (c.text, c.from, c.to), juce::String (c.expected)) << c.text;
}

TEST (Encryption, FromSetToSetMatchesTheDigitByDigitDefinition)
{
    juce::Random random (1234);
    const juce::String* sets[] = { &BASE_10, &BASE_11, &BASE_62, &BASE_TEXT };

    for (int round = 0; round < 400; ++round)
    {
        const auto& from = *sets[random.nextInt (4)];
        const auto& to = *sets[random.nextInt (4)];
        // The last 100 rounds use texts of up to 600 digits to reach numbers far beyond machine
        // integers.
        auto text = randomText (random, from, 1 + random.nextInt (round < 300 ? 40 : 600));

        // Every seventh round, one character is replaced by a foreign "-".
        if (round % 7 == 0)
            text = text.replaceSection (random.nextInt (text.length()), 1, "-");

        EXPECT_EQ (fromSetToSet (text, from, to), referenceConversion (text, from, to)) << text;
    }
}

TEST (Encryption, LongNumbersSurviveTheRoundTrip)
{
    juce::Random random (99);
    // The leading "1" keeps the first digit non-zero, because leading zero digits would not
    // survive the conversion.
    const auto text = "1" + randomText (random, BASE_11, 2000);
    EXPECT_EQ (fromSetToSet (fromSetToSet (text, BASE_11, BASE_62), BASE_62, BASE_11), text);
}

TEST (Encryption, DegenerateAlphabetsGiveEmptyText)
{
    // An empty source set, an empty target set and a one-symbol target set all give empty text.
    EXPECT_EQ (fromSetToSet ("123", "", BASE_10), "");
    EXPECT_EQ (fromSetToSet ("123", BASE_10, ""), "");
    EXPECT_EQ (fromSetToSet ("123", BASE_10, "x"), "");
}

TEST (Encryption, ParseNumberRefusesForeignCharacters)
{
    BigInt n;
    EXPECT_TRUE (parseNumber ("", BASE_10, n));
    EXPECT_EQ (n, 0);
    EXPECT_TRUE (parseNumber ("00042", BASE_10, n));
    EXPECT_EQ (n, 42);
    // A foreign character makes parsing fail, and n is left at 0.
    EXPECT_FALSE (parseNumber ("4a2", BASE_10, n));
    EXPECT_EQ (n, 0);
}

TEST (Encryption, SmallDecimalsSaturate)
{
    EXPECT_EQ (parseSmallDecimal ("126", 1000), 126);
    // Non-digits are skipped: "v1.2.6" reads as 126; an overlong number stops at the limit, and
    // empty text gives 0.
    EXPECT_EQ (parseSmallDecimal ("v1.2.6", 1000), 126);
    EXPECT_EQ (parseSmallDecimal ("99999999999999999999999", 1000), 1000);
    EXPECT_EQ (parseSmallDecimal ("", 1000), 0);
}

TEST (Validation, FormatNameForKeyReplacesSpaces)
{
    // Each space becomes one underscore, so a double space becomes a double underscore.
    EXPECT_EQ (Validation::formatNameForKey ("My Song  2"), "My_Song__2");
}

TEST (Validation, ValidateRawKeyCases)
{
    // "x$" plus the marker with its '$' is 10 characters and the closing '$' adds 1, so the
    // substring(11) payload makes a key of exactly maxKeyLength, which is accepted; the full
    // payload is 11 too long and is refused.
    const auto longPayload = juce::String::repeatedString ("a", maxKeyLength);

    struct Case { juce::String key; int expected; };

    // validateRawKey returns 0 for a valid key and 1 otherwise; it checks only the outward shape,
    // so extra fields before the marker pass.
    const Case cases[] = {
        { "My_Song$Velarin$pMgeltugnf85$", 0 },
        { "My_Song$Velarin$pMgeltugnf85$$$", 0 },
        { "My_Song$Velarin$pMgeltugnf85", 1 },      // no trailing separator
        { "My_Song$Velarin$pMge-ltugnf85$", 1 },    // foreign character in the payload
        { "My_Song$Velarin$pMge ltugnf85$", 1 },
        { "My_Song$Velorin$pMgeltugnf85$", 1 },     // no product marker
        { "", 1 },
        { "$", 1 },
        { "Name$Velarin$", 1 },                     // nothing after the marker
        { "Name$Velarin$$", 1 },
        { "x$y$Velarin$abc$", 0 },                  // outward shape only
        { "x$Velarin$" + longPayload.substring (11) + "$", 0 },
        { "x$Velarin$" + longPayload + "$", 1 },    // longer than any real key
    };

    for (const auto& c : cases)
        EXPECT_EQ (Validation::validateRawKey (c.key), c.expected) << c.key.substring (0, 60);
}
