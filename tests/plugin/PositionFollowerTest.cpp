// SPDX-License-Identifier: GPL-3.0-or-later
#include "ProcessorFixture.h"

#include "plugin/PositionFollower.h"

#include <cmath>

using PositionInfo = juce::AudioPlayHead::PositionInfo;
using T = Block::Type;

namespace
{
constexpr double rate = 48000.0;

double quarterNotesAt (juce::int64 sample, double bpm)
{
    return static_cast<double> (sample) / rate * bpm / 60.0;
}

/** What Ardour sends an LV2 plug-in: the sample, the tempo, the bar (from 0)
    and the meter, no quarter notes. */
PositionInfo ardourReport (juce::int64 sample, double bpm, bool playing, juce::int64 bar)
{
    PositionInfo report;
    report.setTimeInSamples (sample);
    report.setTimeInSeconds (static_cast<double> (sample) / rate);
    report.setBpm (bpm);
    report.setIsPlaying (playing);
    report.setBarCount (bar);
    report.setTimeSignature (juce::AudioPlayHead::TimeSignature { 4, 4 });
    return report;
}

double ppqOf (const juce::Optional<PositionInfo>& position)
{
    return position.hasValue() && position->getPpqPosition().hasValue() ? *position->getPpqPosition() : -1.0;
}
} // namespace

TEST (PositionFollower, KnowsNothingUntilTheFirstReport)
{
    PositionFollower follower;
    EXPECT_FALSE (follower.follow ({}, 512, rate).hasValue());
    EXPECT_FALSE (follower.follow ({}, 512, rate).hasValue());
}

TEST (PositionFollower, BetweenReportsThePositionMovesOnWithTheSamplesPlayed)
{
    // A start half way into bar 3 at 90 BPM, then a million blocks of every size.
    PositionFollower follower;
    const double bpm = 90.0;
    juce::int64 sample = 3 * 4 * 32000 + 64000;
    auto position = follower.follow (ardourReport (sample, bpm, true, 3), 100, rate);
    int played = 100;
    juce::Random random (7);
    double worst = 0.0;

    for (int block = 0; block < 1000000; ++block)
    {
        ASSERT_TRUE (position.hasValue());
        worst = std::max (worst, std::abs (ppqOf (position) - quarterNotesAt (sample, bpm)));
        ASSERT_EQ (*position->getTimeInSamples(), sample);
        ASSERT_TRUE (position->getIsPlaying());

        if (block > 0)
        {
            ASSERT_FALSE (position->getBarCount().hasValue()) << "a bar count from an old report";
        }

        sample += played;
        played = 1 + random.nextInt (2048);
        position = follower.follow ({}, played, rate);
    }

    EXPECT_LT (worst, 1e-9) << "the position drifts from the samples played";
}

TEST (PositionFollower, FollowsTheTransportThroughWhatAHostReports)
{
    struct Step
    {
        const char* what;
        juce::Optional<PositionInfo> report;
        int length;
        double expected; // quarter notes at the block's start
        bool playing;
    };

    const auto full = [] (double ppq, double bpm, bool playing)
    {
        PositionInfo report;
        report.setPpqPosition (ppq);
        report.setBpm (bpm);
        report.setIsPlaying (playing);
        return report;
    };

    const Step steps[] = {
        { "a start at bar 2", ardourReport (192000, 120.0, true, 2), 24000, 8.0, true },
        { "played on", {}, 24000, 9.0, true },
        { "a tempo change where the transport went", ardourReport (240000, 60.0, true, 2), 48000, 10.0, true },
        { "played on at the new tempo", {}, 48000, 11.0, true },
        { "a stop in place", ardourReport (336000, 60.0, false, 2), 4800, 12.0, false },
        { "stopped, no move", {}, 4800, 12.0, false },
        { "a move while stopped: worked out again", ardourReport (48000, 120.0, false, 0), 512, 2.0, false },
        { "a start in place", ardourReport (48000, 120.0, true, 0), 24000, 2.0, true },
        { "played on", {}, 512, 3.0, true },
        { "a host that gives quarter notes is believed", full (40.5, 120.0, true), 24000, 40.5, true },
        { "and followed", {}, 512, 41.5, true },
        // The tempo changed earlier in the song: the time alone puts the
        // position in bar 2, where the host says bar 5.
        { "a move the time alone misplaces stays in the host's bar", ardourReport (192000, 120.0, true, 5), 512, 20.0, true },
    };

    PositionFollower follower;

    for (const auto& step : steps)
    {
        const auto position = follower.follow (step.report, step.length, rate);
        ASSERT_TRUE (position.hasValue()) << step.what;
        EXPECT_NEAR (ppqOf (position), step.expected, 1e-9) << step.what;
        EXPECT_EQ (position->getIsPlaying(), step.playing) << step.what;
    }
}

