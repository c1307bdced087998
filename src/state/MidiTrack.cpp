// SPDX-License-Identifier: GPL-3.0-or-later
#include "state/MidiTrack.h"

#include "model/Finite.h"

#include <cmath>

namespace
{
const juce::Identifier posId { "pos" };
const juce::Identifier lengthId { "length" };
const juce::Identifier silentId { "silent" };
const juce::Identifier loopId { "loop" };
const juce::String chordPrefix { "MidiChord" };

/** "note0" to "note127", built once: a track holds thousands of these properties. */
const std::array<juce::Identifier, MidiChord::numNotes>& noteIds()
{
    static const auto ids = []
    {
        std::array<juce::Identifier, MidiChord::numNotes> result;

        for (size_t i = 0; i < result.size(); ++i)
            result[i] = juce::Identifier ("note" + juce::String (i));

        return result;
    }();

    return ids;
}

/** A value read from a project: anything but a finite, non-negative number becomes fallback. */
double readBars (const juce::var& value, double fallback)
{
    const auto bars = finiteOr (value, -1.0);
    return bars >= 0.0 ? bars : fallback;
}

/** The index j of a child named "MidiChord" + j (as toTree writes it, no leading zeros), or -1. */
int chordIndexOf (const juce::ValueTree& child)
{
    const auto type = child.getType().toString();

    if (! type.startsWith (chordPrefix))
        return -1;

    const auto digits = type.substring (chordPrefix.length());

    // More than four digits can never name one of the at most 8192 chords.
    if (digits.isEmpty() || digits.length() > 4 || ! digits.containsOnly ("0123456789")
        || (digits.length() > 1 && digits[0] == '0'))
        return -1;

    return digits.getIntValue();
}

void readChord (MidiChord& chord, const juce::ValueTree& tree)
{
    const auto& ids = noteIds();

    for (size_t i = 0; i < ids.size(); ++i)
        chord.notes[i] = static_cast<bool> (tree[ids[i]]);

    chord.pos = readBars (tree[posId], 0.0);
    chord.length = readBars (tree[lengthId], 1.0);
    chord.silent = static_cast<bool> (tree[silentId]);
}
} // namespace

//==============================================================================
MidiChord::MidiChord (const MidiChord& other)
{
    *this = other;
}

MidiChord& MidiChord::operator= (const MidiChord& other)
{
    for (size_t i = 0; i < notes.size(); ++i)
        notes[i] = other.notes[i].load();

    pos = other.pos.load();
    length = other.length.load();
    silent = other.silent.load();
    return *this;
}

//==============================================================================
MidiBlock::MidiBlock (const MidiBlock& other)
{
    const juce::ScopedLock sl (other.lock);

    chords.reserve (other.chords.size());

    for (const auto& chord : other.chords)
        chords.push_back (std::make_unique<MidiChord> (*chord));

    length = other.length.load();
    loop = other.loop.load();
}

MidiBlock& MidiBlock::operator= (const MidiBlock& other)
{
    if (this != &other)
    {
        // Copy first, so that the locks of two blocks are never held together.
        MidiBlock copy (other);

        const juce::ScopedLock sl (lock);
        chords.swap (copy.chords);
        length = copy.length.load();
        loop = copy.loop.load();
    }

    return *this;
}

juce::ValueTree MidiBlock::toTree (const juce::String& name) const
{
    const juce::ScopedLock sl (lock);
    const auto& ids = noteIds();

    juce::ValueTree tree (name);

    for (size_t j = 0; j < chords.size(); ++j)
    {
        const auto& chord = *chords[j];
        juce::ValueTree child (chordPrefix + juce::String (j));

        for (size_t i = 0; i < ids.size(); ++i)
            child.setProperty (ids[i], chord.notes[i].load(), nullptr);

        child.setProperty (posId, chord.pos.load(), nullptr);
        child.setProperty (lengthId, chord.length.load(), nullptr);
        child.setProperty (silentId, chord.silent.load(), nullptr);
        tree.appendChild (child, nullptr);
    }

    tree.setProperty (loopId, loop.load(), nullptr);
    tree.setProperty (lengthId, length.load(), nullptr);
    return tree;
}

