// SPDX-License-Identifier: GPL-3.0-or-later
#include "state/MidiTrack.h"
#include "support/VarText.h"

#include <gtest/gtest.h>

#include <limits>
#include <vector>

namespace
{
// Collects the indices of the set note flags in ascending order, so a chord with flags 0, 64 and
// 127 set gives {0, 64, 127} and can be compared directly with a sorted vector.
std::vector<int> notesOf (const MidiChord& chord)
{
    std::vector<int> result;

    for (size_t i = 0; i < chord.notes.size(); ++i)
        if (chord.notes[i])
            result.push_back (static_cast<int> (i));

    return result;
}

// Each note is used directly as an index into the chord's flags, so callers pass values from 0 to
// 127, as every test here does.
std::unique_ptr<MidiChord> makeChord (std::initializer_list<int> notes, double pos, double length, bool silent)
{
    auto chord = std::make_unique<MidiChord>();

    for (const auto note : notes)
        chord->notes[static_cast<size_t> (note)] = true;

    chord->pos = pos;
    chord->length = length;
    chord->silent = silent;
    return chord;
}

// The values a freshly built MidiChord holds: no notes, position 0, length 1, not silent.
void expectDefaultChord (const MidiChord& chord)
{
    EXPECT_TRUE (notesOf (chord).empty());
    EXPECT_EQ (chord.pos.load(), 0.0);
    EXPECT_EQ (chord.length.load(), 1.0);
    EXPECT_FALSE (chord.silent.load());
}

// The values a freshly built MidiBlock holds: no chords, length 1, looping on.
void expectDefaultBlock (const MidiBlock& block)
{
    EXPECT_TRUE (block.chords.empty());
    EXPECT_EQ (block.length.load(), 1.0);
    EXPECT_TRUE (block.loop.load());
}

/** A track whose blocks all differ from the defaults and from each other. */
MidiTrack unusualTrack()
{
    MidiTrack track;

    // Block i gets length 0.5 + i, looping only on even i, and i % 3 + 1 chords. For example,
    // block 4 has length 4.5, loops, and holds two chords: {0, 44, 127} at 1/3 with length 0.1,
    // and {0, 45, 127} at 4/3 with length 0.2, silent.
    for (size_t i = 0; i < track.blocks.size(); ++i)
    {
        auto& block = track.blocks[i];
        const auto k = static_cast<int> (i);

        block.length = 0.5 + k;
        block.loop = (i % 2) == 0;

        // Thirds and tenths have no exact binary form, so a round trip through text also checks
        // that positions and lengths keep their full precision.
        for (int j = 0; j < k % 3 + 1; ++j)
            block.chords.push_back (makeChord ({ 0, 40 + k + j, 127 }, 1.0 / 3.0 + j, 0.1 * (j + 1), j == 1));
    }

    return track;
}

juce::String xmlText (const juce::ValueTree& tree)
{
    // Single-line XML text turns a whole tree, including its property order, into one string that
    // EXPECT_EQ can compare.
    return tree.toXmlString (juce::XmlElement::TextFormat().singleLine());
}

/** What the project chunk does between saving and loading: the tree as XML text and back. */
juce::ValueTree throughXml (const juce::ValueTree& tree)
{
    // XML keeps properties only as text, so fromTree must parse numbers and flags back out of
    // strings.
    return juce::ValueTree::fromXml (xmlText (tree));
}
} // namespace

//==============================================================================
TEST (MidiTrack, NewTrackHoldsEightEmptyBlocksAndChordsStartEmpty)
{
    const MidiTrack track;

    ASSERT_EQ (track.blocks.size(), 8u);

    for (const auto& block : track.blocks)
        expectDefaultBlock (block);

    // A chord outside any block is checked as well, because later tests rely on these defaults for
    // chords they never fill.
    expectDefaultChord (MidiChord());
}

