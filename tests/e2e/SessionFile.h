// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <juce_core/juce_core.h>

#include <map>
#include <memory>

/** An Ardour 7 session file (<name>.ardour), edited where Ardour 7.3 has no
    headless tool: regions playing audio files, the range that ardour7-export
    renders, and the state that Ardour restores into a track's Velarin. */
class SessionFile
{
public:
    SessionFile (const juce::File& folder, const juce::String& name);

    bool isValid() const { return root != nullptr; }

    /** Where Ardour looks for the session's own audio files. */
    juce::File audioFolder() const;

    /** Places one region at the start of the track's playlist, numSamples long,
        playing one file of audioFolder() per channel of the track. */
    bool addRegion (const juce::String& track, const juce::StringArray& filePerChannel, juce::int64 numSamples);

    /** The stretch of the timeline that ardour7-export renders, in samples. */
    void setSessionRange (juce::int64 start, juce::int64 end);

    /** The plug-in's own chunk ("VC2!" ...) inside the state Ardour saved for the
        track's Velarin (VST3 or LV2); empty if there is none. */
    juce::MemoryBlock getPluginChunk (const juce::String& track) const;

    /** Replaces that chunk, leaving the rest of Ardour's record as it was. An
        LV2's state lives in a file of its own, which is written at once. */
    bool setPluginChunk (const juce::String& track, const juce::MemoryBlock& chunk);

    bool save() const;

private:
    juce::XmlElement* findRoute (const juce::String& track) const;
    juce::XmlElement* findProcessor (const juce::String& track) const;
    juce::XmlElement* findStateElement (const juce::String& track) const;
    juce::File lv2StateFile (const juce::String& track) const;
    juce::String sourceIdFor (const juce::String& fileName);
    juce::String newId();
    juce::String timeOf (juce::int64 samples) const;

    juce::File file;
    std::unique_ptr<juce::XmlElement> root;
    std::map<juce::String, juce::String> sourceIds;
};
