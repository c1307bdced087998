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

/** Restores a chunk. Anything that is not a complete chunk of ours changes
    nothing and returns false. The song-wide part is applied only when this is
    the sole instance in the process; the instance's own part always is. */
bool read (State& state, const void* data, int sizeInBytes);

/** Restores an already parsed tree (see read). */
bool restoreTree (State& state, const juce::ValueTree& tree);

/** The XML of a chunk, or nullptr when data is not a chunk that parses safely. */
std::unique_ptr<juce::XmlElement> parseChunk (const void* data, int sizeInBytes);
} // namespace ProjectState
