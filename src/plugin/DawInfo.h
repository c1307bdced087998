// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "model/Meter.h"

#include <juce_events/juce_events.h>

#include <atomic>

// The audio threads publish the meter: it must never take a lock.
static_assert (std::atomic<Meter>::is_always_lock_free);

/** The host transport as last published by any instance's audio thread; one
    per process, shared by every instance through a SharedResourcePointer. */
struct GlobalDawInfo
{
    std::atomic<bool> isPlaying { false };
    std::atomic<double> bpm { 120.0 };
    std::atomic<double> position { 0.0 };
    std::atomic<Meter> meter { Meter {} };
};

/** Transport and levels as last seen by one instance's audio thread. Every field
    is a single atomic: readers may see a new position with the previous tempo. */
struct DawInfo
{
    juce::SharedResourcePointer<GlobalDawInfo> globalInfo;

    std::atomic<bool> isPlaying { false };
    std::atomic<double> bpm { 120.0 };        // always within 12..360 once taken from the host
    std::atomic<double> position { 0.0 };     // bars from the song start, clamped to the song
    std::atomic<Meter> meter { Meter {} };    // of the song's bars: 4/4 unless they follow the host's
    std::atomic<double> sampleRate { 44100.0 };
    std::atomic<float> inputLevel { 0.0f };
    std::atomic<float> outputLevel { 0.0f };

    /** The name of the host's track, when the host has told one (else empty). */
    juce::String getTrackName() const
    {
        const juce::SpinLock::ScopedLockType sl (trackNameLock);
        return trackName;
    }

    /** From the host, on whichever thread it tells it. */
    void setTrackName (const juce::String& name)
    {
        auto newName = name;
        const juce::SpinLock::ScopedLockType sl (trackNameLock);
        trackName.swapWith (newName);
    }

    static constexpr double minBpm = 12.0;
    static constexpr double maxBpm = 360.0;
    static constexpr double defaultBpm = 120.0;

private:
    mutable juce::SpinLock trackNameLock;
    juce::String trackName;
};
