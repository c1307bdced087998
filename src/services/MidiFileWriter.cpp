#include "services/MidiFileWriter.h"

#include "services/CacheFile.h"

namespace MidiFileWriter
{
juce::MidiFile createFile (const juce::MidiMessageSequence& sequenceInBars, const juce::String& name)
{
    // The track name leads the track, where readers look for it.
    juce::MidiMessageSequence track;
    track.addEvent (juce::MidiMessage::textMetaEvent (3, name).withTimeStamp (0.0));

    for (const auto* event : sequenceInBars)
    {
        auto message = event->message;
        message.setTimeStamp (message.getTimeStamp() * ticksPerBar);
        track.addEvent (message);
    }

    juce::MidiFile file;
    file.setTicksPerQuarterNote (ticksPerQuarterNote);
    file.addTrack (track);
    return file;
}

bool write (const juce::MidiMessageSequence& sequenceInBars, const juce::String& name, juce::OutputStream& stream)
{
    return createFile (sequenceInBars, name).writeTo (stream, 1);
}

bool writeFile (const juce::File& target, const juce::MidiMessageSequence& sequenceInBars, const juce::String& name)
{
    return Cache::CacheFile::writeThroughTemporary (target, [&] (juce::OutputStream& stream)
                                                    { return write (sequenceInBars, name, stream); });
}
} // namespace MidiFileWriter
