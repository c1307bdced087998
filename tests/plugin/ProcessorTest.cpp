// SPDX-License-Identifier: GPL-3.0-or-later
#include "plugin/PluginProcessor.h"

#include "PluginHost.h"

#include <gtest/gtest.h>

#include <cmath>

// Fixed answers the processor gives to host queries: name, MIDI roles, no tail, no editor of its
// own, one program and one stereo bus each way.
TEST (Processor, DescribesItselfToTheHost)
{
    VelarinAudioProcessor processor;

    EXPECT_EQ (processor.getName(), "Velarin");
    EXPECT_FALSE (processor.acceptsMidi());
    EXPECT_TRUE (processor.producesMidi());
    EXPECT_FALSE (processor.isMidiEffect());
    EXPECT_EQ (processor.getTailLengthSeconds(), 0.0);
    // The engine alone has no editor to offer; the plug-in's entry point gives it one.
    EXPECT_FALSE (processor.hasEditor());
    EXPECT_EQ (processor.createEditor(), nullptr);

    EXPECT_EQ (processor.getNumPrograms(), 1);
    EXPECT_EQ (processor.getCurrentProgram(), 0);
    EXPECT_EQ (processor.getProgramName (0), "Default");
    // There is one program, and renaming it has no effect: its name stays "Default".
    processor.setCurrentProgram (0);
    processor.changeProgramName (0, "Other");
    EXPECT_EQ (processor.getProgramName (0), "Default");

    ASSERT_EQ (processor.getBusCount (true), 1);
    ASSERT_EQ (processor.getBusCount (false), 1);
    EXPECT_EQ (processor.getBus (true, 0)->getName(), "Input");
    EXPECT_EQ (processor.getBus (false, 0)->getName(), "Output");
    EXPECT_EQ (processor.getMainBusNumInputChannels(), 2);
    EXPECT_EQ (processor.getMainBusNumOutputChannels(), 2);
}

// Only layouts whose input and output are the same set, and that set mono or stereo, are accepted;
// a mismatch, a disabled input or a multichannel set is refused.
TEST (Processor, AcceptsMatchingMonoOrStereoOnly)
{
    using Set = juce::AudioChannelSet;
    VelarinAudioProcessor processor;

    struct Case { Set in, out; bool supported; };

    const Case cases[] = {
        { Set::mono(), Set::mono(), true },
        { Set::stereo(), Set::stereo(), true },
        { Set::stereo(), Set::mono(), false },
        { Set::mono(), Set::stereo(), false },
        { Set::create5point1(), Set::create5point1(), false },
        { Set::disabled(), Set::stereo(), false },
        { Set::createLCR(), Set::createLCR(), false },
    };

    for (const auto& c : cases)
    {
        juce::AudioProcessor::BusesLayout layout;
        layout.inputBuses.add (c.in);
        layout.outputBuses.add (c.out);
        EXPECT_EQ (processor.isBusesLayoutSupported (layout), c.supported)
            << c.in.getDescription() << " -> " << c.out.getDescription();
    }
}

// The host tempo is clamped to 12 to 360 BPM; with no play head, a play head that answers nothing,
// or NaN, the tempo falls back to 120.
TEST (Processor, PrepareToPlayTakesTheHostTempoWithinLimits)
{
    struct Case { const char* what; bool hasPlayHead; bool reportsNothing; double hostBpm; double expected; };

    const Case cases[] = {
        { "no play head", false, false, 0.0, 120.0 },
        { "a play head that answers nothing", true, true, 0.0, 120.0 },
        { "ordinary tempo", true, false, 93.5, 93.5 },
        { "too fast", true, false, 400.0, 360.0 },
        { "too slow", true, false, 5.0, 12.0 },
        { "not a number", true, false, std::nan (""), 120.0 },
    };

    for (const auto& c : cases)
    {
        VelarinAudioProcessor processor;
        HostHarness::PlayHead playHead;
        playHead.reportsNothing = c.reportsNothing;
        playHead.bpm = c.hostBpm;
        processor.setPlayHead (c.hasPlayHead ? &playHead : nullptr);

        // Position and playing are set first so the checks below see prepareToPlay reset them to 0
        // and stopped.
        processor.dawInfo.position = 3.0;
        processor.dawInfo.isPlaying = true;
        processor.prepareToPlay (48000.0, 512);

        EXPECT_EQ (processor.dawInfo.bpm.load(), c.expected) << c.what;
        EXPECT_EQ (processor.dawInfo.position.load(), 0.0) << c.what;
        EXPECT_FALSE (processor.dawInfo.isPlaying) << c.what;
    }
}

