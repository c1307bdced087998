#pragma once

#include "model/Meter.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <cstdint>
#include <optional>

/** Where the host's transport stands in bars of the host's own meter, counted
    from the timeline's start: what the song's bars are when they follow the
    host's meter.

    A host tells it in one of three ways:
    - the bar's number and the meter (LV2: Ardour's time:bar, with the beat
      within the bar, which the LV2 module turns into quarter notes as if
      every bar before had the present meter);
    - where the present bar starts, in quarter notes, and the meter (VST3): the
      bar's number is then counted, bar by bar, from the last bar whose number
      was known. A bar that starts where the one before ends is the next one;
      a move to another bar of the same meter is counted on that meter's grid;
      any other move (the first report, or a jump across a change of meter)
      takes every bar before to have the present meter, which is exact in a
      timeline of one meter and is corrected by the next pass over its start;
    - the meter alone: bars of the present meter from the timeline's start.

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

    /** Forgets the bar counted last (the host's transport may start anywhere). */
    void reset() noexcept { known.reset(); }

private:
    /** A bar whose number is known, where it starts and how long it is, in quarter notes. */
    struct Bar
    {
        std::int64_t number = 0;
        double start = 0.0;
        double length = 4.0;
    };

    /** The number of the bar that starts at start and is length long. */
    std::int64_t numberOf (double start, double length) const noexcept;

    std::optional<Bar> known;
};
