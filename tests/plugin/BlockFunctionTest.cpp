// SPDX-License-Identifier: GPL-3.0-or-later
#include "ProcessorFixture.h"
#include "services/Callbacks.h"

#include <cmath>
#include <limits>

using T = Block::Type;

namespace
{
// A 4-bar Verse (bars 0-4) followed by a 4-bar Chorus (bars 4-8).
Arrangement verseThenChorus()
{
    return Arrangement ("VC", Genre::PopRockDisco, { T::Verse, T::Chorus }, std::vector<Length> (8, Length::Four));
}

class BlockFunctionTest : public ProcessorFixture
{
protected:
    void muteChorus()
    {
        setSong (verseThenChorus());
        processor->state.local.setMuteMask (T::Chorus, { true, 0, 4, 4 });
        processor->state.local.setMuteMask (T::Verse, { false, 0, 4, 4 });
        processor->state.local.bigMuteMask.store ({ false, 0, 8, 8 });
    }
};
} // namespace

TEST_F (BlockFunctionTest, HostPositionsBecomeSongPositions)
{
    setSong (Arrangement ("Twenty", Genre::PopRockDisco, { T::Verse, T::Chorus, T::Air },
                          { Length::Eight, Length::Eight, Length::Eight, Length::Eight,
                            Length::Eight, Length::Eight, Length::Eight, Length::Four })); // 20 bars

    struct Case { const char* what; double ppq; double offset; double expected; };

    const Case cases[] = {
        { "at the start", 0.0, 0.0, 0.0 },
        { "before the song start", 0.0, 4.0, 0.0 },
        { "after the offset", ppqOfBar (6), 4.0, 2.0 },
        { "past the song end", 100.0, 0.0, 20.0 - 0.000001 },
        { "half a bar in", 2.0, 0.0, 0.5 },
    };

    for (const auto& c : cases)
    {
        processor->state.global->posOffset = c.offset;
        playHead.ppqPosition = c.ppq;
        processOnes (64);
        EXPECT_DOUBLE_EQ (processor->dawInfo.position.load(), c.expected) << c.what;
        EXPECT_DOUBLE_EQ (processor->dawInfo.globalInfo->position.load(), c.expected) << c.what;
    }
}

TEST_F (BlockFunctionTest, WhatTheHostDoesNotReportKeepsItsLastValue)
{
    playHead.ppqPosition = ppqOfBar (3);
    playHead.bpm = 90.0;
    processOnes (64);

    playHead.reportsTempo = false;
    playHead.reportsPpq = false;
    playHead.playing = false;
    playHead.ppqPosition = ppqOfBar (10);
    processOnes (64);

    EXPECT_EQ (processor->dawInfo.bpm.load(), 90.0);
    EXPECT_DOUBLE_EQ (processor->dawInfo.position.load(), 3.0);
    EXPECT_FALSE (processor->dawInfo.isPlaying);

    playHead.reportsNothing = true;
    playHead.playing = true;
    processOnes (64);
    EXPECT_FALSE (processor->dawInfo.isPlaying);

    processor->setPlayHead (nullptr);
    processOnes (64);
    EXPECT_DOUBLE_EQ (processor->dawInfo.position.load(), 3.0);
}

TEST_F (BlockFunctionTest, TempoIsClampedToWhatTheProgramUnderstands)
{
    for (const auto& [reported, expected] : { std::pair { 400.0, 360.0 }, { 5.0, 12.0 }, { 133.0, 133.0 } })
    {
        playHead.bpm = reported;
        processOnes (16);
        EXPECT_EQ (processor->dawInfo.bpm.load(), expected);
    }
}

