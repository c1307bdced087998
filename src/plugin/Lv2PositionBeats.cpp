// SPDX-License-Identifier: GPL-3.0-or-later
#include "plugin/Lv2PositionBeats.h"
#include "plugin/Lv2AtomHelpers.h"

#include <lv2/time/time.h>

#include <cmath>
#include <cstring>

// Each URI is mapped once here, so the audio thread compares only integers.
Lv2PositionBeats::Lv2PositionBeats (const LV2_URID_Map& map, bool beatPartsInQuarters)
    : beatPartsInQuarterNotes (beatPartsInQuarters)
{
    const auto id = [&map] (const char* uri) { return map.map (map.handle, uri); };
    sequence = id (LV2_ATOM__Sequence);
    object = id (LV2_ATOM__Object);
    blank = id (LV2_ATOM__Blank);
    position = id (LV2_TIME__Position);
    beat = id (LV2_TIME__beat);
    bar = id (LV2_TIME__bar);
    barBeat = id (LV2_TIME__barBeat);
    beatsPerBar = id (LV2_TIME__beatsPerBar);
    beatUnit = id (LV2_TIME__beatUnit);
    atomInt = id (LV2_ATOM__Int);
    atomLong = id (LV2_ATOM__Long);
    atomFloat = id (LV2_ATOM__Float);
    atomDouble = id (LV2_ATOM__Double);
}

// Reads an Int, Long, Float or Double atom as a double. It gives nothing for a null atom, any
// other type, a body shorter than the value, or a value that is not finite. memcpy reads the body
// without relying on its alignment.
std::optional<double> Lv2PositionBeats::numberOf (const LV2_Atom* atom) const noexcept
{
    if (atom == nullptr)
        return {};

    const auto* body = reinterpret_cast<const unsigned char*> (atom + 1);
    const auto read = [&] (auto value) -> std::optional<double>
    {
        if (atom->size < sizeof (value))
            return {};

        std::memcpy (&value, body, sizeof (value));
        return std::isfinite (static_cast<double> (value)) ? std::optional<double> (static_cast<double> (value)) : std::nullopt;
    };

    if (atom->type == atomInt)    return read (int32_t {});
    if (atom->type == atomLong)   return read (int64_t {});
    if (atom->type == atomFloat)  return read (float {});
    if (atom->type == atomDouble) return read (double {});
    return {};
}

std::optional<double> Lv2PositionBeats::missingBeat (const LV2_Atom_Event& event) const noexcept
{
    // A position report must be an object or a blank with at least the object body's id and otype.
    if ((event.body.type != object && event.body.type != blank) || event.body.size < sizeof (LV2_Atom_Object_Body))
        return {};

    const auto& report = reinterpret_cast<const LV2_Atom_Object&> (event.body);

    if (report.body.otype != position)
        return {};

    const LV2_Atom *hasBeat = nullptr, *barAtom = nullptr, *barBeatAtom = nullptr, *perBarAtom = nullptr, *unitAtom = nullptr;
    LV2_Atom_Object_Query query[] { { beat, &hasBeat }, { bar, &barAtom }, { barBeat, &barBeatAtom },
                                    { beatsPerBar, &perBarAtom }, { beatUnit, &unitAtom }, LV2_ATOM_OBJECT_QUERY_END };
    // Only the keys found in the report have their pointers set; the rest stay null and numberOf
    // turns them into empty values.
    lv2_atom_object_query (&report, query);

    const auto bars = numberOf (barAtom);
    const auto beatsInBar = numberOf (barBeatAtom);
    const auto perBar = numberOf (perBarAtom);
    const auto unit = numberOf (unitAtom);

    // A report that already has time:beat is left alone. A zero or negative unit is refused, since
    // it would divide by zero below.
    if (hasBeat != nullptr || ! bars || ! beatsInBar || ! perBar || ! unit || *unit <= 0.0)
        return {};

    // In 4/4, bar 2 at barBeat 1.5 gives (2 * 4 + 1.5) * 4 / 4 = 9.5 quarter notes.
    auto inBar = *beatsInBar;

    // 6/8 with barBeat 2.25: whole is 2, and the part 0.25 becomes 0.25 * 8 / 4 = 0.5, so inBar is
    // 2.5 eighths. At bar 3 this gives (3 * 6 + 2.5) * 4 / 8 = 10.25 quarter notes.
    if (beatPartsInQuarterNotes && *unit > 4.0)
    {
        const auto whole = std::floor (inBar);
        inBar = whole + (inBar - whole) * *unit / 4.0;
    }

    // Every bar before has the present meter: what the report tells allows no better.
    return (*bars * *perBar + inBar) * 4.0 / *unit;
}

