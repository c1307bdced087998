// SPDX-License-Identifier: GPL-3.0-or-later
#include "services/MidiFileWriter.h"

#include "services/CacheFile.h"

namespace MidiFileWriter
{
juce::MidiFile createFile (const juce::MidiMessageSequence& sequenceInBars, const juce::String& name, Meter meter)
{
    // The track name leads the track, where readers look for it; a file
    // without a time signature is in 4/4.
    juce::MidiMessageSequence track;
    track.addEvent (juce::MidiMessage::textMetaEvent (3, name).withTimeStamp (0.0));

    // An invalid meter falls back to the default, which the next check treats as needing no time
    // signature event.
    if (! meter.isValid())
        meter = {};

    if (meter != Meter {})
        track.addEvent (juce::MidiMessage::timeSignatureMetaEvent (meter.numerator, meter.denominator).withTimeStamp (0.0));

    // Events arrive timed in bars and are scaled to ticks: in 4/4 this is 4 × 960 = 3840 ticks per
    // bar, so an event at bar 2.5 lands on tick 9600.
    const auto ticksPerSongBar = meter.quarterNotesPerBar() * ticksPerQuarterNote;

    for (const auto* event : sequenceInBars)
    {
        auto message = event->message;
        message.setTimeStamp (message.getTimeStamp() * ticksPerSongBar);
        track.addEvent (message);
    }

    juce::MidiFile file;
    file.setTicksPerQuarterNote (ticksPerQuarterNote);
    file.addTrack (track);
    return file;
}

bool write (const juce::MidiMessageSequence& sequenceInBars, const juce::String& name, juce::OutputStream& stream,
            Meter meter)
{
    // The second argument asks for a format-1 file; the result is false only when the stream
    // reports a failure.
    return createFile (sequenceInBars, name, meter).writeTo (stream, 1);
}

bool writeFile (const juce::File& target, const juce::MidiMessageSequence& sequenceInBars, const juce::String& name,
                Meter meter)
{
    // The temporary file beside target means a failed write leaves target as it was.
    return Cache::CacheFile::writeThroughTemporary (target, [&] (juce::OutputStream& stream)
                                                    { return write (sequenceInBars, name, stream, meter); });
}
} // namespace MidiFileWriter