TEST_F (BlockFunctionTest, ABlockFindingTheProcessingLockHeldKeepsTheLastGain)
{
    // The block cannot decide or ramp, but what it lets through is what the
    // last block ended with: a muted track stays silent, a ramp holds its
    // gain, and channels beyond the inputs are silent whatever the gain.
    struct Case { const char* what; double bar; int samplesBefore; };

    const Case cases[] = {
        { "open", 2.0, 512 },
        { "muted", 5.0, 4800 },
        { "half-way down a ramp", 4.0, 240 },
    };

    muteChorus();
    setSmoothing (0.01); // 480 samples

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        playHead.ppqPosition = ppqOfBar (c.bar - 1.0);
        processOnes (512);
        playHead.ppqPosition = ppqOfBar (c.bar);
        const auto before = processOnes (c.samplesBefore, 2);
        const auto lastGain = before.getSample (0, c.samplesBefore - 1);
        const auto position = processor->dawInfo.position.load();

        playHead.ppqPosition = ppqOfBar (1.0); // the open Verse: not looked at
        processor->state.processingLock.enter();
        const auto output = processOnes (256, 4);
        processor->state.processingLock.exit();

        for (int channel = 0; channel < 2; ++channel)
        {
            EXPECT_EQ (output.getSample (channel, 0), lastGain) << channel;
            EXPECT_EQ (output.getSample (channel, 255), lastGain) << channel;
        }

        for (int channel = 2; channel < 4; ++channel)
            EXPECT_EQ (output.getMagnitude (channel, 0, 256), 0.0f) << channel;

        EXPECT_EQ (processor->dawInfo.position.load(), position);
    }
}

TEST_F (BlockFunctionTest, ABlockBeforeAnyPreparationMutesAsTheMasksSay)
{
    // A host that sends audio before it prepares the instance gets no ramp,
    // but a muted stretch is silent and extra channels are cleared all the same.
    muteChorus();
    VelarinAudioProcessor unprepared;
    unprepared.state.local.setMuteMask (T::Chorus, { true, 0, 4, 4 });
    unprepared.state.local.setMuteMask (T::Verse, { false, 0, 4, 4 });
    unprepared.state.local.bigMuteMask.store ({ false, 0, 8, 8 });
    unprepared.setPlayHead (&playHead);

    const auto process = [&] (double bar, int numSamples)
    {
        playHead.ppqPosition = ppqOfBar (bar);
        juce::AudioBuffer<float> buffer (4, numSamples);

        for (int channel = 0; channel < 4; ++channel)
            juce::FloatVectorOperations::fill (buffer.getWritePointer (channel), 1.0f, numSamples);

        juce::MidiBuffer midi;
        unprepared.processBlock (buffer, midi);
        return buffer;
    };

    const auto verse = process (2.0, 256);
    const auto chorus = process (5.0, 256);

    // Into the Chorus a quarter of a bar (22050 samples at the rate assumed) after 3.75.
    const auto across = process (3.75, 44100);

    for (int channel = 0; channel < 2; ++channel)
    {
        EXPECT_EQ (verse.getMagnitude (channel, 0, 256), 1.0f) << channel;
        EXPECT_EQ (chorus.getMagnitude (channel, 0, 256), 0.0f) << channel;
        EXPECT_EQ (across.getMagnitude (channel, 0, 22040), 1.0f) << channel;
        EXPECT_EQ (across.getMagnitude (channel, 22060, 44100 - 22060), 0.0f) << channel;
    }

    for (int channel = 2; channel < 4; ++channel)
        EXPECT_EQ (verse.getMagnitude (channel, 0, 256), 0.0f) << channel;
}

TEST_F (BlockFunctionTest, TheGainSwitchesWhereTheBarLineIsCrossed)
{
    muteChorus();
    setSmoothing (0.0); // instant: the gain jumps
    playHead.ppqPosition = ppqOfBar (3.75);

    // 512 samples do not reach bar 4: the whole block keeps the Verse's gain.
    const auto shortBlock = processOnes (512);
    EXPECT_EQ (shortBlock.getSample (1, 511), 1.0f);

    // A second reaches bar 4 after half a second: 24000 samples.
    const auto longBlock = processOnes (48000);

    for (int channel = 0; channel < 2; ++channel)
    {
        EXPECT_EQ (longBlock.getSample (channel, 23999), 1.0f);
        EXPECT_EQ (longBlock.getSample (channel, 24000), 0.0f);
        EXPECT_EQ (longBlock.getSample (channel, 47999), 0.0f);
    }
}

