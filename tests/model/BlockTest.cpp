// SPDX-License-Identifier: GPL-3.0-or-later
#include "model/Block.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

using T = Block::Type;

// These values are written into keys, projects and files: they must never move.
static_assert (static_cast<int> (Block::Type::Verse) == 0 && static_cast<int> (Block::Type::Air) == 7);
// Length runs from 0 to 10, eleven values, and Genre runs from 0 to 5, ending with UserDefined.
static_assert (static_cast<int> (Length::One) == 0 && static_cast<int> (Length::Thirtytwo) == 10);
static_assert (static_cast<int> (Genre::PopRockDisco) == 0 && static_cast<int> (Genre::UserDefined) == 5);

TEST (Block, LengthsCountTheExpectedBars)
{
    // Bar counts in Length order, so an index here is also the enum value.
    const int expected[] = { 1, 2, 3, 4, 6, 8, 10, 12, 16, 24, 32 };

    for (int i = 0; i < numLengths; ++i)
    {
        EXPECT_EQ (possible_lengths[i], expected[i]);

        Length length {};
        // lengthFromBars is the inverse of possible_lengths, giving the enum whose bar count
        // matches.
        ASSERT_TRUE (lengthFromBars (expected[i], length));
        EXPECT_EQ (static_cast<int> (length), i);
    }

    // possible_lengths can be indexed by a Length directly.
    EXPECT_EQ (possible_lengths[Length::Twentyfour], 24);

    // Counts between table entries, zero, negative values and counts above 32 are refused.
    for (auto bars : { 0, 5, 7, 9, 33, -1 })
    {
        Length length {};
        EXPECT_FALSE (lengthFromBars (bars, length)) << bars;
    }
}

TEST (Block, DefaultHeightsFollowTheType)
{
    struct Case { Block::Type type; int left, right; };

    const Case cases[] = {
        { Block::Type::Verse, 3, 3 },     { Block::Type::Chorus, 7, 7 },
        { Block::Type::Break, 5, 5 },     { Block::Type::Bridge, 4, 4 },
        { Block::Type::PreChorus, 6, 7 }, { Block::Type::Intro, 2, 3 },
        { Block::Type::Outro, 3, 2 },     { Block::Type::Air, 2, 2 },
        { static_cast<Block::Type> (42), 3, 3 },
    };

    for (const auto& c : cases)
    {
        EXPECT_EQ (Block::defaultHeight (c.type).left, c.left) << static_cast<int> (c.type);
        EXPECT_EQ (Block::defaultHeight (c.type).right, c.right) << static_cast<int> (c.type);
    }
}

TEST (Block, GenreNamesFollowTheGenre)
{
    EXPECT_STREQ (genreBlockNames[Genre::EDMHouseElectronic][Block::Type::Chorus], "Drop");
    EXPECT_STREQ (genreBlockNames[Genre::EDMHouseElectronic][Block::Type::Bridge], "Break");
    EXPECT_STREQ (genreBlockNames[Genre::JazzBlues][Block::Type::Chorus], "Impro/Solo");
    EXPECT_STREQ (genreBlockNames[Genre::PopRockDisco][Block::Type::Outro], "Outro/Fade Out");
    // The display name keeps '&', while code names strip it, as the next test checks.
    EXPECT_STREQ (genreNames[Genre::RBHipHop], "R&B/Hip-Hop");

    // UserDefined uses the same block names as Pop/Rock/Disco for every type.
    for (int type = 0; type < Block::numTypes; ++type)
        EXPECT_STREQ (genreBlockNames[Genre::UserDefined][type], genreBlockNames[Genre::PopRockDisco][type]);
}

