// SPDX-License-Identifier: GPL-3.0-or-later
#include "services/Fuzzy.h"
#include "model/Arrangement.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace
{
// Ranks names the way the browser does: one token, both sides upper-cased.
std::vector<juce::String> rank (const juce::String& query, std::vector<juce::String> names)
{
    // Scores are case-sensitive, so the query is upper-cased here and each name inside the
    // comparator.
    const auto upperQuery = query.toUpperCase();
    Fuzzy::Token token (upperQuery);

    // Sorts by descending similarity. stable_sort keeps the list's own order among equal scores,
    // so ties go to the name that comes earlier in the included arrangements.
    std::stable_sort (names.begin(), names.end(), [&token] (const juce::String& a, const juce::String& b)
                      { return token.getSimilarity (a.toUpperCase()) > token.getSimilarity (b.toUpperCase()); });
    return names;
}

std::vector<juce::String> includedNames()
{
    std::vector<juce::String> names;

    for (const auto& song : Arrangements::getIncludedArrangements())
        names.push_back (song.name);

    return names;
}
} // namespace

TEST (Fuzzy, NgramsAreSortedByTextWithTheirCharacterPositions)
{
    // "ABCAB" gives AB@0, BC@1, CA@2 and AB@3. They are sorted by text, and the two ABs stay in
    // position order.
    const auto pieces = Fuzzy::getNgrams ("ABCAB", 2);

    ASSERT_EQ (pieces.size(), 4u);
    const std::pair<const char*, int> expected[] = { { "AB", 0 }, { "AB", 3 }, { "BC", 1 }, { "CA", 2 } };

    for (size_t i = 0; i < pieces.size(); ++i)
    {
        EXPECT_EQ (pieces[i].text, expected[i].first) << i;
        EXPECT_EQ (pieces[i].position, expected[i].second) << i;
    }

    // A text shorter than n has no pieces; a text of L characters has L − n + 1 of them, so "ABCD"
    // with n = 3 gives 2.
    EXPECT_TRUE (Fuzzy::getNgrams ("A", 2).empty());
    EXPECT_TRUE (Fuzzy::getNgrams ("", 2).empty());
    EXPECT_EQ (Fuzzy::getNgrams ("ABCD", 3).size(), 2u);
    EXPECT_EQ (Fuzzy::getNgrams ("AB", 2).size(), 1u);
}

TEST (Fuzzy, NgramPositionsCountCharactersNotBytes)
{
    // Both accented letters take two bytes each in UTF-8. Positions 0 and 1 are therefore
    // character indices; byte offsets would have been 0 and 2.
    const auto pieces = Fuzzy::getNgrams (juce::String (juce::CharPointer_UTF8 ("\xc3\x84\xc3\x96Z")), 2);

    ASSERT_EQ (pieces.size(), 2u);
    EXPECT_EQ (pieces[0].text, juce::String (juce::CharPointer_UTF8 ("\xc3\x84\xc3\x96")));
    EXPECT_EQ (pieces[0].position, 0);
    EXPECT_EQ (pieces[1].text, juce::String (juce::CharPointer_UTF8 ("\xc3\x96Z")));
    EXPECT_EQ (pieces[1].position, 1);
}

TEST (Fuzzy, ScoresFollowTheFormulaExactly)
{
    struct Case
    {
        const char* query;
        const char* candidate;
        double score;
    };

    // The score is matched − 0.01·(1 + sum of the matched candidate positions) − 0.00001·(merge
    // steps + leftovers). For AB/ABC: AB matches at 0, giving positions 1 and one step, and the
    // leftover BC adds one more, so 1 − 0.01 − 0.00002. The one-character rows fit one over one
    // plus the index of the first occurrence, so A in BANANA at index 1 gives 0.5.
    const Case cases[] = {
        { "AB", "ABC", 1 - 0.01 - 0.00002 },                 // one shared piece at the start
        { "BC", "ABC", 1 - 0.02 - 0.00002 },                 // the same piece one place later
        { "SONG", "POP SONG", 3 - 0.16 - 0.00007 },          // positions 4, 5, 6; seven pieces in all
        { "XY", "ABC", -0.01 - 0.00003 },                    // nothing shared
        { "XYZ", "A", -0.01 - 0.00002 },                     // a one-character name has no pieces
        { "ABAB", "AB", 1 - 0.01 - 0.00003 },                // AB twice in the query, once in the name
        { "AB", "XABAB", 1 - 0.02 - 0.00004 },               // the earliest AB of the name is matched
        { "ab", "ABC", -0.01 - 0.00003 },                    // case-sensitive: callers upper-case
        { "A", "BANANA", 0.5 },
        { "A", "ABC", 1.0 },
        { "A", "XYZ", 0.0 },
        { "A", "", 0.0 },
    };

    for (const auto& c : cases)
    {
        const juce::String query (c.query);
        Fuzzy::Token token (query);
        EXPECT_NEAR (token.getSimilarity (c.candidate), c.score, 1e-12) << c.query << " / " << c.candidate;
    }

    const juce::String song ("SONG");
    // The same scores written as decimal literals, checked to within a few units in the last
    // place.
    EXPECT_DOUBLE_EQ (Fuzzy::Token (song).getSimilarity ("POP SONG"), 2.83993);
    const juce::String ab ("AB");
    EXPECT_DOUBLE_EQ (Fuzzy::Token (ab).getSimilarity ("ABC"), 0.98998);
    const juce::String bc ("BC");
    EXPECT_DOUBLE_EQ (Fuzzy::Token (bc).getSimilarity ("ABC"), 0.97998);
    const juce::String xy ("XY");
    EXPECT_DOUBLE_EQ (Fuzzy::Token (xy).getSimilarity ("ABC"), -0.01003);
}

