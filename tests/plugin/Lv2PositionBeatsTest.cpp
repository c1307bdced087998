// SPDX-License-Identifier: GPL-3.0-or-later
#include "plugin/Lv2PositionBeats.h"
#include "plugin/Lv2AtomHelpers.h"

#include <lv2/midi/midi.h>
#include <lv2/time/time.h>

#include <gtest/gtest.h>

#include <map>
#include <optional>
#include <string>
#include <vector>

namespace
{
/** A host's URID map. */
class UridMap
{
public:
    // Gives each new URI the next number, starting at 1, and hands back the stored number for a
    // URI already seen: try_emplace leaves an existing entry alone. Requests for A, B, then A
    // again return 1, 2, 1, so 0 is never issued.
    LV2_URID operator() (const char* uri) { return ids.try_emplace (uri, static_cast<LV2_URID> (ids.size() + 1)).first->second; }

    // The LV2 map feature carries this object as its handle, and the lambda casts it back, so the
    // UridMap must stay at the same address while anything holds the feature.
    LV2_URID_Map feature { this, [] (LV2_URID_Map_Handle handle, const char* uri) { return (*static_cast<UridMap*> (handle)) (uri); } };

private:
    std::map<std::string, LV2_URID> ids;
};

/** A position report's properties, as a host may send them. */
struct Report
{
    std::optional<double> beat;
    std::optional<long> bar;
    std::optional<float> barBeat;
    // Meter fields are always written, so a report defaults to 4/4. The optional fields are
    // written only when set.
    float beatsPerBar = 4.0f;
    int beatUnit = 4;
};

/** Writes a block's events the way hosts do, with the SDK's forge. */
class Events
{
public:
    // Opens a sequence in frame units and leaves its frame open. The forge adds each later write
    // to the size of every open frame, so get() sees a complete sequence of all events added so
    // far.
    explicit Events (UridMap& mapToUse) : map (mapToUse)
    {
        lv2_atom_forge_init (&forge, &map.feature);
        // A buffer of uint64_t keeps the atoms 8-byte aligned. 8192 words give 65536 bytes.
        lv2_atom_forge_set_buffer (&forge, reinterpret_cast<uint8_t*> (buffer.data()), buffer.size() * sizeof (uint64_t));
        lv2_atom_forge_sequence_head (&forge, &sequence, 0);
    }

    void addPosition (int64_t frame, const Report& report)
    {
        lv2_atom_forge_frame_time (&forge, frame);
        LV2_Atom_Forge_Frame object;
        // Object id 0, of type time:Position. Frame and speed are fixed, since only the beat
        // fields matter to these tests.
        lv2_atom_forge_object (&forge, &object, 0, map (LV2_TIME__Position));
        lv2_atom_forge_key (&forge, map (LV2_TIME__frame));
        lv2_atom_forge_long (&forge, 96000);
        lv2_atom_forge_key (&forge, map (LV2_TIME__speed));
        lv2_atom_forge_float (&forge, 1.0f);

        // barBeat, bar and beat are added only when present, each with the atom type read()
        // expects: float, long and double.
        if (report.barBeat)
        {
            lv2_atom_forge_key (&forge, map (LV2_TIME__barBeat));
            lv2_atom_forge_float (&forge, *report.barBeat);
        }

        if (report.bar)
        {
            lv2_atom_forge_key (&forge, map (LV2_TIME__bar));
            lv2_atom_forge_long (&forge, *report.bar);
        }

        if (report.beat)
        {
            lv2_atom_forge_key (&forge, map (LV2_TIME__beat));
            lv2_atom_forge_double (&forge, *report.beat);
        }

        lv2_atom_forge_key (&forge, map (LV2_TIME__beatUnit));
        lv2_atom_forge_int (&forge, report.beatUnit);
        lv2_atom_forge_key (&forge, map (LV2_TIME__beatsPerBar));
        lv2_atom_forge_float (&forge, report.beatsPerBar);
        lv2_atom_forge_key (&forge, map (LV2_TIME__beatsPerMinute));
        // The tempo is fixed at 90 BPM.
        lv2_atom_forge_float (&forge, 90.0f);
        lv2_atom_forge_pop (&forge, &object);
    }

    /** Some other event: three bytes of MIDI. */
    void addMidi (int64_t frame)
    {
        const uint8_t noteOn[] { 0x90, 60, 100 };
        lv2_atom_forge_frame_time (&forge, frame);
        // An atom header of size 3 is followed by the bytes, which the forge pads to 8. Each MIDI
        // event therefore takes 24 bytes in the sequence, counting its time.
        lv2_atom_forge_atom (&forge, sizeof (noteOn), map (LV2_MIDI__MidiEvent));
        lv2_atom_forge_write (&forge, noteOn, sizeof (noteOn));
    }

