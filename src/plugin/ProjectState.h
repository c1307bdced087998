// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "state/State.h"

/** The chunk a host keeps for every instance in its project: "VC2!", the
    length, the single-line XML of a "VelarinState" tree holding the song-wide
    part ("Global") and the instance's own part ("Local"), and a zero byte. */
namespace ProjectState
{
juce::ValueTree createTree (const State& state);

/** Writes the chunk of state into destData. */
void write (const State& state, juce::MemoryBlock& destData);

/** What a restore put in place. */
struct Restored
{
    bool accepted = false; // a complete chunk of ours: the instance's own part is in place
    bool songWide = false; // and the song-wide part too: the song, the theme, the options

    explicit operator bool() const noexcept { return accepted; }
};

/** Restores a chunk, on whatever thread calls, and tells no editor (see
    tellEditors). Anything that is not a complete chunk of ours changes
    nothing. The instance's own part is always applied; the song-wide part
    when this is the sole instance in the process, or when no project has yet
    applied one and the song is still the one the process started with. */
Restored read (State& state, const void* data, int sizeInBytes);

/** Restores an already parsed tree (see read). */
Restored restoreTree (State& state, const juce::ValueTree& tree);

/** Tells every open editor what a restore changed. Message thread. */
void tellEditors (State& state, Restored restored);

/** The XML of a chunk, or nullptr when data is not a chunk that parses safely. */
std::unique_ptr<juce::XmlElement> parseChunk (const void* data, int sizeInBytes);
} // namespace ProjectState