namespace
{
/** A play head that answers only where a report is due, as an LV2 host's events do. */
class SparsePlayHead : public juce::AudioPlayHead
{
public:
    juce::Optional<PositionInfo> getPosition() const override { return due; }

    juce::Optional<PositionInfo> due;
};

class Lv2Transport : public ProcessorFixture
{
};
} // namespace

TEST_F (Lv2Transport, AnLv2InstanceMutesWhereAHostReportingEveryBlockIsMuted)
{
    // The same song and masks in a processor whose host reports every block
    // (the VST3 case) and in an LV2 one told only at the start and at a tempo change.
    juce::AudioProcessor::setTypeOfNextNewPlugin (juce::AudioProcessor::wrapperType_LV2);
    VelarinAudioProcessor lv2;
    juce::AudioProcessor::setTypeOfNextNewPlugin (juce::AudioProcessor::wrapperType_Undefined);
    ASSERT_EQ (lv2.wrapperType, juce::AudioProcessor::wrapperType_LV2);

    lv2.setRateAndBufferSizeDetails (sampleRate, 2048);
    lv2.prepareToPlay (sampleRate, 2048);
    SparsePlayHead sparse;
    lv2.setPlayHead (&sparse);

    setSong (Arrangement ("VCV", Genre::PopRockDisco, { T::Verse, T::Chorus, T::Verse },
                          std::vector<Length> (8, Length::Two)));
    processor->state.local.setMuteMask (T::Chorus, { true, 0, 2, 2 });
    processor->state.local.setMuteMask (T::Verse, { false, 1, 2, 2 }); // only the second bar sounds
    lv2.state.local.setMuteMask (T::Chorus, { true, 0, 2, 2 });
    lv2.state.local.setMuteMask (T::Verse, { false, 1, 2, 2 });

    juce::int64 sample = 0;
    double bpm = 100.0;
    double ppq = 0.0;
    juce::Random random (3);
    float worst = 0.0f;
    int changedTempo = 0;

    while (ppq < 6.0 * 4.0)
    {
        const auto length = 1 + random.nextInt (1024);

        // The tempo changes once, from 100 to 140 BPM, in the second Verse bar.
        const auto newBpm = ppq >= 4.0 * 1.3 && changedTempo++ == 0;

        if (newBpm)
            bpm = 140.0;

        playHead.bpm = bpm;
        playHead.ppqPosition = ppq;
        playHead.playing = true;
        sparse.due.reset();

        if (sample == 0 || newBpm)
        {
            PositionInfo report;
            report.setTimeInSamples (sample);
            report.setBpm (bpm);
            report.setIsPlaying (true);
            report.setBarCount (static_cast<juce::int64> (ppq / 4.0));
            report.setTimeSignature (juce::AudioPlayHead::TimeSignature { 4, 4 });
            sparse.due = report;
        }

        const auto reference = processOnes (length);
        juce::AudioBuffer<float> buffer (2, length);

        for (int channel = 0; channel < 2; ++channel)
            juce::FloatVectorOperations::fill (buffer.getWritePointer (channel), 1.0f, length);

        juce::MidiBuffer midi;
        lv2.processBlock (buffer, midi);

        for (int channel = 0; channel < 2; ++channel)
            for (int i = 0; i < length; ++i)
                worst = std::max (worst, std::abs (buffer.getSample (channel, i) - reference.getSample (channel, i)));

        sample += length;
        ppq += length / sampleRate * bpm / 60.0;
    }

    // A ramp may start a sample apart where the two positions round differently.
    EXPECT_LE (worst, 1.0f / 48.0f + 1e-6f);
    EXPECT_DOUBLE_EQ (lv2.dawInfo.bpm.load(), 140.0);
    lv2.setPlayHead (nullptr);
}