TEST_F (BlockFunctionTest, BarsThatFollowTheHostsMeterAreBarsOfThatMeter)
{
    setSong (Arrangement ("Twenty", Genre::PopRockDisco, { T::Verse, T::Chorus, T::Air },
                          { Length::Eight, Length::Eight, Length::Eight, Length::Eight,
                            Length::Eight, Length::Eight, Length::Eight, Length::Four })); // 20 bars
    processor->state.global->barsFollowHostMeter = true;

    struct Case { Meter meter; double ppq; double barStart; double offset; double expected; };

    const Case cases[] = {
        { { 3, 4 }, 4.5, 3.0, 0.0, 1.5 },   { { 3, 4 }, 30.0, 30.0, 2.0, 8.0 },
        { { 6, 8 }, 7.5, 6.0, 0.0, 2.5 },   { { 5, 4 }, 12.5, 10.0, 1.0, 1.5 },
        { { 7, 8 }, 8.75, 7.0, 0.0, 2.5 },  { { 12, 8 }, 15.0, 12.0, 1.0, 1.5 },
        { { 4, 4 }, 10.0, 8.0, 0.0, 2.5 },
    };

    for (const auto& c : cases)
    {
        const auto what = c.meter.toText() + " at " + juce::String (c.ppq);
        processor->state.global->posOffset = c.offset;
        playHead.timeSignature = { c.meter.numerator, c.meter.denominator };
        playHead.ppqOfLastBarStart = c.barStart;
        playHead.ppqPosition = c.ppq;
        processOnes (64);
        EXPECT_DOUBLE_EQ (processor->dawInfo.position.load(), c.expected) << what;
        EXPECT_DOUBLE_EQ (processor->dawInfo.globalInfo->position.load(), c.expected) << what;
        EXPECT_EQ (processor->dawInfo.meter.load(), c.meter) << what;
        EXPECT_EQ (processor->dawInfo.globalInfo->meter.load(), c.meter) << what;
    }

    // Off, the same report is four quarter notes to the bar, as it always was.
    processor->state.global->barsFollowHostMeter = false;
    processor->state.global->posOffset = 0.0;
    playHead.timeSignature = { 3, 4 };
    playHead.ppqOfLastBarStart = 3.0;
    playHead.ppqPosition = 4.5;
    processOnes (64);
    EXPECT_DOUBLE_EQ (processor->dawInfo.position.load(), 1.125);
    EXPECT_EQ (processor->dawInfo.meter.load(), Meter {});
}

TEST_F (BlockFunctionTest, TheGainSwitchesWhereTheHostMetersBarLineIsCrossed)
{
    muteChorus();
    setSmoothing (0.0); // instant: the gain jumps
    processor->state.global->barsFollowHostMeter = true;

    struct Case { Meter meter; double bpm; };

    for (const auto& c : { Case { { 3, 4 }, 120.0 }, Case { { 6, 8 }, 90.0 }, Case { { 5, 4 }, 150.0 },
                           Case { { 7, 8 }, 100.0 }, Case { { 12, 8 }, 60.0 } })
    {
        const auto what = c.meter.toText() + " at " + juce::String (c.bpm) + " BPM";
        const auto quarterNotesPerBar = c.meter.quarterNotesPerBar();

        // A quarter of a bar before the Chorus, whose bar 4 starts where the host's bar 5 does.
        playHead.bpm = c.bpm;
        playHead.timeSignature = { c.meter.numerator, c.meter.denominator };
        playHead.ppqOfLastBarStart = 3.0 * quarterNotesPerBar;
        playHead.ppqPosition = 3.75 * quarterNotesPerBar;
        processOnes (64);

        // Half a bar: the block crosses the one bar line only (the gain switches at the last it crosses).
        const auto block = processOnes (static_cast<int> (sampleRate * 0.5 * quarterNotesPerBar / c.bpm * 60.0));
        const auto switchSample = static_cast<int> (sampleRate * ((4.0 - 3.75) * quarterNotesPerBar / c.bpm * 60.0));

        for (int channel = 0; channel < 2; ++channel)
        {
            EXPECT_EQ (block.getSample (channel, switchSample - 1), 1.0f) << what;
            EXPECT_EQ (block.getSample (channel, switchSample), 0.0f) << what;
        }
    }
}

TEST_F (BlockFunctionTest, EdgesRampOverTheSmoothingTime)
{
    muteChorus();
    setSmoothing (0.01); // 480 samples at 48 kHz
    playHead.ppqPosition = ppqOfBar (3.75);

    const auto output = processOnes (48000);

    EXPECT_EQ (output.getSample (0, 23999), 1.0f);

    for (int j = 0; j < 480; ++j)
        ASSERT_NEAR (output.getSample (0, 24000 + j), 1.0f - static_cast<float> (j + 1) / 480.0f, 1.0e-5f) << j;

    EXPECT_EQ (output.getSample (0, 24480), 0.0f);
}

