#include "model/Block.h"

#include <gtest/gtest.h>

#include <cstring>

// These values are written into keys, projects and files: they must never move.
static_assert (static_cast<int> (Block::Type::Verse) == 0 && static_cast<int> (Block::Type::Air) == 7);
static_assert (static_cast<int> (Length::One) == 0 && static_cast<int> (Length::Thirtytwo) == 10);
static_assert (static_cast<int> (Genre::PopRockDisco) == 0 && static_cast<int> (Genre::UserDefined) == 5);

TEST (Block, LengthsCountTheExpectedBars)
{
    const int expected[] = { 1, 2, 3, 4, 6, 8, 10, 12, 16, 24, 32 };

    for (int i = 0; i < numLengths; ++i)
    {
        EXPECT_EQ (possible_lengths[i], expected[i]);

        Length length {};
        ASSERT_TRUE (lengthFromBars (expected[i], length));
        EXPECT_EQ (static_cast<int> (length), i);
    }

    EXPECT_EQ (possible_lengths[Length::Twentyfour], 24);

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
    EXPECT_STREQ (genreNames[Genre::RBHipHop], "R&B/Hip-Hop");

    for (int type = 0; type < Block::numTypes; ++type)
        EXPECT_STREQ (genreBlockNames[Genre::UserDefined][type], genreBlockNames[Genre::PopRockDisco][type]);
}

TEST (Block, CodeNamesAreTheDisplayNamesWithoutPunctuation)
{
    for (int genre = 0; genre < numGenres; ++genre)
    {
        std::string stripped;

        for (auto* c = genreNames[genre]; *c != 0; ++c)
            if (std::strchr ("/&-", *c) == nullptr)
                stripped += *c;

        EXPECT_EQ (stripped, genreCodeNames[genre]);
    }
}

TEST (Block, TypeCodesRoundTrip)
{
    const char* codes = "ABCRPIOS";

    for (int type = 0; type < Block::numTypes; ++type)
    {
        EXPECT_EQ (Block::internalTypeNames[type][0], codes[type]);

        Block::Type decoded {};
        ASSERT_TRUE (typeFromCode (codes[type], decoded));
        EXPECT_EQ (static_cast<int> (decoded), type);
    }

    Block::Type decoded {};
    EXPECT_FALSE (typeFromCode ('X', decoded));
    EXPECT_FALSE (typeFromCode ('a', decoded));
}
