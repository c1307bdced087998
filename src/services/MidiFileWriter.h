#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

/** Standard MIDI files of sequences timed in bars (four quarter notes each). */
namespace MidiFileWriter
{
constexpr int ticksPerQuarterNote = 960;
constexpr double ticksPerBar = 4.0 * ticksPerQuarterNote;

/** A format-1 file of one track: a track-name meta event with name, then the
    events of sequenceInBars in their order, at bars × 3840 ticks. */
juce::MidiFile createFile (const juce::MidiMessageSequence& sequenceInBars, const juce::String& name);

/** Writes createFile's file to stream; false if the stream reported a failure. */
bool write (const juce::MidiMessageSequence& sequenceInBars, const juce::String& name, juce::OutputStream& stream);

/** Writes the file through a temporary file beside target, so that target is
    either replaced whole or left untouched (the result is then false). */
bool writeFile (const juce::File& target, const juce::MidiMessageSequence& sequenceInBars, const juce::String& name);
} // namespace MidiFileWriter