TEST_F (BlockFunctionTest, ATargetChangeMidRampStartsANewRampFromTheCurrentGain)
{
    muteChorus();
    setSmoothing (0.01);
    playHead.ppqPosition = ppqOfBar (4); // muted from the first sample: ramp down starts
    processOnes (240);                   // half-way down

    playHead.ppqPosition = ppqOfBar (2); // audible again
    const auto output = processOnes (480);

    EXPECT_NEAR (output.getSample (0, 0), 0.5f + 0.5f / 480.0f, 1.0e-4f);
    EXPECT_EQ (output.getSample (0, 479), 1.0f);
}

TEST_F (BlockFunctionTest, ASmoothingChangeMidRampGoesOnFromTheCurrentGain)
{
    muteChorus();

    // Half-way down a ramp, a shorter or a longer time: the rest of the way
    // takes the new time, from the gain reached, without a jump.
    for (const auto& [seconds, steps] : { std::pair { 0.005, 240 }, { 0.02, 960 } })
    {
        SCOPED_TRACE (seconds);
        setSmoothing (0.01);
        playHead.ppqPosition = ppqOfBar (2);
        processOnes (480); // up again and at rest
        playHead.ppqPosition = ppqOfBar (4);
        const auto before = processOnes (240).getSample (0, 239); // half-way down
        ASSERT_NEAR (before, 0.5f, 1.0e-4f);

        setSmoothing (seconds);
        const auto output = processOnes (steps);

        EXPECT_NEAR (output.getSample (0, 0), before - before / static_cast<float> (steps), 1.0e-4f);
        EXPECT_GT (output.getSample (0, steps - 2), 0.0f);
        EXPECT_EQ (output.getSample (1, steps - 1), 0.0f);
    }
}

TEST_F (BlockFunctionTest, ARampTurnedAnywhereNeverLeavesTheUnitRange)
{
    // The gain is summed step by step in floats; a ramp that turns part-way
    // would otherwise end a hair above full gain or below silence: louder
    // than the input, or with its sign flipped.
    muteChorus();
    const auto muted = ppqOfBar (4), open = ppqOfBar (2);
    float highest = 0.0f, lowest = 1.0f;

    for (const auto seconds : { 0.0005, 0.001, 0.005, 0.01 })
    {
        setSmoothing (seconds);
        const auto steps = static_cast<int> (std::floor (seconds * sampleRate));

        for (int turn = 1; turn < steps; ++turn)
        {
            // From rest at one end, part of the way, then back all the way.
            for (const auto& [from, to] : { std::pair { open, muted }, { muted, open } })
            {
                playHead.ppqPosition = from;
                processOnes (steps + 1);

                for (const auto& [position, length] : { std::pair { to, turn }, { from, steps + 1 } })
                {
                    playHead.ppqPosition = position;
                    const auto output = processOnes (length);
                    const auto range = output.findMinMax (0, 0, length);
                    highest = juce::jmax (highest, range.getEnd());
                    lowest = juce::jmin (lowest, range.getStart());
                }
            }
        }
    }

    EXPECT_EQ (highest - 1.0f, 0.0f) << "above full gain";
    EXPECT_EQ (lowest, 0.0f) << "below silence";
}

TEST_F (BlockFunctionTest, BeatResolutionDecidesHowEarlyTheSwitchIsSeen)
{
    muteChorus();
    setSmoothing (0.0);
    processor->state.local.beatResolution = 0.5;
    playHead.ppqPosition = ppqOfBar (3.75);

    // Three quarters of a second run from bar 3.75 to 4.125. At "1/2" the block is
    // judged half as far ahead, at 3.9375, short of bar 4: no switch in this block.
    const auto output = processOnes (36000);
    EXPECT_EQ (output.getSample (0, 35999), 1.0f);

    processor->state.local.beatResolution = 1.0;
    playHead.ppqPosition = ppqOfBar (3.75);
    const auto wholeBars = processOnes (36000);
    EXPECT_EQ (wholeBars.getSample (0, 23999), 1.0f);
    EXPECT_EQ (wholeBars.getSample (0, 24000), 0.0f);
}

TEST_F (BlockFunctionTest, MetersAreMeasuredOnlyWhileSomeoneLooks)
{
    processOnes (4800);
    EXPECT_EQ (processor->dawInfo.inputLevel.load(), 0.0f);

    processor->meterViewers = 1;
    processOnes (4800);
    EXPECT_GT (processor->dawInfo.inputLevel.load(), 0.5f);
}