    // Reads the sequence in place at the start of the buffer.
    const LV2_Atom_Sequence* get() { return reinterpret_cast<const LV2_Atom_Sequence*> (buffer.data()); }

private:
    UridMap& map;
    std::vector<uint64_t> buffer = std::vector<uint64_t> (8192, 0);
    LV2_Atom_Forge forge;
    LV2_Atom_Forge_Frame sequence;
};

/** What a reader of the events finds: each event's time and type, and a position's beat. */
struct Found
{
    int64_t frame;
    LV2_URID type;
    std::optional<double> beat;
    std::optional<float> barBeat;
    std::optional<int64_t> bar;
};

// Walks every event of a sequence, keeping its time and body type. For object events it also reads
// beat, barBeat and bar, leaving each empty when its key is absent.
std::vector<Found> read (const LV2_Atom_Sequence* events, UridMap& map)
{
    std::vector<Found> found;

    for (auto* event = lv2_atom_sequence_begin (&events->body);
         ! lv2_atom_sequence_is_end (&events->body, events->atom.size, event);
         event = lv2_atom_sequence_next (event))
    {
        // Events hold frames because the sequence was opened with unit 0.
        Found f { event->time.frames, event->body.type, {}, {}, {} };

        if (event->body.type == map (LV2_ATOM__Object))
        {
            const LV2_Atom *beat = nullptr, *barBeat = nullptr, *bar = nullptr;
            // The key/pointer pairs end with 0. A key not found leaves its pointer null.
            lv2_atom_object_get (reinterpret_cast<const LV2_Atom_Object*> (&event->body),
                                 map (LV2_TIME__beat), &beat, map (LV2_TIME__barBeat), &barBeat, map (LV2_TIME__bar), &bar, 0);

            // A beat of any type but double stays empty, so a completion that wrote another type
            // fails the has_value checks.
            if (beat != nullptr && beat->type == map (LV2_ATOM__Double))
                f.beat = reinterpret_cast<const LV2_Atom_Double*> (beat)->body;
            if (barBeat != nullptr)
                f.barBeat = reinterpret_cast<const LV2_Atom_Float*> (barBeat)->body;
            if (bar != nullptr)
                f.bar = reinterpret_cast<const LV2_Atom_Long*> (bar)->body;
        }

        found.push_back (f);
    }

    return found;
}
} // namespace

// Expected value is (bar × beatsPerBar + barBeat) × 4 / beatUnit. For 6/8, bar 2, beat 3 that is
// (12 + 3) × 0.5 = 7.5.
TEST (Lv2PositionBeats, AReportByBarAndBeatGetsItsPositionInQuarterNotes)
{
    struct Case { const char* what; Report report; double quarterNotes; };

    const Case cases[] = {
        { "4/4, bar 3 (from 0), beat 2.5", { {}, 3, 2.5f, 4.0f, 4 }, 14.5 },
        { "at the very start", { {}, 0, 0.0f, 4.0f, 4 }, 0.0 },
        { "6/8: eighths", { {}, 2, 3.0f, 6.0f, 8 }, 7.5 },
        { "3/4", { {}, 10, 1.25f, 3.0f, 4 }, 31.25 },
        { "2/2: halves", { {}, 1, 1.5f, 2.0f, 2 }, 7.0 },
    };

    for (const auto& c : cases)
    {
        UridMap map;
        Lv2PositionBeats beats (map.feature);
        Events events (map);
        // MIDI on both sides of the report, at frames 0 and 100, shows that the copy keeps its
        // neighbours and their times.
        events.addMidi (0);
        events.addPosition (17, c.report);
        events.addMidi (100);

        const auto* completed = beats.complete (events.get());
        // A different pointer means a completed copy was made. The input sequence is left as it
        // was.
        ASSERT_NE (completed, events.get()) << c.what;

        // The same events at the same times, the report now with its beat and all it had.
        const auto before = read (events.get(), map);
        const auto after = read (completed, map);
        ASSERT_EQ (after.size(), 3u) << c.what;

        for (size_t i = 0; i < after.size(); ++i)
        {
            EXPECT_EQ (after[i].frame, before[i].frame) << c.what;
            EXPECT_EQ (after[i].type, before[i].type) << c.what;
            EXPECT_EQ (after[i].barBeat, before[i].barBeat) << c.what;
            EXPECT_EQ (after[i].bar, before[i].bar) << c.what;
        }

        // Index 1 is the position report.
        ASSERT_TRUE (after[1].beat.has_value()) << c.what;
        EXPECT_DOUBLE_EQ (*after[1].beat, c.quarterNotes) << c.what;

        // The MIDI after it is whole.
        auto* last = lv2_atom_sequence_begin (&completed->body);
        // Skips to the third event. Its size and its byte 60 show that the copy did not shift or
        // cut the event after the grown object.
        last = lv2_atom_sequence_next (lv2_atom_sequence_next (last));
        ASSERT_EQ (last->body.size, 3u);
        EXPECT_EQ (reinterpret_cast<const uint8_t*> (last + 1)[1], 60) << c.what;
    }
}

