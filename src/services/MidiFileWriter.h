// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "model/Meter.h"

#include <juce_audio_basics/juce_audio_basics.h>

/** Standard MIDI files of sequences timed in bars: four quarter notes each, or
    bars of another meter, which the file then names. */
namespace MidiFileWriter
{
constexpr int ticksPerQuarterNote = 960;

/** A format-1 file of one track: a track-name meta event with name, a time
    signature meta event where the meter is not 4/4, then the events of
    sequenceInBars in their order, at bars × 960 ticks × the meter's quarter
    notes (3840 ticks a bar in 4/4). */
juce::MidiFile createFile (const juce::MidiMessageSequence& sequenceInBars, const juce::String& name, Meter meter = {});

/** Writes createFile's file to stream; false if the stream reported a failure. */
bool write (const juce::MidiMessageSequence& sequenceInBars, const juce::String& name, juce::OutputStream& stream,
            Meter meter = {});

/** Writes the file through a temporary file beside target, so that target is
    either replaced whole or left untouched (the result is then false). */
bool writeFile (const juce::File& target, const juce::MidiMessageSequence& sequenceInBars, const juce::String& name,
                Meter meter = {});
} // namespace MidiFileWriter
