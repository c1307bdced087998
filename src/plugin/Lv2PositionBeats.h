// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <lv2/atom/atom.h>
#include <lv2/urid/urid.h>

#include <cstdint>
#include <optional>

/** Ardour tells an LV2 plug-in where its transport stands by the bar and the
    beat within the bar (time:bar, time:barBeat), and sends no time:beat, the
    position from the timeline's start, which is all the framework's wrapper
    reads of a position. This gives the wrapper a block's events with the
    missing time:beat added to each position report that lacks it, worked out
    from the bar, the beat within it and the meter, in quarter notes as the
    wrapper reads it; the host's own events are never changed.

    Ardour (7) tells the part of a beat shorter than a quarter note in quarter
    notes: half-way through an eighth of 6/8 is told as a quarter of a beat.
    For a host that offers Ardour's own features, such a part is read so.

    Made with the instance; used on the audio thread: no allocation, no lock. */
class Lv2PositionBeats
{
public:
    explicit Lv2PositionBeats (const LV2_URID_Map& map, bool beatPartsInQuarterNotes = false);

    /** The host's events, or a copy of them with time:beat added where a
        position report lacks it. A copy that would not fit in the room kept for
        it is not made: the host's events are passed on as they are. */
    const LV2_Atom_Sequence* complete (const LV2_Atom_Sequence* events) noexcept;

    /** Bytes of room for the copy. */
    static constexpr uint32_t capacity = 8192;

private:
    /** The quarter notes to add to an event, if it is a position report without them. */
    std::optional<double> missingBeat (const LV2_Atom_Event& event) const noexcept;
    std::optional<double> numberOf (const LV2_Atom* atom) const noexcept;

    bool beatPartsInQuarterNotes;
    LV2_URID sequence, object, blank, position, beat, bar, barBeat, beatsPerBar, beatUnit;
    LV2_URID atomInt, atomLong, atomFloat, atomDouble;

    alignas (8) unsigned char copy[capacity];
};
