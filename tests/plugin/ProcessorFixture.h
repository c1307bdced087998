// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "plugin/PluginProcessor.h"

#include "PluginHost.h"

#include <gtest/gtest.h>

/** A processor prepared at 48 kHz with a song of the test's choosing, driven
    by a play head of the test's own, as a host would. */
class ProcessorFixture : public ::testing::Test
{
protected:
    static constexpr double sampleRate = 48000.0;

    void SetUp() override
    {
        Cache::getDirectory().deleteRecursively();
        processor = std::make_unique<VelarinAudioProcessor>();
        prepare (sampleRate, 512);
        processor->setPlayHead (&playHead);
        playHead.bpm = 120.0;
        playHead.playing = true;
    }

    void TearDown() override
    {
        processor.reset();
        Cache::getDirectory().deleteRecursively();
    }

    void prepare (double rate, int blockSize)
    {
        processor->setRateAndBufferSizeDetails (rate, blockSize);
        processor->prepareToPlay (rate, blockSize);
    }

    void setSong (const Arrangement& song)
    {
        processor->state.setArrangement (*Arrangement (song).encrypt());
    }

    /** The Mute Smoothing time; the ramps take it up at the next block. */
    void setSmoothing (double seconds)
    {
        processor->state.local.smooth = seconds;
    }

    /** Runs a buffer of ones (every channel) through one block at the play head's position. */
    juce::AudioBuffer<float> processOnes (int numSamples, int numChannels = 2)
    {
        juce::AudioBuffer<float> buffer (numChannels, numSamples);

        for (int channel = 0; channel < numChannels; ++channel)
            juce::FloatVectorOperations::fill (buffer.getWritePointer (channel), 1.0f, numSamples);

        juce::MidiBuffer midi;
        processor->processBlock (buffer, midi);
        return buffer;
    }

    /** Bars to the quarter notes a host reports. */
    static double ppqOfBar (double bar) { return bar * 4.0; }

    std::unique_ptr<VelarinAudioProcessor> processor;
    HostHarness::PlayHead playHead;
};