TEST_F (BlockFunctionTest, MetersFollowTheLevelsBeforeAndAfterMuting)
{
    processor->meterViewers = 1;
    muteChorus();
    setSmoothing (0.0);
    playHead.ppqPosition = ppqOfBar (5);

    processOnes (4800);
    EXPECT_GT (processor->dawInfo.inputLevel.load(), 0.5f);
    EXPECT_FLOAT_EQ (processor->dawInfo.outputLevel.load(), 0.0f); // silence only lets it decay

    const auto before = processor->dawInfo.inputLevel.load();
    juce::AudioBuffer<float> silence (2, 4800);
    silence.clear();
    juce::MidiBuffer midi;
    processor->processBlock (silence, midi);
    const auto after = processor->dawInfo.inputLevel.load();

    EXPECT_LT (after, before);
    EXPECT_NEAR (after, before * std::pow (processor->meterRelease, 4800.0f), 1.0e-5f);
}

TEST_F (BlockFunctionTest, SmoothingChangesReachTheRamps)
{
    muteChorus();
    setSmoothing (0.0);
    processor->state.local.smooth = 0.005; // 240 samples
    processor->state.local.callbacks.trigger (Callbacks::Local::smoothing);

    playHead.ppqPosition = ppqOfBar (4);
    const auto output = processOnes (480);
    EXPECT_GT (output.getSample (0, 238), 0.0f);
    EXPECT_EQ (output.getSample (0, 239), 0.0f);
}

TEST_F (BlockFunctionTest, WhateverTheHostSendsTheOutputStaysClean)
{
    setSong (Arrangements::getDefaultArrangement (Genre::PopRockDisco));
    processor->state.local.setMuteMask (T::Chorus, { false, 2, 6, 8 });
    processor->state.local.setMuteMask (T::Verse, { true, 0, 8, 8 });
    setSmoothing (0.005);

    juce::Random random (11);
    juce::MidiBuffer midi;

    for (int round = 0; round < 400; ++round)
    {
        // A play head that jumps on every block, blocks of any size (0, odd,
        // larger than prepared), and now and then more channels than prepared.
        playHead.ppqPosition = random.nextDouble() * 600.0 - 50.0;
        playHead.bpm = random.nextDouble() * 500.0;
        playHead.reportsNothing = random.nextInt (10) == 0;

        const auto numSamples = random.nextInt (10) == 0 ? 0 : random.nextInt (3000);
        const auto numChannels = random.nextInt (8) == 0 ? 6 : 2;
        juce::AudioBuffer<float> buffer (numChannels, numSamples);

        for (int c = 0; c < numChannels; ++c)
            for (int i = 0; i < numSamples; ++i)
                buffer.setSample (c, i, i % 97 == 0 ? std::numeric_limits<float>::denorm_min() * 3.0f
                                                    : random.nextFloat() * 2.0f - 1.0f);

        const auto input = buffer;
        processor->processBlock (buffer, midi);

        for (int c = 0; c < numChannels; ++c)
        {
            for (int i = 0; i < numSamples; ++i)
            {
                // No subnormal of the plug-in's making; an open track at rest
                // hands the host's own samples back untouched, whatever they are.
                const auto out = buffer.getSample (c, i);
                const auto in = input.getSample (c, i);
                ASSERT_TRUE (std::isfinite (out));
                ASSERT_TRUE (std::fpclassify (out) != FP_SUBNORMAL || out == in);
                ASSERT_LE (std::abs (out), std::abs (in));
            }
        }
    }
}

TEST_F (BlockFunctionTest, PrepareToPlayMayComeAgainAtAnotherRate)
{
    muteChorus();
    setSmoothing (0.01);
    prepare (96000.0, 64);

    playHead.ppqPosition = ppqOfBar (4);
    const auto output = processOnes (2000);
    EXPECT_GT (output.getSample (0, 958), 0.0f); // 960 samples at 96 kHz
    EXPECT_EQ (output.getSample (0, 959), 0.0f);
}

