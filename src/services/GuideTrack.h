// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "model/Arrangement.h"
#include "model/Meter.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <functional>

namespace Global { class State; }

/** The guide track: the arrangement's height lines as MIDI notes or as a mono
    WAV waveform, for the user to drag into the host. Everything here runs
    without the editor; the editor only starts the drag of the file. */
namespace GuideTrack
{
enum class Style
{
    midiFilled,   // "midi1": every block a filled area under its height line
    midiOutline,  // "midi2": a wall at each block's start and a sloped roof
    audioFull,    // "wav1": height h written as 2h - 1
    audioHalf     // "wav2": height h written as h
};

/** The style a value of the "guide" setting names; false for any other value. */
bool styleFromText (const juce::String& text, Style& result);

bool isMidi (Style style) noexcept;

/** ".mid" or ".wav". */
juce::String extensionOf (Style style);

/** The file name, without extension, of a guide track exported at time:
    "Velarin Guide Track - 5 Mar 2024 3-07-09pm". */
juce::String fileName (juce::Time time);

/** The notes of a MIDI style (for an audio style, none), times in bars from the
    song start. Each block i < markerNames.size() also gets a marker meta event
    with that name at its start, ahead of its notes. */
juce::MidiMessageSequence createMidiSequence (const std::vector<Block>& blocks, const std::vector<Length>& lengths,
                                              Style style, const juce::StringArray& markerNames = {});

//==============================================================================
/** Where the samples of an audio guide track come from: its length and one
    ramp per block that has room for one. */
struct AudioPlan
{
    struct Ramp
    {
        juce::int64 start = 0;
        juce::int64 length = 0;
        int left = 0, right = 0;
    };

    juce::int64 numSamples = 0;
    std::vector<Ramp> ramps;
    std::vector<juce::int64> blockStarts;   // the first sample of every block, ramp or not
};

AudioPlan planAudio (const std::vector<Block>& blocks, const std::vector<Length>& lengths, Tempo tempo, double sampleRate);

/** Samples first .. first + num - 1 of the track, so that a long song can be
    rendered piece by piece into a small buffer. */
void renderSamples (const AudioPlan& plan, Style style, juce::int64 first, float* destination, int num);

/** The whole track in one buffer (one channel); empty for a MIDI style or a
    song too long for one buffer. */
juce::AudioBuffer<float> renderAudio (const std::vector<Block>& blocks, const std::vector<Length>& lengths,
                                      Style style, Tempo tempo, double sampleRate);

/** WAV metadata with a cue point at every block's first sample, labelled with
    cueNames[i] (blocks without a name get no cue). */
juce::StringPairArray createCueMetadata (const AudioPlan& plan, const juce::StringArray& cueNames);

/** Whether a WAV file's 32-bit sizes can hold the track. */
bool fitsInWavFile (const std::vector<Block>& blocks, const std::vector<Length>& lengths, Tempo tempo, double sampleRate);

/** Writes a 16-bit mono WAV file of the track through a temporary file beside
    target, rendering it piece by piece. After each piece carryOn, if given,
    hears the share done (0..1) and may give up by returning false. False
    (target untouched) when it could not be written, was given up or is too
    long for a WAV file. */
bool writeWavFile (const juce::File& target, const std::vector<Block>& blocks, const std::vector<Length>& lengths,
                   Style style, Tempo tempo, double sampleRate, const juce::StringArray& cueNames,
                   const std::function<bool (double)>& carryOn = {});

/** The guide track of song in style, written to target (any extension);
    trackName names the MIDI track, which is in the tempo's meter. False, with
    target untouched, on failure. */
bool writeFile (const juce::File& target, const Arrangement& song, Style style, Tempo tempo, double sampleRate,
                const juce::StringArray& blockNames, const juce::String& trackName);

/** The names the guide track gives the current arrangement's blocks: each
    block's display name, numbered where a name repeats. */
juce::StringArray blockNamesOf (Global::State& global);

//==============================================================================
struct Export
{
    juce::File file;        // empty when the "guide" setting names no style
    bool written = false;
};

/** What the guide button does before its drag: empties the cache folder of
    earlier exports, then writes the current arrangement in the style of the
    "guide" setting into the cache folder, named for now. */
Export exportToCache (Global::State& global, Tempo tempo, double sampleRate, juce::Time now = juce::Time::getCurrentTime());
} // namespace GuideTrack
