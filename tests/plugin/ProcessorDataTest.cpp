// SPDX-License-Identifier: GPL-3.0-or-later
#include "plugin/ProcessorData.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

using T = Block::Type;

namespace
{
// Copies the song into a new ProcessorData, so each call gives an instance that has answered no
// queries yet; later checks compare a long-lived instance against one of these.
ProcessorData snapshotOf (const Arrangement& song)
{
    ProcessorData data;
    data.copyFrom (song);
    return data;
}

// Every block type gets an unmuted window from bar 0 to typeLength over a type of typeLength bars,
// so every position sounds until an entry is changed.
ProcessorData::Masks openMasks (double typeLength = 8)
{
    ProcessorData::Masks masks;
    masks.fill ({ false, 0, typeLength, typeLength });
    return masks;
}

// Three 8-bar Verses: bars 0-8, 8-16, 16-24.
Arrangement threeVerses()
{
    return Arrangement ("Verses", Genre::PopRockDisco, { T::Verse, T::Verse, T::Verse },
                        std::vector<Length> (8, Length::Eight));
}
} // namespace

// Block begins add up the lengths of the blocks before them: Verse 8 bars plus Chorus 16 puts the
// Air block (index 2) at bar 24, and its one bar makes 25 in all.
TEST (ProcessorData, BlockBeginsAddUpTheBars)
{
    std::vector<Length> lengths (8, Length::One);
    lengths[0] = Length::Eight;
    lengths[1] = Length::Sixteen;
    const auto data = snapshotOf (Arrangement ("X", Genre::Ambient, { T::Verse, T::Chorus, T::Air }, lengths));

    // An index before the first block reads as bar 0.
    EXPECT_EQ (data.getBlockBegin (-1), 0);
    EXPECT_EQ (data.getBlockBegin (0), 0);
    EXPECT_EQ (data.getBlockBegin (2), 24);
    EXPECT_EQ (data.getTotalBars(), 25);
}

// The mask's edges are checked on both sides: the window sounds from its begin up to, but not at,
// its end, and mutes outside it.
TEST (ProcessorData, MaskEdgesWithinABlock)
{
    const auto data = snapshotOf (threeVerses());
    auto masks = openMasks();
    // Index 0 is the Verse type: only bars 2 to 6 of each 8-bar Verse sound, so in the Verse at 16
    // the audible span is 18 up to 22, and in the first Verse it is 2 up to 6.
    masks[0] = { false, 2, 6, 8 };

    // The third Verse starts at bar 16: audible from 18 to just before 22.
    const std::pair<double, bool> cases[] = {
        { 16.0, true }, { 17.999, true }, { 18.0, false }, { 21.999, false }, { 22.0, true }, { 23.9, true },
        { 0.0, true }, { 2.0, false },
    };

    // The whole-song window (0 to 24) covers the song, so only the block mask decides each case.
    for (const auto& [position, muted] : cases)
        EXPECT_EQ (data.getShouldMuteAudio (0, 24, masks, position), muted) << position;
}

// An open mask ends exactly at the block's end: 8.0 is already the next Verse's first bar, and
// 7.999999 or 23.999999 is still inside the open window.
TEST (ProcessorData, AnEndEdgeAtTheBlocksEndNeverMutes)
{
    const auto data = snapshotOf (threeVerses());
    const auto masks = openMasks();

    for (auto position : { 0.0, 7.999999, 8.0, 23.999999 })
        EXPECT_FALSE (data.getShouldMuteAudio (0, 24, masks, position)) << position;
}

// Verse spans bars 0 to 4 and Chorus 4 to 8; with only the Chorus muted, 3.999 falls in the Verse
// and sounds, while 4.0 is the Chorus's first bar and mutes.
TEST (ProcessorData, APositionOnABlocksFirstBarBelongsToThatBlock)
{
    const Arrangement song ("Two", Genre::PopRockDisco, { T::Verse, T::Chorus }, std::vector<Length> (8, Length::Four));
    const auto data = snapshotOf (song);
    auto masks = openMasks (4);
    masks[static_cast<size_t> (T::Chorus)].muted = true;

    EXPECT_FALSE (data.getShouldMuteAudio (0, 8, masks, 3.999));
    EXPECT_TRUE (data.getShouldMuteAudio (0, 8, masks, 4.0));
}

// A whole-song window of bars 4 to 36 mutes everything before 4 and from 36 on, even though every
// block mask is open; 4.0 sounds and 36.0 mutes.
TEST (ProcessorData, TheWholeSongMaskWins)
{
    const auto song = Arrangements::getDefaultArrangement (Genre::PopRockDisco); // 104 bars
    const auto data = snapshotOf (song);
    const auto masks = openMasks();

    EXPECT_TRUE (data.getShouldMuteAudio (4, 36, masks, 3.9));
    EXPECT_FALSE (data.getShouldMuteAudio (4, 36, masks, 4.0));
    EXPECT_FALSE (data.getShouldMuteAudio (4, 36, masks, 35.9));
    EXPECT_TRUE (data.getShouldMuteAudio (4, 36, masks, 36.0));
}

// With no blocks copied there is nothing to mute, even with the Verse mask muted and a position
// just before 0.
TEST (ProcessorData, AnEmptySongIsNeverMuted)
{
    ProcessorData data;
    auto masks = openMasks();
    masks[0].muted = true;
    EXPECT_FALSE (data.getShouldMuteAudio (0, 0, masks, -0.000001));
}