TEST (Lv2PositionBeats, ArdoursPartsOfBeatsShorterThanAQuarterNoteAreReadInQuarterNotes)
{
    // Ardour tells half-way through an eighth as a quarter of a beat: its
    // ticks count quarter notes. Beats of a quarter note or longer are read as told.
    struct Case { const char* what; Report report; double ardour, others; };

    const Case cases[] = {
        { "6/8, half-way through beat 3", { {}, 2, 3.25f, 6.0f, 8 }, 7.75, 7.625 },
        { "12/8, on beat 5", { {}, 1, 5.0f, 12.0f, 8 }, 8.5, 8.5 },
        { "7/16, half-way through beat 0", { {}, 1, 0.125f, 7.0f, 16 }, 1.875, 1.78125 },
        { "3/4, half-way through beat 1", { {}, 4, 1.5f, 3.0f, 4 }, 13.5, 13.5 },
        { "2/2, half-way through beat 1", { {}, 1, 1.5f, 2.0f, 2 }, 7.0, 7.0 },
    };

    for (const auto& c : cases)
    {
        // Each case is run with the Ardour flag both on and off. Meters of a quarter note or
        // longer expect the same result either way.
        for (const bool ardour : { true, false })
        {
            UridMap map;
            Lv2PositionBeats beats (map.feature, ardour);
            Events events (map);
            events.addPosition (0, c.report);

            const auto after = read (beats.complete (events.get()), map);
            ASSERT_EQ (after.size(), 1u) << c.what;
            ASSERT_TRUE (after[0].beat.has_value()) << c.what;
            EXPECT_DOUBLE_EQ (*after[0].beat, ardour ? c.ardour : c.others) << c.what << (ardour ? ", Ardour" : "");
        }
    }
}

// Each case must return the very pointer it was given: null for null, and the input sequence when
// there is no report, the beat is already there, bar or barBeat is missing, or the beat unit is 0.
TEST (Lv2PositionBeats, WhatNeedsNothingOrCannotBeCompletedIsPassedOnAsItIs)
{
    UridMap map;
    Lv2PositionBeats beats (map.feature);
    EXPECT_EQ (beats.complete (nullptr), nullptr);

    struct Case { const char* what; std::optional<Report> report; };

    const Case cases[] = {
        { "no report", {} },
        { "a report with its beat", Report { 14.5, 3, 2.5f, 4.0f, 4 } },
        { "a report without the beat within the bar", Report { {}, 3, {}, 4.0f, 4 } },
        { "a report without the bar", Report { {}, {}, 2.5f, 4.0f, 4 } },
        { "a meter of no beat unit", Report { {}, 3, 2.5f, 4.0f, 0 } },
    };

    for (const auto& c : cases)
    {
        // One Lv2PositionBeats serves every case, so a call that passes its input on must leave it
        // fit for the next.
        Events events (map);
        events.addMidi (0);

        if (c.report)
            events.addPosition (0, *c.report);

        EXPECT_EQ (beats.complete (events.get()), events.get()) << c.what;
    }
}

TEST (Lv2PositionBeats, EventsBeyondTheRoomForACopyArePassedOnAsTheyAre)
{
    UridMap map;
    Lv2PositionBeats beats (map.feature);
    Events events (map);
    // A report that could be completed, so only the lack of room keeps the input as it is.
    events.addPosition (0, { {}, 3, 2.5f, 4.0f, 4 });

    // 16 bytes of header and 8 of MIDI each: past the room well before the end.
    for (uint32_t i = 0; i < Lv2PositionBeats::capacity / 24 + 1; ++i)
        events.addMidi (i);

    // capacity / 24 + 1 MIDI events of 24 bytes each already exceed capacity, before the report is
    // counted.
    EXPECT_EQ (beats.complete (events.get()), events.get());
}
