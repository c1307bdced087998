// SPDX-License-Identifier: GPL-3.0-or-later
#include "state/State.h"

#include "services/Callbacks.h"

#include "support/StateFixture.h"

#include <gtest/gtest.h>

#include <limits>

using T = Block::Type;

namespace
{
// Provides no State of its own; each test constructs the instances it needs.
class StateTest : public FreshUserFolder
{
protected:
    static void setSong (State& state, const Arrangement& song)
    {
        // The copy is encrypted first because setArrangement takes the encrypted form; the
        // caller's song is left untouched.
        state.global->setArrangement (*Arrangement (song).encrypt());
    }
};
} // namespace

TEST_F (StateTest, InstancesRegisterAndLeave)
{
    auto first = std::make_unique<State>();
    auto second = std::make_unique<State>();

    // Both instances reach one global object, and each registers itself there in the order of
    // construction.
    EXPECT_EQ (&first->global.get(), &second->global.get());
    EXPECT_EQ (first->global->instances, (std::vector<State*> { first.get(), second.get() }));

    // Destroying an instance removes it from the global list.
    first.reset();
    EXPECT_EQ (second->global->instances, (std::vector<State*> { second.get() }));
}

TEST_F (StateTest, TheFirstInstanceGetsTheDefaultTrackAndLaterOnesACopyOfTheFirst)
{
    State first;
    EXPECT_EQ (first.local.midiTrack->toTree().toXmlString(), generateDefaultMidiTrack().toTree().toXmlString());

    // The first track is changed, so that a copy can be told from the default.
    auto changed = first.local.midiTrack->toTree();
    changed.getChild (0).getChild (0).setProperty ("note1", true, nullptr);
    first.local.midiTrack->fromTree (changed);

    State second;
    EXPECT_EQ (second.local.midiTrack->toTree().toXmlString(), changed.toXmlString());
    // Equal text but a different object: the second instance copies the first one's track instead
    // of sharing it.
    EXPECT_NE (second.local.midiTrack.get(), first.local.midiTrack.get());
}

TEST_F (StateTest, NewInstancesFitTheirMasksToTheSong)
{
    State state;
    const auto& song = state.global->current; // the default arrangement

    // Each type's mask starts unmuted and spans exactly the bars that type has in the song, both
    // as its range and its length.
    for (int i = 0; i < Block::numTypes; ++i)
    {
        const auto type = static_cast<T> (i);
        EXPECT_EQ (state.local.getMuteMask (type), (MuteMask { false, 0, static_cast<double> (song.barsOf (type)), static_cast<double> (song.barsOf (type)) }));
    }

    // The song mask spans the whole default song, 104 bars.
    EXPECT_EQ (state.local.bigMuteMask.load(), (MuteMask { false, 0, 104, 104 }));
}

TEST_F (StateTest, NewTracksMutedMutesEveryTypeButNotTheSong)
{
    {
        State first;
        // The setting is global, yet it only affects instances made after it; first keeps its
        // unmuted masks.
        first.global->setSetting (first.global->initmute, true);

        State second;
        for (int i = 0; i < Block::numTypes; ++i)
            EXPECT_TRUE (second.local.getMuteMask (static_cast<T> (i)).muted);

        // Only the per-type masks start muted; the song-wide mask stays open.
        EXPECT_FALSE (second.local.bigMuteMask.load().muted);

        for (int i = 0; i < Block::numTypes; ++i)
            EXPECT_FALSE (first.local.getMuteMask (static_cast<T> (i)).muted);
    }
}

TEST_F (StateTest, BlockNamesAreNumberedWhereATypeRepeats)
{
    State state;
    setSong (state, Arrangement ("S", Genre::EDMHouseElectronic, { T::Verse, T::Chorus, T::Verse, T::Outro },
                                 std::vector<Length> (8, Length::Eight)));

    // In this genre a Verse shows as Build and a Chorus as Drop; only the repeated type gets
    // numbers, in order of appearance.
    EXPECT_EQ (state.getBlockNames(), juce::StringArray ({ "Build 1", "Drop", "Build 2", "Outro" }));
}