TEST (MidiTrack, DefaultTrackHoldsFourOneBarTriadsPerTypeAndNoneForAir)
{
    // Triads on middle C's octave: G = 67 71 74, Em = 64 67 71, C = 60 64 67,
    // D = 62 66 69, Am = 69 72 76, F = 65 69 72.
    const std::vector<int> G { 67, 71, 74 }, Em { 64, 67, 71 }, C { 60, 64, 67 },
        D { 62, 66, 69 }, Am { 69, 72, 76 }, F { 65, 69, 72 };

    // Indexed by block, in the order the trailing names give; the Air block (index 7) holds no
    // chords.
    const std::vector<std::vector<std::vector<int>>> expected {
        { G, Em, C, D },  // Verse
        { G, D, Em, C },  // Chorus
        { Em, D, C, G },  // Break
        { C, G, Am, F },  // Bridge
        { C, G, D, Em },  // PreChorus
        { G, C, D, G },   // Intro
        { G, C, G, G },   // Outro
        {}                // Air
    };

    const auto track = generateDefaultMidiTrack();

    for (size_t i = 0; i < track.blocks.size(); ++i)
    {
        SCOPED_TRACE (i);
        const auto& block = track.blocks[i];

        EXPECT_EQ (block.length.load(), 1.0);
        EXPECT_TRUE (block.loop.load());
        ASSERT_EQ (block.chords.size(), expected[i].size());

        for (size_t j = 0; j < block.chords.size(); ++j)
        {
            SCOPED_TRACE (j);
            const auto& chord = *block.chords[j];

            EXPECT_EQ (notesOf (chord), expected[i][j]);
            // Chord j sits at position j with length 1, so the chords follow one another without
            // gaps or overlaps.
            EXPECT_EQ (chord.pos.load(), static_cast<double> (j));
            EXPECT_EQ (chord.length.load(), 1.0);
            EXPECT_FALSE (chord.silent.load());
        }
    }
}

TEST (MidiTrack, CopiesAreDeepAndIndependent)
{
    const auto original = unusualTrack();
    const auto originalXml = xmlText (original.toTree());

    // Covers both copy construction and assignment into a track that already holds default chords,
    // which the assignment must replace.
    MidiTrack constructed (original);
    MidiTrack assigned = generateDefaultMidiTrack();
    assigned = original;

    for (auto* copy : { &constructed, &assigned })
    {
        // Identical XML shows that the copy holds the same blocks and chords in the same order.
        EXPECT_EQ (xmlText (copy->toTree()), originalXml);

        // Distinct pointers show that each chord was cloned rather than shared with the original.
        for (size_t i = 0; i < copy->blocks.size(); ++i)
            for (size_t j = 0; j < copy->blocks[i].chords.size(); ++j)
                EXPECT_NE (copy->blocks[i].chords[j].get(), original.blocks[i].chords[j].get());

        auto& block = copy->blocks[2];
        block.chords[0]->notes[0] = false;
        block.chords[0]->pos = 9.0;
        block.chords.push_back (std::make_unique<MidiChord>());
        block.length = 64.0;
        block.loop = ! block.loop;
        copy->blocks[7].chords.clear();
    }

    EXPECT_EQ (xmlText (original.toTree()), originalXml);

    MidiBlock block (original.blocks[5]);
    const auto& same = block;
    // Goes through a const reference to trigger self-assignment, which must not discard the
    // block's chords before copying them.
    block = same; // assigning a block to itself keeps its chords
    // The name passed to toTree only becomes the tree's type, so both sides use the same arbitrary
    // "B".
    EXPECT_EQ (xmlText (block.toTree ("B")), xmlText (original.blocks[5].toTree ("B")));
}

TEST (MidiTrack, ResetLeavesEightDefaultBlocks)
{
    auto track = unusualTrack();
    // Reset must empty the blocks rather than refill them with the default triads.
    track.reset();

    ASSERT_EQ (track.blocks.size(), 8u);

    for (const auto& block : track.blocks)
        expectDefaultBlock (block);
}

