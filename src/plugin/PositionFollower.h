// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

#include <cstdint>

/** Follows a transport that the host reports now and then rather than for every
    block. LV2 hosts send the position as an event when it changes: Ardour when
    the transport starts, stops or moves and when the tempo changes, and the
    framework's wrapper gives the processor no position for the blocks between.

    Between reports the position moves on with the samples played. A report
    that gives quarter notes is taken as it is (the LV2 module works them out
    from Ardour's bar and beat). One that gives none where the transport was
    already heading (the same sample: a tempo change, or a start or stop in
    place) keeps the position followed. Any other (a move) is worked out from
    its time at its tempo, kept within the bar it names: exact where one tempo
    holds from the timeline's start.

    Used on the audio thread alone: no allocation, no lock. */
class PositionFollower
{
public:
    using PositionInfo = juce::AudioPlayHead::PositionInfo;

    /** The position at the start of a block of numSamples: the host's report
        for it (nothing when it sent none), completed, or the position followed
        so far. Nothing until the first report. */
    juce::Optional<PositionInfo> follow (const juce::Optional<PositionInfo>& report, int numSamples, double sampleRate) noexcept;

private:
    /** Where the transport stands now, from the last report and the samples played since. */
    double quarterNotesNow (double sampleRate) const noexcept;
    juce::Optional<int64_t> sampleNow() const noexcept;

    double quarterNotesOf (const PositionInfo& report, double bpm, double sampleRate) const noexcept;

    // The last report, completed with where it put the transport and its tempo.
    juce::Optional<PositionInfo> last;
    int64_t samplesPlayed = 0; // since then
};