TEST_F (BlockFunctionTest, AMeterThatStartsShowsThePresentLevelNotTheOneOfTheLastView)
{
    // A view watches a loud track, then closes; the track goes quiet.
    processor->meterViewers = 1;
    processOnes (4800);
    processor->meterViewers = 0;

    juce::AudioBuffer<float> quiet (2, 4800);
    juce::MidiBuffer midi;

    for (int channel = 0; channel < 2; ++channel)
        juce::FloatVectorOperations::fill (quiet.getWritePointer (channel), 0.01f, quiet.getNumSamples()); // -40 dBFS

    processor->processBlock (quiet, midi);

    // A new view opens: its first block shows the quiet level at once.
    processor->meterViewers = 1;

    for (int channel = 0; channel < 2; ++channel)
        juce::FloatVectorOperations::fill (quiet.getWritePointer (channel), 0.01f, quiet.getNumSamples());

    processor->processBlock (quiet, midi);

    const auto quietReading = (20.0f * std::log10 (0.01f) + 60.0f) / 60.0f;
    EXPECT_NEAR (processor->dawInfo.inputLevel.load(), quietReading, 1.0e-4f);
    EXPECT_NEAR (processor->dawInfo.outputLevel.load(), quietReading, 1.0e-4f);
}

TEST_F (BlockFunctionTest, ChannelsBeyondTheInputsComeOutSilent)
{
    // A host may hand over more channels than the input bus has; those hold
    // whatever the host left in them and must come out silent, both while the
    // gain rests and while it ramps.
    struct Case { const char* what; juce::AudioChannelSet bus; int bufferChannels; };

    const Case cases[] = {
        { "stereo buses, six channels", juce::AudioChannelSet::stereo(), 6 },
        { "mono buses, two channels", juce::AudioChannelSet::mono(), 2 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);

        juce::AudioProcessor::BusesLayout layout;
        layout.inputBuses.add (c.bus);
        layout.outputBuses.add (c.bus);
        ASSERT_TRUE (processor->setBusesLayout (layout));
        prepare (sampleRate, 512);

        const auto inputs = processor->getTotalNumInputChannels();
        ASSERT_EQ (inputs, c.bus.size());

        muteChorus();
        setSmoothing (0.01); // 480 samples

        struct Step { const char* what; double bar; float firstSample; };

        const Step steps[] = {
            { "at rest", 2.0, 1.0f },                    // the Verse plays
            { "ramping down", 4.0, 1.0f - 1.0f / 480.0f }, // the muted Chorus starts
        };

        for (const auto& step : steps)
        {
            SCOPED_TRACE (step.what);
            playHead.ppqPosition = ppqOfBar (step.bar);
            const auto output = processOnes (256, c.bufferChannels);

            for (int channel = 0; channel < inputs; ++channel)
                EXPECT_NEAR (output.getSample (channel, 0), step.firstSample, 1.0e-5f) << channel;

            for (int channel = inputs; channel < c.bufferChannels; ++channel)
                EXPECT_EQ (output.getMagnitude (channel, 0, 256), 0.0f) << channel;
        }
    }
}

TEST_F (BlockFunctionTest, EveryEditOfTheSongReachesTheNextBlock)
{
    // The block function copies the song again only after an edit: each kind
    // of edit must be seen by the very next block. Only the Chorus is muted;
    // the position stays on bar 6, and the edits move what lies there.
    muteChorus();
    setSmoothing (0.0);
    playHead.ppqPosition = ppqOfBar (6);
    auto& state = processor->state;

    const auto muteAtBarSix = [&] { return processOnes (16).getSample (0, 15) == 0.0f; };

    struct Step { const char* what; std::function<void()> edit; bool muted; };

    const Step steps[] = {
        { "as it is (Verse, Chorus)", [] {}, true },
        { "a Verse inserted first", [&] { state.insertBlock (T::Verse, 0); }, false },
        { "the first block deleted", [&] { state.deleteBlock (0); }, true },
        { "the Chorus moved first", [&] { state.moveBlock (1, 0); }, false },
        { "undone", [&] { state.undo(); }, true },
        { "redone", [&] { state.redo(); }, false },
        { "the Verse made a Chorus", [&] { state.setBlockType (1, T::Chorus); }, true },
        { "and a Verse again", [&] { state.setBlockType (1, T::Verse); }, false },
        { "Choruses eight bars long", [&] { state.setLength (T::Chorus, Length::Eight); }, true },
        { "a new song", [&] { setSong (Arrangement ("CV", Genre::PopRockDisco, { T::Chorus, T::Verse },
                                                    std::vector<Length> (8, Length::Four))); }, false },
    };

    for (const auto& step : steps)
    {
        step.edit();
        EXPECT_EQ (muteAtBarSix(), step.muted) << step.what;
    }
}