//==============================================================================
TEST (MidiBlock, TreeHoldsEveryChordWithAll128FlagsThenLoopAndLength)
{
    MidiBlock block;
    block.chords.push_back (makeChord ({ 0, 64, 127 }, 0.0, 1.5, false));
    block.chords.push_back (makeChord ({ 60 }, 1.5, 0.25, true));
    block.length = 2.0;
    block.loop = false;

    const auto tree = block.toTree ("MidiBlock3");

    EXPECT_EQ (tree.getType().toString(), "MidiBlock3");
    // Exactly two properties with loop written before length; the XML string comparisons elsewhere
    // depend on this order.
    ASSERT_EQ (tree.getNumProperties(), 2);
    EXPECT_EQ (tree.getPropertyName (0).toString(), "loop");
    EXPECT_EQ (tree.getPropertyName (1).toString(), "length");
    EXPECT_FALSE (static_cast<bool> (tree["loop"]));
    EXPECT_EQ (static_cast<double> (tree["length"]), 2.0);

    ASSERT_EQ (tree.getNumChildren(), 2);

    for (int j = 0; j < 2; ++j)
    {
        SCOPED_TRACE (j);
        const auto child = tree.getChild (j);
        const auto& chord = *block.chords[static_cast<size_t> (j)];

        EXPECT_EQ (child.getType().toString(), "MidiChord" + juce::String (j));
        // 131 properties: the 128 note flags (note0 to note127) followed by pos, length and
        // silent.
        ASSERT_EQ (child.getNumProperties(), 131);

        for (int n = 0; n < 128; ++n)
        {
            EXPECT_EQ (child.getPropertyName (n).toString(), "note" + juce::String (n));
            // Every flag is stored as a bool, including the false ones, so the tree always holds
            // all 128.
            EXPECT_TRUE (child[child.getPropertyName (n)].isBool());
            EXPECT_EQ (static_cast<bool> (child[child.getPropertyName (n)]), chord.notes[static_cast<size_t> (n)].load());
        }

        EXPECT_EQ (child.getPropertyName (128).toString(), "pos");
        EXPECT_EQ (child.getPropertyName (129).toString(), "length");
        EXPECT_EQ (child.getPropertyName (130).toString(), "silent");
        EXPECT_EQ (static_cast<double> (child["pos"]), chord.pos.load());
        EXPECT_EQ (static_cast<double> (child["length"]), chord.length.load());
        EXPECT_EQ (static_cast<bool> (child["silent"]), chord.silent.load());
    }

    // A rest keeps its notes.
    EXPECT_TRUE (static_cast<bool> (tree.getChild (1)["note60"]));
}

TEST (MidiBlock, InvalidTreeLeavesTheBlockUntouched)
{
    auto track = generateDefaultMidiTrack();
    auto& block = track.blocks[0];
    block.length = 3.0;
    block.loop = false;
    const auto before = xmlText (block.toTree ("B"));

    // A default-constructed ValueTree is invalid; fromTree returns without clearing the chords or
    // changing length and loop.
    block.fromTree (juce::ValueTree());

    EXPECT_EQ (xmlText (block.toTree ("B")), before);
}

TEST (MidiBlock, EveryChildMakesAChordButOnlyMidiChordChildrenAreRead)
{
    juce::ValueTree tree ("MidiBlock0");
    tree.setProperty ("length", 4.0, nullptr).setProperty ("loop", false, nullptr);

    const auto chordTree = [] (const juce::String& name, int note, double pos)
    {
        return juce::ValueTree (name).setProperty ("note" + juce::String (note), true, nullptr)
                                     .setProperty ("pos", pos, nullptr)
                                     .setProperty ("length", 0.5, nullptr)
                                     .setProperty ("silent", true, nullptr);
    };

    // Names, not places, decide which child a chord reads; the first of two equal names wins.
    tree.appendChild (chordTree ("MidiChord2", 62, 2.0), nullptr);
    // Four children yield four chords. Chord k reads only the child named MidiChordk, so "X" and
    // the missing MidiChord1 and MidiChord3 leave chords 1 and 3 at their defaults.
    tree.appendChild (chordTree ("X", 70, 7.0), nullptr);
    tree.appendChild (chordTree ("MidiChord0", 60, 0.0), nullptr);
    tree.appendChild (chordTree ("MidiChord2", 72, 9.0), nullptr);

    MidiBlock block;
    // The existing chord is discarded: afterwards there are four chords, not five, so fromTree
    // replaces the chord list.
    block.chords.push_back (makeChord ({ 1 }, 5.0, 5.0, false));
    block.fromTree (tree);

    EXPECT_EQ (block.length.load(), 4.0);
    EXPECT_FALSE (block.loop.load());
    ASSERT_EQ (block.chords.size(), 4u);

    EXPECT_EQ (notesOf (*block.chords[0]), std::vector<int> { 60 });
    EXPECT_EQ (block.chords[0]->pos.load(), 0.0);
    EXPECT_EQ (block.chords[0]->length.load(), 0.5);
    EXPECT_TRUE (block.chords[0]->silent.load());

    expectDefaultChord (*block.chords[1]);

    EXPECT_EQ (notesOf (*block.chords[2]), std::vector<int> { 62 });
    EXPECT_EQ (block.chords[2]->pos.load(), 2.0);

    expectDefaultChord (*block.chords[3]);
}

