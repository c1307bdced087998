// SPDX-License-Identifier: GPL-3.0-or-later
#include "plugin/HostBars.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{
using PositionInfo = juce::AudioPlayHead::PositionInfo;
using TimeSignature = juce::AudioPlayHead::TimeSignature;

/** A VST3 host's report: the quarter notes, where the present bar starts, the meter. */
PositionInfo vst3Report (double quarterNotes, double barStart, Meter meter)
{
    PositionInfo info;
    info.setPpqPosition (quarterNotes);
    info.setPpqPositionOfLastBarStart (barStart);
    info.setTimeSignature (TimeSignature { meter.numerator, meter.denominator });
    return info;
}

/** Ardour's LV2 report as the LV2 module hands it on: the bar's number, and
    quarter notes worked out as if every bar before had the present meter. */
PositionInfo lv2Report (juce::int64 bar, double beatInBar, Meter meter)
{
    PositionInfo info;
    info.setBarCount (bar);
    info.setPpqPosition ((static_cast<double> (bar) * meter.numerator + beatInBar) * 4.0 / meter.denominator);
    info.setTimeSignature (TimeSignature { meter.numerator, meter.denominator });
    return info;
}

/** A timeline in 4/4 up to bar index 4 (quarter note 16), in 3/4 from there. */
struct ChangingTimeline
{
    static constexpr double changeAt = 16.0;

    static Meter meterAt (double quarterNotes) { return quarterNotes < changeAt ? Meter { 4, 4 } : Meter { 3, 4 }; }

    static double barStartAt (double quarterNotes)
    {
        const auto length = meterAt (quarterNotes).quarterNotesPerBar();
        const auto from = quarterNotes < changeAt ? 0.0 : changeAt;
        return from + std::floor ((quarterNotes - from) / length) * length;
    }

    static double barsAt (double quarterNotes)
    {
        return quarterNotes < changeAt ? quarterNotes / 4.0 : 4.0 + (quarterNotes - changeAt) / 3.0;
    }

    static PositionInfo reportAt (double quarterNotes)
    {
        return vst3Report (quarterNotes, barStartAt (quarterNotes), meterAt (quarterNotes));
    }
};
} // namespace

TEST (HostBarsTest, EachMeterGivesBarsOfItsOwnLength)
{
    struct Case { Meter meter; double quarterNotes; double expectedBars; };

    // Bars of 3, 3, 5, 3.5 and 6 quarter notes, at the timeline's start, within a bar and on its line.
    const Case cases[] = {
        { { 3, 4 }, 0.0, 0.0 },   { { 3, 4 }, 4.5, 1.5 },    { { 3, 4 }, 30.0, 10.0 },
        { { 6, 8 }, 7.5, 2.5 },   { { 6, 8 }, 24.0, 8.0 },   { { 6, 8 }, 1.0, 1.0 / 3.0 },
        { { 5, 4 }, 12.5, 2.5 },  { { 5, 4 }, 40.0, 8.0 },   { { 5, 4 }, 1.0, 0.2 },
        { { 7, 8 }, 8.75, 2.5 },  { { 7, 8 }, 28.0, 8.0 },   { { 7, 8 }, 0.875, 0.25 },
        { { 12, 8 }, 15.0, 2.5 }, { { 12, 8 }, 48.0, 8.0 },  { { 12, 8 }, 3.0, 0.5 },
    };

    for (const auto& c : cases)
    {
        const auto what = c.meter.toText() + " at " + juce::String (c.quarterNotes) + " quarter notes";
        const auto length = c.meter.quarterNotesPerBar();
        const auto barStart = std::floor (c.quarterNotes / length) * length;

        // The same bars however the host tells them, and from a fresh start each time.
        for (const auto& report : { vst3Report (c.quarterNotes, barStart, c.meter),
                                    lv2Report (static_cast<juce::int64> (barStart / length),
                                               (c.quarterNotes - barStart) * c.meter.denominator / 4.0, c.meter) })
        {
            HostBars bars;
            const auto position = bars.follow (report);
            ASSERT_TRUE (position.has_value()) << what;
            EXPECT_NEAR (position->bars, c.expectedBars, 1.0e-12) << what;
            EXPECT_EQ (position->meter, c.meter) << what;
        }

        // A host that tells the meter alone.
        PositionInfo meterOnly;
        meterOnly.setPpqPosition (c.quarterNotes);
        meterOnly.setTimeSignature (TimeSignature { c.meter.numerator, c.meter.denominator });
        HostBars bars;
        EXPECT_NEAR (bars.follow (meterOnly)->bars, c.expectedBars, 1.0e-12) << what << ", meter only";
    }
}

TEST (HostBarsTest, AChangeOfMeterIsFollowedBarByBarWhileTheSongPlays)
{
    // From the timeline's start to bar 10, a report every eighth note, as a
    // host with short blocks gives them.
    HostBars bars;

    for (double quarterNotes = 0.0; quarterNotes < 34.0; quarterNotes += 0.5)
    {
        const auto position = bars.follow (ChangingTimeline::reportAt (quarterNotes));
        ASSERT_TRUE (position.has_value());
        EXPECT_NEAR (position->bars, ChangingTimeline::barsAt (quarterNotes), 1.0e-12) << quarterNotes << " quarter notes";
        EXPECT_EQ (position->meter, ChangingTimeline::meterAt (quarterNotes)) << quarterNotes << " quarter notes";
    }

    // A move within the 3/4 part, backwards and forwards, keeps the count.
    for (const auto quarterNotes : { 22.0, 16.5, 31.0, 19.0 })
        EXPECT_NEAR (bars.follow (ChangingTimeline::reportAt (quarterNotes))->bars, ChangingTimeline::barsAt (quarterNotes), 1.0e-12)
            << "moved to " << quarterNotes;

    // And back into the 4/4 part, whose bars count from the timeline's start.
    EXPECT_NEAR (bars.follow (ChangingTimeline::reportAt (9.0))->bars, 2.25, 1.0e-12);
}