TEST (Fuzzy, ASingleCharacterQueryMatchesWholeCharacters)
{
    const juce::String query (juce::CharPointer_UTF8 ("\xc3\x96"));
    Fuzzy::Token token (query);

    EXPECT_DOUBLE_EQ (token.getSimilarity (juce::String (juce::CharPointer_UTF8 ("A\xc3\x96"))), 0.5);
    // A name that holds only a cut-off UTF-8 sequence does not match the whole character, so the
    // score is 0.
    EXPECT_DOUBLE_EQ (token.getSimilarity ("A\xc3"), 0.0);
}

TEST (Fuzzy, TheCacheIsKeyedByCandidateText)
{
    const juce::String query ("HIT");
    Fuzzy::Token token (query);

    // The first call scores the candidate and stores the result under the candidate's text.
    const auto first = token.getSimilarity ("BIG HIT");
    ASSERT_EQ (token.cache.size(), 1u);
    EXPECT_EQ (token.cache.at ("BIG HIT"), first);

    // A second call must answer from the cache, not score again.
    token.cache["BIG HIT"] = 42.0;
    // The candidate is built by concatenation, so it is a different String with the same text.
    // Getting the planted 42 back shows the lookup goes by text and does not score again.
    EXPECT_EQ (token.getSimilarity (juce::String ("BIG ") + "HIT"), 42.0);
    EXPECT_EQ (token.cache.size(), 1u);
}

TEST (Fuzzy, TheBrowserFindsTheExpectedNameFirst)
{
    // Uses the real included arrangements, so the expected winners below depend on that list.
    const auto names = includedNames();

    struct Case
    {
        const char* query;
        const char* first;
    };

    const Case cases[] = {
        { "summer", "That Summer Feeling" },
        { "SUMMER", "That Summer Feeling" },
        { "lean on me", "Lean On Me" },       // shares as much as "Lean On Me Friend", with fewer pieces
        { "big hit", "Big Hit" },
        { "big hit ext", "Big Hit Extended" },
        { "tke five", "Take Five" },          // a typo still finds it
        { "n", "New Worlds" },                // one character: the earliest occurrence wins
        { "pool", "Cool Pool" },
    };

    for (const auto& c : cases)
        EXPECT_EQ (rank (c.query, names).front(), juce::String (c.first)) << c.query;
}

TEST (Fuzzy, LowerCaseQueriesRankLikeUpperCase)
{
    const auto names = includedNames();
    // rank upper-cases both sides, so the whole ordering, not only the first name, must be
    // identical.
    EXPECT_EQ (rank ("night", names), rank ("NIGHT", names));
}

TEST (Fuzzy, ScoresAreTheFormulaOverTheBigramsGetNgramsGives)
{
    // The reference: the formula written over getNgrams, piece by piece.
    const auto reference = [] (const juce::String& query, const juce::String& candidate)
    {
        // a holds the candidate's bigrams and b the query's, both sorted by text.
        const auto a = Fuzzy::getNgrams (candidate, 2), b = Fuzzy::getNgrams (query, 2);
        size_t i = 0, j = 0;
        int matched = 0, combined = 0, positions = 1;

        // A merge walk over the two sorted lists. Equal texts count a match, add the candidate's
        // position and advance both sides; otherwise only the smaller side advances. Every step
        // adds one to combined, and after the loop the pieces left on either side are added too.
        while (i < a.size() && j < b.size())
        {
            const auto order = a[i].text.compare (b[j].text);
            matched += order == 0 ? 1 : 0;
            positions += order == 0 ? a[i].position : 0;
            i += order <= 0 ? 1 : 0;
            j += order >= 0 ? 1 : 0;
            ++combined;
        }

        combined += static_cast<int> ((a.size() - i) + (b.size() - j));
        return matched - 0.01 * positions - 0.00001 * combined;
    };

    // Names from a small alphabet, so that pieces repeat; accents and symbols
    // beyond ASCII order by their character codes like the rest.
    const juce::String alphabet (juce::CharPointer_UTF8 ("AB C\xc3\x84\xe2\x82\xac" "1"));
    // A fixed seed makes any failing query and candidate reproducible.
    juce::Random random (11);

    const auto randomText = [&] (int maxLength)
    {
        juce::String text;

        // Each text is between zero and maxLength characters long.
        for (int n = random.nextInt (maxLength + 1); --n >= 0;)
            text += alphabet[random.nextInt (alphabet.length())];

        return text;
    };

    for (int round = 0; round < 300; ++round)
    {
        const auto query = randomText (6);

        // Queries under two characters are skipped because they follow the single-character rule,
        // not the bigram formula.
        if (query.length() < 2)
            continue;

        Fuzzy::Token token (query);

        for (int n = 0; n < 10; ++n)
        {
            const auto candidate = randomText (14);
            EXPECT_DOUBLE_EQ (token.getSimilarity (candidate), reference (query, candidate)) << query << " / " << candidate;
        }
    }
}
