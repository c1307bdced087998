// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "model/Block.h"

#include <juce_core/juce_core.h>
#include <juce_data_structures/juce_data_structures.h>

#include <array>
#include <atomic>
#include <memory>
#include <vector>

// The per-instance MIDI track: for every block type a short chord pattern.
// The program only keeps it and writes it back as it was read; it is changed
// on the message thread only and never touched by the audio thread.
// Lock order: a track's lock before any of its blocks' locks (both recursive).

/** A set of MIDI notes with a position and a length in bars. */
struct MidiChord
{
    static constexpr int numNotes = 128;

    MidiChord() = default;
    MidiChord (const MidiChord& other);
    MidiChord& operator= (const MidiChord& other);

    /** One flag per MIDI note number: the note sounds in this chord. */
    std::array<std::atomic<bool>, numNotes> notes {};
    std::atomic<double> pos { 0.0 };
    std::atomic<double> length { 1.0 };
    /** A rest of length bars; its notes are kept all the same. */
    std::atomic<bool> silent { false };
};

/** The chord pattern of one block type. */
struct MidiBlock
{
    /** A block read from a tree never holds more chords than this. A chord as
        toTree writes it takes about 1.5 KB of the project chunk, and a chunk
        is read only up to 8 MB, so every track a chunk can bring back fits:
        the limit only bounds what a corrupt tree can make us allocate. */
    static constexpr int maxChords = 8192;

    MidiBlock() = default;
    MidiBlock (const MidiBlock& other);
    MidiBlock& operator= (const MidiBlock& other);

    /** A tree of type name: children "MidiChord0", "MidiChord1", ... then "loop" and "length". */
    juce::ValueTree toTree (const juce::String& name) const;

    /** Replaces the pattern with what tree holds; an invalid tree changes nothing. */
    void fromTree (const juce::ValueTree& tree);

    juce::CriticalSection lock;
    std::vector<std::unique_ptr<MidiChord>> chords;
    /** Bars of one block of this type. */
    std::atomic<double> length { 1.0 };
    /** The pattern repeats until the block is filled. */
    std::atomic<bool> loop { true };
};

/** One chord pattern per block type, indexed by Block::Type. */
struct MidiTrack
{
    static constexpr int numBlocks = Block::numTypes;

    MidiTrack() = default;
    MidiTrack (const MidiTrack& other);
    MidiTrack& operator= (const MidiTrack& other);

    /** Makes every block a default, empty one. */
    void reset();

    /** A tree of type "MidiTrack" with children "MidiBlock0" to "MidiBlock7". */
    juce::ValueTree toTree() const;

    /** Resets the track, then reads each block from its child "MidiBlock" + i if there is one. */
    void fromTree (const juce::ValueTree& midiTrackTree);

    juce::CriticalSection lock;
    std::array<MidiBlock, numBlocks> blocks;
};

/** The track a new instance starts with when no other instance is open. */
MidiTrack generateDefaultMidiTrack();