TEST (Block, CodeNamesAreTheDisplayNamesWithoutPunctuation)
{
    for (int genre = 0; genre < numGenres; ++genre)
    {
        std::string stripped;

        // For example, "R&B/Hip-Hop" with '/', '&' and '-' removed must equal its code name
        // "RBHipHop".
        for (auto* c = genreNames[genre]; *c != 0; ++c)
            if (std::strchr ("/&-", *c) == nullptr)
                stripped += *c;

        EXPECT_EQ (stripped, genreCodeNames[genre]);
    }
}

TEST (Block, TypeCodesRoundTrip)
{
    // One code letter per type in enum order: Verse is 'A', Chorus 'B', and so on up to Air, 'S'.
    const char* codes = "ABCRPIOS";

    for (int type = 0; type < Block::numTypes; ++type)
    {
        EXPECT_EQ (Block::internalTypeNames[type][0], codes[type]);

        Block::Type decoded {};
        ASSERT_TRUE (typeFromCode (codes[type], decoded));
        EXPECT_EQ (static_cast<int> (decoded), type);
    }

    Block::Type decoded {};
    // Codes are upper-case only; both an unknown letter and a lower-case one are refused.
    EXPECT_FALSE (typeFromCode ('X', decoded));
    EXPECT_FALSE (typeFromCode ('a', decoded));
}

TEST (Block, BarsAddUpTheLengthsOfTheTypesBefore)
{
    // Each type its own length, so that a sum taken by position, by Length
    // value or past the index shows.
    const std::vector<Length> lengths { Length::Four, Length::Eight, Length::Two, Length::Six,
                                        Length::Three, Length::One, Length::Sixteen, Length::Twelve };
    const std::vector<Length> short3 { Length::Four, Length::Eight, Length::Two }; // Verse, Chorus, Break only
    // The row's types are Intro, Chorus, Verse, Chorus, Outro, Air; blocks need only a type for
    // bar counting.
    const std::vector<Block> row { { T::Intro }, { T::Chorus }, { T::Verse }, { T::Chorus }, { T::Outro }, { T::Air } };

    struct Case { const std::vector<Length>* lengths; int index; int bars; };

    // barsBefore sums the lengths of the blocks before index. A negative index gives 0, and any
    // index from 6 on gives the whole row: 1+8+4+8+16+12 = 49.
    const Case cases[] = {
        { &lengths, -5, 0 },
        { &lengths, 0, 0 },
        { &lengths, 1, 1 },                     // Intro
        { &lengths, 2, 1 + 8 },                 // + Chorus
        { &lengths, 3, 1 + 8 + 4 },             // + Verse
        { &lengths, 5, 1 + 8 + 4 + 8 + 16 },    // + Chorus + Outro
        { &lengths, 6, 1 + 8 + 4 + 8 + 16 + 12 },
        { &lengths, 7, 49 },                    // past the row: the whole row
        { &lengths, 1000, 49 },
        { &short3, 6, 0 + 8 + 4 + 8 + 0 + 0 },  // Intro, Outro and Air have no length
    };

    for (const auto& c : cases)
        EXPECT_EQ (barsBefore (row, *c.lengths, c.index), c.bars) << "index " << c.index << ", " << c.lengths->size() << " lengths";

    EXPECT_EQ (barsBefore ({}, lengths, 3), 0);

    struct TypeCase { const std::vector<Length>* lengths; T type; int bars; };

    // barsOfType reads the entry at the type's enum value, so Air, index 7, gives Twelve; an index
    // past the vector's end gives 0.
    const TypeCase types[] = {
        { &lengths, T::Verse, 4 },   { &lengths, T::Break, 2 },     { &lengths, T::Intro, 1 },
        { &lengths, T::Air, 12 },    { &short3, T::Break, 2 },       { &short3, T::Bridge, 0 },
        { &short3, T::Air, 0 },
    };

    for (const auto& c : types)
        EXPECT_EQ (barsOfType (*c.lengths, c.type), c.bars) << static_cast<int> (c.type) << ", " << c.lengths->size() << " lengths";

    EXPECT_EQ (barsOfType ({}, T::Verse), 0);
}