TEST (MidiBlock, NamesThatOnlyResembleAChordIndexAreNotRead)
{
    // Only the exact form "MidiChord" followed by plain decimal digits with no sign, leading zero,
    // suffix, space or case change is read. Here MidiChord1 never matches, so chord 1 stays empty.
    for (const auto* name : { "MidiChord01", "MidiChord", "MidiChord-1", "MidiChord1x", "MidiChord+1",
                              "midichord1", "XMidiChord1", "MidiChord 1" })
    {
        SCOPED_TRACE (name);
        juce::ValueTree tree ("MidiBlock0");
        tree.appendChild (juce::ValueTree ("MidiChord0"), nullptr);
        tree.appendChild (juce::ValueTree (name).setProperty ("note1", true, nullptr), nullptr);

        MidiBlock block;
        block.fromTree (tree);

        ASSERT_EQ (block.chords.size(), 2u);
        EXPECT_TRUE (notesOf (*block.chords[1]).empty());
    }
}

TEST (MidiBlock, MissingPropertiesReadAsFalseOrZero)
{
    juce::ValueTree tree ("MidiBlock0");
    tree.appendChild (juce::ValueTree ("MidiChord0"), nullptr);

    MidiBlock block;
    block.fromTree (tree);

    // A missing property reads as 0 or false, not as the constructor's default of 1 or true.
    EXPECT_EQ (block.length.load(), 0.0);
    EXPECT_FALSE (block.loop.load());
    ASSERT_EQ (block.chords.size(), 1u);
    EXPECT_TRUE (notesOf (*block.chords[0]).empty());
    EXPECT_EQ (block.chords[0]->pos.load(), 0.0);
    EXPECT_EQ (block.chords[0]->length.load(), 0.0);
    EXPECT_FALSE (block.chords[0]->silent.load());
}