// Meter coefficients are one-pole per-sample factors, exp(-1 / (seconds x rate)), for a 0.5 s
// release and a 0.05 s attack; at 44100 Hz the release is exp(-1 / 22050).
TEST (Processor, PrepareToPlayBuildsRampsAndMeters)
{
    VelarinAudioProcessor processor;

    for (auto rate : { 44100.0, 96000.0 })
    {
        processor.prepareToPlay (rate, 256);

        EXPECT_EQ (processor.dawInfo.sampleRate.load(), rate);
        EXPECT_FLOAT_EQ (processor.meterRelease, static_cast<float> (std::exp (-1.0 / (0.5 * rate))));
        EXPECT_FLOAT_EQ (processor.meterAttack, static_cast<float> (std::exp (-1.0 / (0.05 * rate))));
        auto& ramp = processor.gainRamp;
        // A prepared ramp rests at full gain.
        EXPECT_EQ (ramp.getCurrentValue(), 1.0f);
        EXPECT_EQ (ramp.getTargetValue(), 1.0f);

        // The ramp takes floor(0.001 s x rate) samples.
        ramp.setTargetValue (0.0f);
        // At 44100 Hz the ramp takes floor(44.1) = 44 samples: after 43 it is still above 0, after
        // the 44th it reaches 0.
        ramp.skip (static_cast<int> (std::floor (0.001 * rate)) - 1);
        EXPECT_GT (ramp.getCurrentValue(), 0.0f);
        ramp.skip (1);
        EXPECT_EQ (ramp.getCurrentValue(), 0.0f);
    }
}

// A fresh processor with no play head changes neither the audio samples nor the MIDI event.
TEST (Processor, PassesAudioAndMidiThroughUntouched)
{
    VelarinAudioProcessor processor;
    processor.prepareToPlay (48000.0, 480);

    const auto input = HostHarness::makeTone (2, 480, 48000.0);
    auto buffer = input;
    juce::MidiBuffer midi;
    midi.addEvent (juce::MidiMessage::noteOn (1, 60, 0.5f), 10);

    processor.processBlock (buffer, midi);

    for (int channel = 0; channel < 2; ++channel)
        for (int i = 0; i < 480; ++i)
            ASSERT_EQ (buffer.getSample (channel, i), input.getSample (channel, i));

    EXPECT_EQ (midi.getNumEvents(), 1);
}

// All instances read one transport record; it outlives any single instance and is made anew, with
// defaults, once none remain.
TEST (Processor, InstancesShareOneTransportRecordWhileAnyLives)
{
    auto first = std::make_unique<VelarinAudioProcessor>();
    auto second = std::make_unique<VelarinAudioProcessor>();

    EXPECT_EQ (&first->dawInfo.globalInfo.get(), &second->dawInfo.globalInfo.get());

    first->dawInfo.globalInfo->bpm = 90.0;
    first->dawInfo.globalInfo->position = 12.0;
    // The record survives the first instance because the second still holds it.
    first.reset();
    EXPECT_EQ (second->dawInfo.globalInfo->bpm.load(), 90.0);

    second.reset();
    VelarinAudioProcessor fresh;
    // With no instance left, the next one starts from 120 BPM, position 0 and stopped.
    EXPECT_EQ (fresh.dawInfo.globalInfo->bpm.load(), 120.0);
    EXPECT_EQ (fresh.dawInfo.globalInfo->position.load(), 0.0);
    EXPECT_FALSE (fresh.dawInfo.globalInfo->isPlaying.load());
}