TEST_F (StateTest, BlockInformation)
{
    State state;
    std::vector<Length> lengths (8, Length::Eight);
    lengths[static_cast<size_t> (T::Chorus)] = Length::Sixteen;
    setSong (state, Arrangement ("S", Genre::PopRockDisco, { T::Verse, T::Chorus, T::Verse }, lengths));

    // Edges keep their distance from the nearer end when the length changes: begin 2 stays 2, and
    // end 14 of 16, two from the end, becomes 8 - 2 = 6.
    state.local.setMuteMask (T::Verse, { true, 2, 14, 16 }); // drawn when Verses had 16 bars
    state.local.blockMarks[static_cast<size_t> (T::Verse)].hoverEnd = true;
    state.local.beatResolution = 0.5;

    // Block 2 is the second Verse, so it begins after the 8-bar Verse and the 16-bar Chorus, at
    // bar 24.
    const auto info = state.getBlockInfoGUI (2);
    EXPECT_EQ (info.type, static_cast<int> (T::Verse));
    EXPECT_EQ (info.name, "Verse");
    EXPECT_TRUE (info.muted);
    EXPECT_DOUBLE_EQ (info.begin, 2);
    EXPECT_DOUBLE_EQ (info.end, 6);
    EXPECT_EQ (info.bars, 8);
    EXPECT_EQ (info.blockBegin, 24);
    EXPECT_TRUE (info.marks.hoverEnd);
    EXPECT_EQ (info.beatResolution, 0.5);
    EXPECT_FALSE (info.colorCoded);

    EXPECT_EQ (state.getBlockBegin (0), 0);
    EXPECT_EQ (state.getBlockBegin (2), 24);
}

TEST_F (StateTest, ABlockBeginsWhereTheBlocksBeforeItEnd)
{
    // Types out of their numeric order, each with its own length: summing the
    // lengths by position, or the block's own length times its index, misses.
    State state;
    const std::vector<Length> lengths { Length::Four, Length::Eight, Length::Two, Length::Six,
                                        Length::Three, Length::One, Length::Sixteen, Length::Twelve };
    setSong (state, Arrangement ("S", Genre::PopRockDisco, { T::Intro, T::Chorus, T::Verse, T::Chorus, T::Outro }, lengths));

    // Pairs of block index and expected first bar; -1 gives 0, and 9, beyond the five blocks,
    // gives 37, the end of the song.
    const std::pair<int, int> cases[] = { { -1, 0 }, { 0, 0 }, { 1, 1 }, { 2, 9 }, { 3, 13 }, { 4, 21 }, { 5, 37 }, { 9, 37 } };

    for (const auto& [index, begin] : cases)
    {
        EXPECT_EQ (state.getBlockBegin (index), begin) << index;

        // getBlockInfoGUI is only asked about blocks that exist.
        if (index >= 0 && index < 5)
        {
            EXPECT_EQ (state.getBlockInfoGUI (index).blockBegin, begin) << index;
        }
    }
}

TEST_F (StateTest, InsertingStopsAtThirtyTwoBlocks)
{
    State state;
    auto& song = state.global->current;
    song.modified = false;

    state.insertBlock (T::PreChorus, 1);
    // The inserted PreChorus takes the heights asserted here and marks the song modified.
    EXPECT_EQ (song.blocks[1], (Block { T::PreChorus, { 6, 7 } }));
    EXPECT_TRUE (song.modified);

    while (song.blocks.size() < 32)
        state.insertBlock (T::Air, 0);

    // At 32 blocks a further insert is ignored.
    state.insertBlock (T::Air, 0);
    EXPECT_EQ (song.blocks.size(), 32u);
}