TEST (MidiBlock, ImpossiblePositionsAndLengthsAreRepaired)
{
    constexpr auto inf = std::numeric_limits<double>::infinity();
    constexpr auto nan = std::numeric_limits<double>::quiet_NaN();

    // The same value is written into the block length and into the chord's pos and length. The two
    // doubles are the expected results after reading.
    struct Case
    {
        juce::var value;
        double pos, length; // as read
    };

    // NaN, infinities and negatives, given either as doubles or as text, are repaired to pos 0 and
    // length 1. Zero and finite positives are kept, and "1e3" parses to 1000.
    const std::vector<Case> cases {
        { nan, 0.0, 1.0 },
        { inf, 0.0, 1.0 },
        { -inf, 0.0, 1.0 },
        { -0.5, 0.0, 1.0 },
        { "nan", 0.0, 1.0 }, // XML text as a corrupt project holds it
        { "-inf", 0.0, 1.0 },
        { "-2", 0.0, 1.0 },
        { 0.0, 0.0, 0.0 },
        { 2.75, 2.75, 2.75 },
        { "1e3", 1000.0, 1000.0 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (describe (c.value));
        juce::ValueTree tree ("MidiBlock0");
        tree.setProperty ("length", c.value, nullptr);
        tree.appendChild (juce::ValueTree ("MidiChord0").setProperty ("pos", c.value, nullptr)
                                                       .setProperty ("length", c.value, nullptr),
                          nullptr);

        MidiBlock block;
        block.fromTree (tree);

        // The block length is repaired the same way as the chord length, so it is compared with
        // c.length.
        EXPECT_EQ (block.length.load(), c.length);
        ASSERT_EQ (block.chords.size(), 1u);
        EXPECT_EQ (block.chords[0]->pos.load(), c.pos);
        EXPECT_EQ (block.chords[0]->length.load(), c.length);
    }
}

TEST (MidiBlock, HugeNumberOfChildrenIsCappedAtMaxChords)
{
    // Every child counts as a chord, so fillers push the count far beyond the cap.
    juce::ValueTree tree ("MidiBlock0");

    // 9000 named chords followed by 91000 fillers give 100000 children, far more than the cap.
    for (int j = 0; j < 100000; ++j)
    {
        const auto name = j < 9000 ? "MidiChord" + juce::String (j) : juce::String ("Filler");
        tree.appendChild (juce::ValueTree (name).setProperty ("pos", j, nullptr), nullptr);
    }

    MidiBlock block;
    block.fromTree (tree);

    EXPECT_EQ (MidiBlock::maxChords, 8192);
    // The first 8192 chords are kept. Chord 8191 reads MidiChord8191, whose pos is 8191, and
    // MidiChord8192 to MidiChord8999 are dropped.
    ASSERT_EQ (block.chords.size(), static_cast<size_t> (MidiBlock::maxChords));
    EXPECT_EQ (block.chords.front()->pos.load(), 0.0);
    EXPECT_EQ (block.chords.back()->pos.load(), 8191.0);
}

//==============================================================================
TEST (MidiTrack, TreeHoldsEightNamedBlocks)
{
    const auto track = generateDefaultMidiTrack();
    const auto tree = track.toTree();

    EXPECT_EQ (tree.getType().toString(), "MidiTrack");
    EXPECT_EQ (tree.getNumProperties(), 0);
    ASSERT_EQ (tree.getNumChildren(), 8);

    for (int i = 0; i < 8; ++i)
    {
        EXPECT_EQ (tree.getChild (i).getType().toString(), "MidiBlock" + juce::String (i));
        // Each song-part block holds its four default triads, while the Air block at index 7 holds
        // none.
        EXPECT_EQ (tree.getChild (i).getNumChildren(), i == 7 ? 0 : 4);
    }
}

TEST (MidiTrack, ReadingBackThroughXmlWritesTheSameTreeAgain)
{
    // Round-trips the varied track, the default track and an empty track.
    for (const auto& original : { unusualTrack(), generateDefaultMidiTrack(), MidiTrack() })
    {
        const auto saved = original.toTree();

        // Starting from the default track means any block or chord that fromTree failed to
        // overwrite would show up in the comparison.
        auto restored = generateDefaultMidiTrack();
        restored.fromTree (throughXml (saved));

        // Writing the restored track again must reproduce the saved text exactly, including values
        // that came back as strings.
        EXPECT_EQ (xmlText (restored.toTree()), xmlText (saved));
    }
}

TEST (MidiTrack, AbsentBlocksAreLeftAsResetWhateverTheTrackHeldBefore)
{
    const auto source = unusualTrack();
    auto tree = source.toTree();
    tree.removeChild (tree.getChildWithName ("MidiBlock3"), nullptr);
    // MidiBlock3 is removed and an out-of-range MidiBlock9 is added; the check below shows the
    // other blocks are read unchanged.
    tree.appendChild (juce::ValueTree ("MidiBlock9"), nullptr);

    auto track = generateDefaultMidiTrack();
    track.fromTree (tree);

    for (size_t i = 0; i < track.blocks.size(); ++i)
    {
        SCOPED_TRACE (i);

        // The missing block ends up at defaults, not with the triads the track held before, so
        // fromTree resets every block before reading.
        if (i == 3)
            expectDefaultBlock (track.blocks[i]);
        else
            EXPECT_EQ (xmlText (track.blocks[i].toTree ("B")), xmlText (source.blocks[i].toTree ("B")));
    }

    // Unlike MidiBlock::fromTree, an invalid tree passed to a track still resets all of its
    // blocks.
    track.fromTree (juce::ValueTree());

    for (const auto& block : track.blocks)
        expectDefaultBlock (block);
}