TEST (ProcessorData, ACopyHoldsTheWholeRowAndEveryBlocksStart)
{
    // Taken again over a longer song and then a shorter one: nothing of the
    // longer row may linger.
    ProcessorData data;

    // The longer song is copied first, then the shorter one, into the same instance.
    for (const auto* song : { &Arrangements::getIncludedArrangements()[59], &Arrangements::getIncludedArrangements()[0] })
    {
        data.copyFrom (*song);
        ASSERT_EQ (data.getNumBlocks(), static_cast<int> (song->blocks.size()));
        EXPECT_EQ (data.getTotalBars(), song->totalBars());

        // The loop runs two indexes past the last block, so begins past the end must agree with
        // barsBefore too.
        for (int i = 0; i <= data.getNumBlocks() + 1; ++i)
            EXPECT_EQ (data.getBlockBegin (i), barsBefore (song->blocks, song->lengths, i)) << i;
    }

    // clear leaves no bars behind.
    data.clear();
    EXPECT_EQ (data.getTotalBars(), 0);
}

TEST (ProcessorData, TheAnswerNeverDependsOnThePositionsAskedBefore)
{
    // Searches start where the last one ended: jumping back and forth through
    // a long song must find what a first search finds.
    const auto& song = Arrangements::getIncludedArrangements()[59];
    ProcessorData walked;
    walked.copyFrom (song);

    auto masks = openMasks (4);
    // Windows of several shapes; the one for index 3 begins half a bar in and ends past its type
    // length.
    masks[1] = { false, 1, 3, 4 };
    masks[2] = { true, 0, 4, 4 };
    masks[3] = { false, 0.5, 8, 4 };

    juce::Random random (17);
    const auto total = static_cast<double> (walked.getTotalBars());

    for (int i = 0; i < 2000; ++i)
    {
        const auto position = random.nextInt (4) == 0 ? std::floor (random.nextDouble() * total) // on a bar line
                                                      : random.nextDouble() * total;
        // A new snapshot for each position has no earlier search to start from.
        const auto first = snapshotOf (song);
        ASSERT_EQ (walked.getShouldMuteAudio (0, total, masks, position), first.getShouldMuteAudio (0, total, masks, position))
            << position;
    }
}

// kept lives across all rounds and reads masks through SharedMasks; each round its pair of answers
// must match single-position answers from a new snapshot.
TEST (ProcessorData, BothEndsOfABlockAnswerAsOnePositionAtATime)
{
    // The two-position form keeps what it worked out for one call to the
    // next; a mask, the whole-song mask or the song changing in between must
    // be heard at once, wherever the play head stands.
    const auto& song = Arrangements::getIncludedArrangements()[59];
    const auto& other = Arrangements::getIncludedArrangements()[3];
    ProcessorData kept;
    kept.copyFrom (song);
    ProcessorData::SharedMasks shared;
    auto masks = openMasks (4);
    MuteMask big { false, 0, 1, 1 };

    juce::Random random (23);
    auto* current = &song;

    for (int i = 0; i < 4000; ++i)
    {
        // Cases 0 to 3 each come up one time in eight; the other four values change nothing.
        switch (random.nextInt (8))
        {
            case 0: masks[static_cast<size_t> (random.nextInt (Block::numTypes))] = { random.nextBool(), 1, 3, 4 }; break;
            case 1: masks[static_cast<size_t> (random.nextInt (Block::numTypes))] = { false, 0, 4, 4 }; break;
            case 2: big = { false, random.nextDouble() * 0.5, 0.5 + random.nextDouble() * 0.5, 1 }; break;
            // One time in four this swaps songs; otherwise the same song is copied again.
            case 3: current = random.nextInt (4) == 0 ? (current == &song ? &other : &song) : current; kept.copyFrom (*current); break;
            default: break; // most blocks follow one another with nothing changed
        }

        // The shared masks are stored each round so the two-position form sees the masks the
        // reference call is given.
        for (size_t type = 0; type < masks.size(); ++type)
            shared[type].store (masks[type]);

        const auto fresh = snapshotOf (*current);
        const auto total = static_cast<double> (fresh.getTotalBars());
        const auto start = random.nextInt (4) == 0 ? std::floor (random.nextDouble() * total) : random.nextDouble() * total;
        // The end is kept inside the song; spans are either a hundredth of a bar or up to six
        // bars, so both ends often fall in one block or in different ones.
        const auto end = std::min (total, start + random.nextDouble() * (random.nextBool() ? 0.01 : 6.0));
        // big is stored with length 1, so its edges are fractions; map turns them into bars of the
        // current song for the reference call.
        const auto bigBegin = big.map (big.begin, total);
        const auto bigEnd = big.map (big.end, total);

        const auto [mutedAtStart, mutedAtEnd] = kept.getShouldMuteAudio (big, shared, start, end);
        ASSERT_EQ (mutedAtStart, fresh.getShouldMuteAudio (bigBegin, bigEnd, masks, start)) << i << " at " << start;
        ASSERT_EQ (mutedAtEnd, fresh.getShouldMuteAudio (bigBegin, bigEnd, masks, end)) << i << " at " << end;
    }
}
