// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "plugin/PluginProcessor.h"

// The content the seed corpus is made of, and the project-state target starts from.

namespace FuzzSamples
{
struct Sample
{
    juce::String label;
    Arrangement song;
};

/** Arrangements of every shape the program makes: included ones (the longest
    among them), 32 blocks with every height and length, a key's worth of user
    text, library names with numbers and the save marker, other scripts. */
std::vector<Sample> arrangements();

/** Gives the processor's instance, and the song-wide state, values unlike a
    fresh one's everywhere: an included arrangement, masks on some types and on
    the whole song, a MIDI track of three chords (one silent), another theme and options. */
void customise (VelarinAudioProcessor& processor);

/** The processor's project chunk. */
juce::MemoryBlock chunkOf (VelarinAudioProcessor& processor);

/** Hands the processor a chunk, as a host restoring a project does. */
void restore (VelarinAudioProcessor& processor, const juce::MemoryBlock& chunk);
} // namespace FuzzSamples