TEST (HostBarsTest, AJumpPastAChangeOfMeterTakesThePresentMeterUntilTheSongPlaysThroughIt)
{
    // Half-way into bar 6 (quarter note 23.5) of the 3/4 part, before any
    // bar was counted: every bar before is taken to be in 3/4.
    HostBars bars;
    EXPECT_NEAR (bars.follow (ChangingTimeline::reportAt (23.5))->bars, 23.5 / 3.0, 1.0e-12);

    // Played from the start through the change, the count is right again.
    for (double quarterNotes = 0.0; quarterNotes <= 23.5; quarterNotes += 0.5)
        bars.follow (ChangingTimeline::reportAt (quarterNotes));

    EXPECT_NEAR (bars.follow (ChangingTimeline::reportAt (23.5))->bars, 6.5, 1.0e-12);
}

TEST (HostBarsTest, BarStartsAHostGetsWrongChangeNothing)
{
    // Ardour 7's VST3 host tells, as the present bar's start, where the next
    // bar would start were every bar four quarter notes.
    HostBars bars;

    for (double quarterNotes = 0.0; quarterNotes < 34.0; quarterNotes += 0.25)
    {
        const auto bar = std::floor (ChangingTimeline::barsAt (quarterNotes));
        const auto report = vst3Report (quarterNotes, (bar + 1.0) * 4.0, ChangingTimeline::meterAt (quarterNotes));
        EXPECT_NEAR (bars.follow (report)->bars, ChangingTimeline::barsAt (quarterNotes), 1.0e-12) << quarterNotes << " quarter notes";
    }
}

TEST (HostBarsTest, AnLv2HostsBarNumbersHoldAcrossChangesAndBetweenReports)
{
    // Ardour names bar 5 (index), a third of the way into it, in 3/4 after
    // four bars of 4/4: the module's quarter notes would put it elsewhere.
    HostBars bars;
    const auto reported = bars.follow (lv2Report (5, 1.0, { 3, 4 }));
    ASSERT_TRUE (reported.has_value());
    EXPECT_NEAR (reported->bars, 5.0 + 1.0 / 3.0, 1.0e-12);

    // Between reports the follower moves the quarter notes on, with the meter and nothing else.
    PositionInfo between;
    between.setTimeSignature (TimeSignature { 3, 4 });

    for (const auto& [quarterNotes, expected] : { std::pair { 17.0, 5.0 + 2.0 / 3.0 }, { 19.5, 6.5 }, { 21.0, 7.0 } })
    {
        between.setPpqPosition (quarterNotes);
        EXPECT_NEAR (bars.follow (between)->bars, expected, 1.0e-12) << quarterNotes;
    }

    // A host whose quarter notes count the real bars (bar 5 starts at quarter
    // note 19 in that timeline) still names the bar: the position stays in it.
    PositionInfo realQuarterNotes = lv2Report (5, 0.0, { 3, 4 });
    realQuarterNotes.setPpqPosition (19.0);
    const auto kept = bars.follow (realQuarterNotes)->bars;
    EXPECT_GE (kept, 5.0);
    EXPECT_LT (kept, 6.0);
}

TEST (HostBarsTest, NoMeterOrNoPositionGivesNothing)
{
    struct Case { const char* what; PositionInfo report; };

    PositionInfo noMeter;
    noMeter.setPpqPosition (4.0);
    auto noPosition = vst3Report (4.0, 4.0, { 3, 4 });
    noPosition.setPpqPosition ({});
    auto notFinite = vst3Report (4.0, 4.0, { 3, 4 });
    notFinite.setPpqPosition (std::nan (""));

    const Case cases[] = {
        { "no meter", noMeter },
        { "no quarter notes", noPosition },
        { "quarter notes not a number", notFinite },
        { "a numerator of 0", vst3Report (4.0, 4.0, { 0, 4 }) },
        { "a denominator that is no power of two", vst3Report (4.0, 4.0, { 3, 5 }) },
        { "a numerator beyond 64", vst3Report (4.0, 4.0, { 65, 4 }) },
    };

    for (const auto& c : cases)
    {
        HostBars bars;
        EXPECT_FALSE (bars.follow (c.report).has_value()) << c.what;
    }
}

TEST (MeterTest, TextAndQuarterNotes)
{
    struct Case { const char* text; std::optional<Meter> expected; };

    const Case cases[] = {
        { "3/4", Meter { 3, 4 } }, { "6/8", Meter { 6, 8 } }, { " 12 / 8 ", Meter { 12, 8 } }, { "1/1", Meter { 1, 1 } },
        { "64/64", Meter { 64, 64 } }, { "3/5", std::nullopt }, { "0/4", std::nullopt }, { "3/4/4", std::nullopt },
        { "3", std::nullopt }, { "-3/4", std::nullopt }, { "3/4x", std::nullopt }, { "", std::nullopt }, { "65/4", std::nullopt },
    };

    for (const auto& c : cases)
        EXPECT_EQ (Meter::fromText (c.text), c.expected) << c.text;

    EXPECT_EQ (Meter {}.quarterNotesPerBar(), 4.0);
    EXPECT_EQ ((Meter { 6, 8 }).quarterNotesPerBar(), 3.0);
    EXPECT_EQ ((Meter { 7, 8 }).quarterNotesPerBar(), 3.5);
    EXPECT_EQ ((Meter { 12, 8 }).quarterNotesPerBar(), 6.0);
    EXPECT_EQ ((Meter { 6, 8 }).toText(), "6/8");
}