TEST_F (StateTest, LocalTreeRoundTrip)
{
    State state;
    // Every local field gets a value away from its default so that a lost field would show after
    // the round trip.
    state.local.hue = 0.375f;
    state.local.beatResolution = 0.001;
    state.local.collapsed = true;
    state.local.smooth = 0.005;
    state.local.bigMuteMask.store ({ false, 4, 36, 104 });

    for (int i = 0; i < Block::numTypes; ++i)
        state.local.setMuteMask (static_cast<T> (i), { i % 2 == 0, 0.5 * i, 8.0 - i * 0.25, 8 });

    // A track unlike the default one in notes, positions, lengths and rests.
    auto& track = *state.local.midiTrack;
    auto& bridge = *track.blocks[static_cast<size_t> (T::Bridge)].chords[1];
    bridge.notes[67] = false; // the G chord loses its root
    bridge.notes[61] = true;
    bridge.notes[127] = true;
    bridge.pos = 1.25;
    bridge.length = 0.75;
    bridge.silent = true;
    auto& air = track.blocks[static_cast<size_t> (T::Air)];
    air.chords.push_back (std::make_unique<MidiChord>());
    air.chords.back()->notes[0] = true;
    air.chords.back()->pos = 2.5;
    air.length = 3.0;
    air.loop = false;

    const auto tree = state.local.toTree();
    EXPECT_EQ (tree.getType().toString(), "Local");
    // NumBlocks is the number of per-type masks the tree stores, eight.
    EXPECT_EQ (static_cast<int> (tree["NumBlocks"]), 8);

    // A new instance starts with a copy of the first one's track: only an
    // emptied track shows whether the tree's track is read.
    State other;
    other.local.midiTrack->reset();
    ASSERT_NE (other.local.midiTrack->toTree().toXmlString(), state.local.midiTrack->toTree().toXmlString());
    other.local.fromTree (tree);

    EXPECT_EQ (other.local.hue, 0.375f);
    EXPECT_EQ (other.local.beatResolution.load(), 0.0010000000474974513); // kept in single precision
    EXPECT_TRUE (other.local.collapsed);
    EXPECT_EQ (other.local.smooth.load(), 0.005);
    EXPECT_EQ (other.local.bigMuteMask.load(), state.local.bigMuteMask.load());

    for (int i = 0; i < Block::numTypes; ++i)
        EXPECT_EQ (other.local.getMuteMask (static_cast<T> (i)), state.local.getMuteMask (static_cast<T> (i)));

    EXPECT_EQ (other.local.midiTrack->toTree().toXmlString(), state.local.midiTrack->toTree().toXmlString());

    const auto& restored = *other.local.midiTrack;
    // The edited chord must still be the second of the Bridge's four, not merely present.
    ASSERT_EQ (restored.blocks[static_cast<size_t> (T::Bridge)].chords.size(), 4u);
    const auto& restoredBridge = *restored.blocks[static_cast<size_t> (T::Bridge)].chords[1];
    EXPECT_TRUE (restoredBridge.notes[61] && restoredBridge.notes[127]);
    EXPECT_FALSE (restoredBridge.notes[67]);
    EXPECT_EQ (restoredBridge.pos.load(), 1.25);
    EXPECT_EQ (restoredBridge.length.load(), 0.75);
    EXPECT_TRUE (restoredBridge.silent);
    // The chord added to Air comes back as its only chord.
    ASSERT_EQ (restored.blocks[static_cast<size_t> (T::Air)].chords.size(), 1u);
    EXPECT_EQ (restored.blocks[static_cast<size_t> (T::Air)].chords[0]->pos.load(), 2.5);
    EXPECT_EQ (restored.blocks[static_cast<size_t> (T::Air)].length.load(), 3.0);
    EXPECT_FALSE (restored.blocks[static_cast<size_t> (T::Air)].loop);
}

TEST_F (StateTest, ADamagedTreeStillGivesEightSaneMasks)
{
    State state;
    auto tree = state.local.toTree();
    // Each damage targets one fallback: masks counted past NumBlocks, a missing mask child, a zero
    // beat resolution, an infinite smooth and no track at all.
    tree.setProperty ("NumBlocks", 3, nullptr);
    tree.removeChild (tree.getChildWithName ("MuteMask1"), nullptr);
    tree.setProperty ("BeatResolution", 0.0, nullptr);
    tree.setProperty ("smooth", std::numeric_limits<double>::infinity(), nullptr);
    tree.removeChild (tree.getChildWithName ("MidiTrack"), nullptr);

    const auto trackBefore = state.local.midiTrack->toTree().toXmlString();
    // A non-default Air mask shows that masks beyond NumBlocks are reset rather than kept.
    state.local.setMuteMask (T::Air, { true, 1, 2, 3 });
    state.local.fromTree (tree);

    EXPECT_EQ (state.local.getMuteMask (T::Chorus), MuteMask {});   // missing child: fresh
    EXPECT_EQ (state.local.getMuteMask (T::Air), MuteMask {});      // beyond NumBlocks: fresh
    // Unusable values fall back: a zero resolution to 1.0 and an infinite smooth to 0.001.
    EXPECT_EQ (state.local.beatResolution.load(), 1.0);
    EXPECT_EQ (state.local.smooth.load(), 0.001);
    // Without a MidiTrack child the current track is kept.
    EXPECT_EQ (state.local.midiTrack->toTree().toXmlString(), trackBefore);
}

TEST_F (StateTest, SettingAThemeReachesEveryInstanceAndEveryEditor)
{
    State first, second;
    // A hue on the second instance shows that each instance tints the shared theme its own way.
    second.local.hue = 0.25f;

    int resizes = 0;
    Taskel::ScopeTrackedFunctions::FunctionScope<void()> scope;
    // Registered on first's global, which is the global every instance shares.
    first.global->callbacks.add (Callbacks::Global::resize, &scope, [&] { ++resizes; });

    first.setTheme (Themes::Modern());

    EXPECT_EQ (first.global->theme.name, "Modern");
    EXPECT_EQ (first.local.theme.name, "Modern");
    EXPECT_EQ (second.local.theme.name, "Modern");
    // Colour 8 of second is its base colour rotated by second's own hue, 0.25.
    EXPECT_EQ (second.local.theme.colours[8].colour, second.local.theme.baseColours[8].colour.withRotatedHue (0.25f));
    // One theme change asks the editors to resize once, not once per instance.
    EXPECT_EQ (resizes, 1);
}
