// SPDX-License-Identifier: GPL-3.0-or-later
#include "FuzzSamples.h"

#include <algorithm>

namespace FuzzSamples
{
namespace
{
    using T = Block::Type;

    // Compares keys made with each arrangement's own user text and returns the first of the
    // longest; the included list must not be empty, as max_element's result is dereferenced.
    const Arrangement& longestIncluded()
    {
        const auto& included = Arrangements::getIncludedArrangements();
        return *std::max_element (included.begin(), included.end(), [] (const auto& a, const auto& b)
                                  { return a.encryptRAW (a.userName).length() < b.encryptRAW (b.userName).length(); });
    }

    Arrangement everyHeightAndLength()
    {
        std::vector<T> types;

        // Types step by three through Block::numTypes; with the eight types the lengths list
        // takes, they run 0, 3, 6, 1, 4, 7, 2, 5 and repeat, so every type appears.
        for (int i = 0; i < Arrangement::maxBlocks; ++i)
            types.push_back (static_cast<T> ((i * 3) % Block::numTypes));

        Arrangement song ("Thirty Two", Genre::UserDefined, types,
                          { Length::One, Length::Two, Length::Three, Length::Four,
                            Length::Six, Length::Ten, Length::Twentyfour, Length::Thirtytwo });

        // Heights are i % 8 and i * 5 % 8: block 3 gets 3 and 7, and every run of eight blocks
        // gives each side all values 0 to 7.
        for (size_t i = 0; i < song.blocks.size(); ++i)
            song.blocks[i].height = { static_cast<int> (i % 8), static_cast<int> ((i * 5) % 8) };

        song.userName = "Studio 7";
        return song;
    }

    /** A user text as long as a key can carry. */
    Arrangement fullKey()
    {
        Arrangement song ("Full", Genre::JazzBlues, { T::Intro, T::Verse, T::Chorus, T::Outro },
                          std::vector<Length> (Block::numTypes, Length::Sixteen));

        song.userName = juce::String::repeatedString ("a long comment 0 ", 120);

        // Trims one character at a time from the 120 repeats until the arrangement fits a key,
        // leaving the longest user text that fits; a text that already fits stays whole.
        while (! song.fitsInAKey())
            song.userName = song.userName.dropLastCharacters (1);

        return song;
    }

    Arrangement named (const juce::String& name, Genre genre, const std::vector<T>& types)
    {
        // Every length is Eight, so these samples differ only in name, genre and types.
        return Arrangement (name, genre, types, std::vector<Length> (Block::numTypes, Length::Eight));
    }
} // namespace

std::vector<Sample> arrangements()
{
    std::vector<Sample> samples;
    samples.push_back ({ "included-first", Arrangements::getIncludedArrangements().front() });
    samples.push_back ({ "included-longest", longestIncluded() });
    samples.push_back ({ "thirty-two-blocks", everyHeightAndLength() });
    samples.push_back ({ "longest-key", fullKey() });
    // Names with a bracketed number and with (~), the shapes of library names, then a name with
    // multi-byte UTF-8 characters.
    samples.push_back ({ "numbered-name", named ("Song (2)", Genre::EDMHouseElectronic, { T::Chorus }) });
    samples.push_back ({ "save-marker-name", named ("Song (~)", Genre::RBHipHop, { T::Air, T::Break, T::Bridge }) });
    samples.push_back ({ "other-scripts", named (juce::String::fromUTF8 ("Caf\xc3\xa9 \xe2\x98\x95 Lied"), Genre::Ambient,
                                                 { T::PreChorus, T::Chorus }) });
    return samples;
}

void customise (VelarinAudioProcessor& processor)
{
    auto& global = processor.state.global.get();
    // The song-wide arrangement is the longest included one, handed over in encrypted form.
    global.setArrangement (*Arrangement (longestIncluded()).encrypt());
    processor.state.setTheme (Themes::Modern());
    global.sendMidi = true;
    global.posOffset = 2.0;
    global.editorWidth = 900.0f;

    auto& local = processor.state.local;
    local.setMuteMask (T::Chorus, { true, 0.0, 8.0, 8.0 });
    local.setMuteMask (T::Verse, { false, 2.0, 6.0, 8.0 });
    local.bigMuteMask.store ({ false, 4.0, 100.0, 120.0 });
    local.collapsed = true;
    local.beatResolution = 0.25;
    local.smooth = 0.005;
    local.hue = 0.3f;

    // Chords in two blocks only: every chord is 128 attributes of the chunk,
    // and a small chunk keeps the fuzzing fast.
    auto& track = *local.midiTrack;

    // Track blocks are indexed by block type; every block but Verse and Bridge loses its chords.
    for (size_t i = 0; i < track.blocks.size(); ++i)
        if (i != static_cast<size_t> (T::Verse) && i != static_cast<size_t> (T::Bridge))
            track.blocks[i].chords.clear();

    // Two chords in Verse and the one in Bridge make the three chords the track keeps.
    track.blocks[static_cast<size_t> (T::Verse)].chords.resize (2);

    auto& bridge = track.blocks[static_cast<size_t> (T::Bridge)];
    // Bridge stops looping and its only chord becomes silent with length 0.5, so these fields also
    // reach the chunk.
    bridge.loop = false;
    bridge.chords.resize (1);
    bridge.chords.front()->silent = true;
    bridge.chords.front()->length = 0.5;
}

juce::MemoryBlock chunkOf (VelarinAudioProcessor& processor)
{
    juce::MemoryBlock chunk;
    processor.getStateInformation (chunk);
    return chunk;
}

void restore (VelarinAudioProcessor& processor, const juce::MemoryBlock& chunk)
{
    // The chunk's size is cast to int, the type the call takes.
    processor.setStateInformation (chunk.getData(), static_cast<int> (chunk.getSize()));
}
} // namespace FuzzSamples