const LV2_Atom_Sequence* Lv2PositionBeats::complete (const LV2_Atom_Sequence* events) noexcept
{
    // Null, non-sequence or truncated input is passed through unchanged.
    if (events == nullptr || events->atom.type != sequence || events->atom.size < sizeof (LV2_Atom_Sequence_Body))
        return events;

    const auto* first = lv2_atom_sequence_begin (&events->body);
    const auto isEnd = [events] (const LV2_Atom_Event* event)
    { return lv2_atom_sequence_is_end (&events->body, events->atom.size, event); };

    bool anyMissing = false;

    // The first pass stops at the first report lacking a beat; without one, no copy is made at
    // all.
    for (auto* event = first; ! isEnd (event) && ! anyMissing; event = lv2_atom_sequence_next (event))
        anyMissing = missingBeat (*event).has_value();

    if (! anyMissing)
        return events;

    // The copy lives in this object's buffer and is overwritten on the next call. The sequence's
    // type and body header (unit, pad) are kept as they are.
    auto* out = reinterpret_cast<LV2_Atom_Sequence*> (copy);
    out->atom.type = events->atom.type;
    out->body = events->body;
    uint32_t used = sizeof (LV2_Atom) + sizeof (LV2_Atom_Sequence_Body);

    // The added property: key, context, a double atom's header, the double.
    constexpr auto added = static_cast<uint32_t> (sizeof (LV2_Atom_Property_Body) + sizeof (double));

    for (auto* event = first; ! isEnd (event); event = lv2_atom_sequence_next (event))
    {
        const auto quarterNotes = missingBeat (*event);
        // The original body is padded to 8 bytes so the appended property starts aligned: a
        // 40-byte body grows to 40 + 24 = 64 bytes.
        const auto bodySize = quarterNotes ? lv2_atom_pad_size (event->body.size) + added : event->body.size;
        const auto eventSize = lv2_atom_pad_size (static_cast<uint32_t> (sizeof (LV2_Atom_Event)) + bodySize);

        // used never exceeds capacity, so the subtraction cannot wrap. If any event does not fit,
        // the whole copy is abandoned.
        if (eventSize > capacity - used)
            return events;

        auto* at = copy + used;
        // Zeroing first leaves the padding bytes defined.
        std::memset (at, 0, eventSize);
        std::memcpy (at, event, sizeof (LV2_Atom_Event) + event->body.size);

        if (quarterNotes)
        {
            auto* property = reinterpret_cast<LV2_Atom_Property_Body*> (at + sizeof (LV2_Atom_Event) + lv2_atom_pad_size (event->body.size));
            property->key = beat;
            property->context = 0;
            property->value = { static_cast<uint32_t> (sizeof (double)), atomDouble };
            std::memcpy (property + 1, &*quarterNotes, sizeof (double));
            // The object's properties run to the end of its body size, so growing that size is
            // what makes readers find the added time:beat.
            reinterpret_cast<LV2_Atom_Event*> (at)->body.size = bodySize;
        }

        used += eventSize;
    }

    // The atom's size counts the body only, not its own header.
    out->atom.size = used - static_cast<uint32_t> (sizeof (LV2_Atom));
    return out;
}
