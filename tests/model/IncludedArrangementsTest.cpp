// SPDX-License-Identifier: GPL-3.0-or-later
#include "model/Arrangement.h"

#include <gtest/gtest.h>

#include <map>
#include <set>

namespace
{
// Name and total bars of every row, in table order: a check on the data as typed.
const std::pair<const char*, int> expectedRows[] = {
    { "Modern Pop Song", 96 },
    { "That Summer Feeling", 102 },
    { "Third", 96 },
    { "Rap This", 104 },
    { "Extra Dance", 128 },
    { "All Night Lights", 241 },
    { "Who Asked", 108 },
    { "Woop Some Serious", 116 },
    { "Do It Again", 108 },
    { "We All Know This", 100 },
    { "Wonderful Frame", 96 },
    { "Big Hit", 96 },
    { "Largest Drop", 224 },
    { "Slow Me Big Time", 70 },
    { "New Worlds", 352 },
    { "As Easy As", 304 },
    { "Hover Soul", 304 },
    { "Up All Night", 108 },
    { "Real Courage", 144 },
    { "Gone Good", 114 },
    { "Lean On Me Friend", 74 },
    { "Super Powers", 128 },
    { "Hit Song", 120 },
    { "Dance Track", 124 },
    { "Club Anthem", 144 },
    { "Misty Night", 80 },
    { "Ambient Journey", 136 },
    { "Atmospheric Soundscape", 96 },
    { "Latin Rhythm", 72 },
    { "Dance Party", 116 },
    { "Rock Ballad", 96 },
    { "Disco Night", 120 },
    { "EDM Banger", 192 },
    { "Club Hit", 176 },
    { "Stomper", 136 },
    { "Rap Journey", 84 },
    { "Smooth Call", 96 },
    { "Godly Plan", 64 },
    { "Progressive Tour", 224 },
    { "Wake Up Call", 128 },
    { "Strong Vibes", 120 },
    { "Lean On Me", 120 },
    { "Cool Pool", 160 },
    { "Take Five", 88 },
    { "Feel Good", 168 },
    { "Freeloader", 120 },
    { "Calm Waves", 256 },
    { "Deep Ascent", 224 },
    { "Discreet Flow", 352 },
    { "Fly High", 240 },
    { "Xtal Dream", 240 },
    { "Airport Flow", 304 },
    { "Condor Flight", 112 },
    { "La Bamba", 104 },
    { "Modern Pop Song Extended", 128 },
    { "Third Extended", 117 },
    { "Special Feeling Extended", 208 },
    { "All Night Lights Extended", 304 },
    { "Who Asked Extended", 178 },
    { "Do It Again Extended", 129 },
    { "Big Hit Extended", 124 },
    { "Slow Me Big Time Extended", 90 },
    { "Up All Night Extended", 140 },
    { "Real Courage Extended", 200 },
};
} // namespace

TEST (IncludedArrangements, SixtyFourRowsInTableOrderWithTheirTotals)
{
    const auto& included = Arrangements::getIncludedArrangements();
    // Both checks are needed: the table must match the rows one for one, and there must be exactly
    // 64.
    ASSERT_EQ (included.size(), std::size (expectedRows));
    ASSERT_EQ (included.size(), 64u);

    for (size_t i = 0; i < included.size(); ++i)
    {
        EXPECT_EQ (included[i].name, expectedRows[i].first) << i;
        // totalBars must match the hand-counted total of each row, which catches a wrong block or
        // length in the data.
        EXPECT_EQ (included[i].totalBars(), expectedRows[i].second) << included[i].name;
        // Each row has one length per block type, eight in all.
        EXPECT_EQ (included[i].lengths.size(), 8u) << included[i].name;
        EXPECT_TRUE (included[i].userName.isEmpty());
        EXPECT_FALSE (included[i].modified);
    }

    // Each call returns the same stored table, not a new copy.
    EXPECT_EQ (&included, &Arrangements::getIncludedArrangements());
}

