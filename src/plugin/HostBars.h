// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "model/Meter.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <cstdint>
#include <optional>

/** Where the host's transport stands in bars of the host's own meter, counted
    from the timeline's start: what the song's bars are when they follow the
    host's meter.

    An LV2 host (Ardour) names the bar and the meter with every report, and
    the LV2 module turns the beat within the bar into quarter notes as if
    every bar before had the present meter: the bar's number holds across
    changes of meter.

    A VST3 host tells the quarter notes and the meter; where the present bar
    starts it may tell too, but not always right (Ardour 7 tells where the
    next bar would start if every bar were four quarter notes), and never the
    bar's number. So the bars are counted here, bar by bar: while the meter
    stays, on the grid of the last bar whose number is known; when it changes
    as the song plays on, from the bar line just crossed. A jump to a place of
    another meter takes every bar before it to have the present meter, which
    is right in a timeline of one meter, and is set right by the next pass
    over the change from before it. A host that tells the meter alone is
    counted the same way.

    Used on the audio thread alone: no allocation, no lock. */
class HostBars
{
public:
    using PositionInfo = juce::AudioPlayHead::PositionInfo;

    struct Position
    {
        double bars = 0.0;   // from the timeline's start
        Meter meter;         // of the bar it lies in
    };

    /** The position a report gives; nothing when it tells no valid meter or no
        position in quarter notes. */
    std::optional<Position> follow (const PositionInfo& report) noexcept;

    /** Forgets the bars counted (the host's transport may start anywhere). */
    void reset() noexcept { known.reset(); }

private:
    /** A bar whose number is known, where it starts and how long it is, in quarter notes. */
    struct Bar
    {
        std::int64_t number = 0;
        double start = 0.0;
        double length = 4.0;
    };

    /** The bar at quarterNotes of a timeline of bars of length from its start. */
    static Bar estimate (double quarterNotes, double length) noexcept;

    std::optional<Bar> known;
    double lastQuarterNotes = 0.0;
};