void MidiBlock::fromTree (const juce::ValueTree& tree)
{
    if (! tree.isValid())
        return;

    const juce::ScopedLock sl (lock);

    length = readBars (tree[lengthId], 1.0);
    loop = static_cast<bool> (tree[loopId]);

    // Every child stands for a chord, whatever its name; a corrupt project
    // must not make us allocate without bound, so the count is capped.
    const auto numChords = static_cast<size_t> (juce::jmin (tree.getNumChildren(), maxChords));

    chords.clear();
    chords.reserve (numChords);

    for (size_t j = 0; j < numChords; ++j)
        chords.push_back (std::make_unique<MidiChord>());

    // Chord j reads the first child named "MidiChord" + j. One walk over the
    // children finds them all, however many children a corrupt tree has.
    std::vector<bool> found (numChords, false);

    for (const auto& child : tree)
    {
        const auto j = chordIndexOf (child);

        if (j >= 0 && static_cast<size_t> (j) < numChords && ! found[static_cast<size_t> (j)])
        {
            found[static_cast<size_t> (j)] = true;
            readChord (*chords[static_cast<size_t> (j)], child);
        }
    }
}

//==============================================================================
MidiTrack::MidiTrack (const MidiTrack& other)
{
    const juce::ScopedLock sl (other.lock);

    for (size_t i = 0; i < blocks.size(); ++i)
        blocks[i] = other.blocks[i];
}

MidiTrack& MidiTrack::operator= (const MidiTrack& other)
{
    if (this != &other)
    {
        // Copy first, so that the locks of two tracks are never held together.
        const MidiTrack copy (other);

        const juce::ScopedLock sl (lock);

        for (size_t i = 0; i < blocks.size(); ++i)
            blocks[i] = copy.blocks[i];
    }

    return *this;
}

void MidiTrack::reset()
{
    const juce::ScopedLock sl (lock);

    for (auto& block : blocks)
        block = MidiBlock();
}

juce::ValueTree MidiTrack::toTree() const
{
    const juce::ScopedLock sl (lock);

    juce::ValueTree tree ("MidiTrack");

    for (size_t i = 0; i < blocks.size(); ++i)
        tree.appendChild (blocks[i].toTree ("MidiBlock" + juce::String (i)), nullptr);

    return tree;
}

void MidiTrack::fromTree (const juce::ValueTree& midiTrackTree)
{
    const juce::ScopedLock sl (lock);

    reset();

    for (size_t i = 0; i < blocks.size(); ++i)
        blocks[i].fromTree (midiTrackTree.getChildWithName ("MidiBlock" + juce::String (i)));
}

//==============================================================================
MidiTrack generateDefaultMidiTrack()
{
    // Chord names as a musician reads them: a root from this list, "m" for minor.
    static const juce::StringArray noteNames { "C", "C#Db", "D", "D#Eb", "E", "F",
                                               "F#Gb", "G", "G#Ab", "A", "A#Bb", "B" };

    static const std::array<juce::StringArray, MidiTrack::numBlocks> patterns {
        juce::StringArray { "G", "Em", "C", "D" },  // Verse
        juce::StringArray { "G", "D", "Em", "C" },  // Chorus
        juce::StringArray { "Em", "D", "C", "G" },  // Break
        juce::StringArray { "C", "G", "Am", "F" },  // Bridge
        juce::StringArray { "C", "G", "D", "Em" },  // PreChorus
        juce::StringArray { "G", "C", "D", "G" },   // Intro
        juce::StringArray { "G", "C", "G", "G" },   // Outro
        juce::StringArray {}                        // Air
    };

    MidiTrack track;

    for (size_t i = 0; i < patterns.size(); ++i)
    {
        auto& block = track.blocks[i];
        double pos = 0.0;

        for (const auto& name : patterns[i])
        {
            const auto minor = name.endsWith ("m");
            const auto root = noteNames.indexOf (minor ? name.dropLastCharacters (1) : name);
            jassert (root >= 0);

            auto chord = std::make_unique<MidiChord>();

            for (const auto interval : { 0, minor ? 3 : 4, 7 })
                chord->notes[static_cast<size_t> (60 + root + interval)] = true;

            chord->pos = pos;
            chord->length = 1.0;
            pos += chord->length;

            block.chords.push_back (std::move (chord));
        }
    }

    return track;
}