TEST (IncludedArrangements, GenresNamesAndSizes)
{
    std::map<Genre, int> perGenre;
    std::set<juce::String> names;

    for (const auto& song : Arrangements::getIncludedArrangements())
    {
        ++perGenre[song.genre];
        names.insert (song.name);
        EXPECT_FALSE (song.name.contains (" ("));
        // Every row has between 6 and 25 blocks.
        EXPECT_GE (song.blocks.size(), 6u);
        EXPECT_LE (song.blocks.size(), 25u);

        for (const auto& block : song.blocks)
            EXPECT_EQ (block.height, Block::defaultHeight (block.type));
    }

    EXPECT_EQ (names.size(), 64u);
    // 19 + 19 + 9 + 7 + 10 = 64, so every row is one of these five genres and none is UserDefined.
    EXPECT_EQ (perGenre[Genre::PopRockDisco], 19);
    EXPECT_EQ (perGenre[Genre::EDMHouseElectronic], 19);
    EXPECT_EQ (perGenre[Genre::RBHipHop], 9);
    EXPECT_EQ (perGenre[Genre::JazzBlues], 7);
    EXPECT_EQ (perGenre[Genre::Ambient], 10);
    EXPECT_EQ (perGenre.count (Genre::UserDefined), 0u);
}

TEST (IncludedArrangements, RowsWorthSinglingOut)
{
    const auto& included = Arrangements::getIncludedArrangements();

    auto find = [&] (const juce::String& name) -> const Arrangement&
    {
        for (const auto& song : included)
            if (song.name == name)
                return song;

        // A missing name records a failure but still returns a row, so the checks after it can
        // run.
        ADD_FAILURE() << name.toStdString();
        return included.front();
    };

    // This row is filed under Pop/Rock/Disco despite its name.
    EXPECT_EQ (find ("Ambient Journey").genre, Genre::PopRockDisco);
    EXPECT_NE (find ("Lean On Me").blocks, find ("Lean On Me Friend").blocks);
    // barsOf gives the length set for that type, here a single bar.
    EXPECT_EQ (find ("All Night Lights").barsOf (Block::Type::Air), 1);
    EXPECT_EQ (find ("Take Five").barsOf (Block::Type::Air), 1);
    EXPECT_EQ (find ("Take Five").barsOf (Block::Type::Verse), 6);
    EXPECT_EQ (find ("Wonderful Frame").barsOf (Block::Type::Intro), 1);

    const auto& base = find ("Modern Pop Song");
    const auto& extended = find ("Modern Pop Song Extended");
    EXPECT_EQ (extended.lengths, base.lengths);
    // The extended row begins with every block of the base row and adds 32 bars after them.
    EXPECT_TRUE (std::equal (base.blocks.begin(), base.blocks.end(), extended.blocks.begin()));
    EXPECT_EQ (base.totalBars(), 96);
    EXPECT_EQ (extended.totalBars(), 128);
}

TEST (IncludedArrangements, EveryRowSurvivesItsKey)
{
    for (const auto& row : Arrangements::getIncludedArrangements())
    {
        // encryptRAW is given the row's user text, which is empty for every included row.
        const auto key = row.encryptRAW (row.userName);
        EXPECT_EQ (Validation::validateRawKey (key), 0) << row.name;

        EncryptedArrangement encrypted (key);
        ASSERT_FALSE (encrypted.invalid) << row.name;
        // calculateLength gives the total bars from the key alone, before any decoding.
        EXPECT_EQ (encrypted.calculateLength(), row.totalBars()) << row.name;

        // Decoding starts from an empty UserDefined arrangement, so the genre and every other
        // field must come from the key.
        auto decoded = Arrangements::getEmptyArrangement (Genre::UserDefined);
        ASSERT_EQ (decoded.decrypt (encrypted), 0) << row.name;
        EXPECT_EQ (decoded.name, row.name);
        EXPECT_EQ (decoded.genre, row.genre);
        EXPECT_EQ (decoded.blocks, row.blocks) << row.name;
        EXPECT_EQ (decoded.lengths, row.lengths) << row.name;
        // Re-encoding the decoded song with ownUserName gives back the original key text exactly.
        EXPECT_EQ (decoded.encryptRAW (Arrangement::ownUserName), key) << row.name;
    }
}
