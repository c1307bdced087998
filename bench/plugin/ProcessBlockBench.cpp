// SPDX-License-Identifier: GPL-3.0-or-later
// The block function against the bare gain multiply it is built around, on
// 512-sample stereo buffers at 48 kHz: with the gain at rest, and with a ramp
// running through every block.

#include "plugin/PluginProcessor.h"

#include "PluginHost.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <vector>

namespace
{
constexpr double sampleRate = 48000.0;
constexpr int blockSize = 512;

struct PreparedProcessor
{
    PreparedProcessor()
    {
        processor.setRateAndBufferSizeDetails (sampleRate, blockSize);
        processor.prepareToPlay (sampleRate, blockSize);
        processor.setPlayHead (&playHead);
        playHead.playing = true;
        playHead.ppqPosition = 4.0 * 40.0; // inside the default arrangement's Chorus
        buffer.clear();

        for (int channel = 0; channel < 2; ++channel)
            for (int i = 0; i < blockSize; ++i)
                buffer.setSample (channel, i, 0.25f);
    }

    VelarinAudioProcessor processor;
    HostHarness::PlayHead playHead;
    juce::AudioBuffer<float> buffer { 2, blockSize };
    juce::MidiBuffer midi;
};

void bareMultiply (benchmark::State& state)
{
    juce::AudioBuffer<float> buffer (2, blockSize);
    buffer.clear();

    for (auto _ : state)
    {
        for (int channel = 0; channel < 2; ++channel)
            juce::FloatVectorOperations::multiply (buffer.getWritePointer (channel), 1.0f, blockSize);

        benchmark::ClobberMemory();
    }

    state.SetItemsProcessed (state.iterations() * blockSize);
}

// Argument: 1 with an editor showing the level meters, 0 without one.
void processBlockSteady (benchmark::State& state)
{
    PreparedProcessor p;
    p.processor.meterViewers = static_cast<int> (state.range (0));

    for (auto _ : state)
    {
        p.processor.processBlock (p.buffer, p.midi);
        benchmark::ClobberMemory();
    }

    state.SetItemsProcessed (state.iterations() * blockSize);
}

void processBlockRamping (benchmark::State& state)
{
    PreparedProcessor p;
    p.processor.meterViewers = static_cast<int> (state.range (0));
    p.processor.state.local.smooth = 0.02; // 960 samples: every block is inside a ramp
    bool muted = false;

    for (auto _ : state)
    {
        muted = ! muted;
        p.processor.state.local.setMuteMask (Block::Type::Chorus, { muted, 0, 8, 8 });
        p.processor.processBlock (p.buffer, p.midi);
        benchmark::ClobberMemory();
    }

    state.SetItemsProcessed (state.iterations() * blockSize);
}
/** The block function against the bare multiply, timed in turns of a few
    microseconds each so that both meet the machine in the same state; the
    counter "ratio" is the median of the turns' ratios. Argument: 0 at rest,
    1 at rest with the meters on, 2 while a ramp runs, 3 both. */
void ratioToBareMultiply (benchmark::State& state)
{
    using Clock = std::chrono::steady_clock;
    constexpr int callsPerTurn = 32;

    const auto ramping = state.range (0) >= 2;
    PreparedProcessor p;
    p.processor.meterViewers = state.range (0) % 2;
    p.processor.state.local.smooth = 0.02; // 960 samples: every block is inside a ramp
    bool muted = false;

    juce::AudioBuffer<float> bare (2, blockSize);
    bare.clear();
    std::vector<double> ratios;

    for (auto _ : state)
    {
        const auto bareStart = Clock::now();

        for (int call = 0; call < callsPerTurn; ++call)
        {
            for (int channel = 0; channel < 2; ++channel)
                juce::FloatVectorOperations::multiply (bare.getWritePointer (channel), 1.0f, blockSize);

            benchmark::ClobberMemory();
        }

        const auto blockStart = Clock::now();

        for (int call = 0; call < callsPerTurn; ++call)
        {
            if (ramping)
            {
                muted = ! muted;
                p.processor.state.local.setMuteMask (Block::Type::Chorus, { muted, 0, 8, 8 });
            }

            p.processor.processBlock (p.buffer, p.midi);
            benchmark::ClobberMemory();
        }

        const auto end = Clock::now();
        const auto blockSeconds = std::chrono::duration<double> (end - blockStart).count();
        ratios.push_back (blockSeconds / std::chrono::duration<double> (blockStart - bareStart).count());
        state.SetIterationTime (blockSeconds / callsPerTurn);
    }

    std::nth_element (ratios.begin(), ratios.begin() + static_cast<std::ptrdiff_t> (ratios.size() / 2), ratios.end());
    state.counters["ratio"] = ratios.empty() ? 0.0 : ratios[ratios.size() / 2];
}
} // namespace

BENCHMARK (ratioToBareMultiply)->ArgName ("case")->DenseRange (0, 3)->UseManualTime();
BENCHMARK (bareMultiply);
BENCHMARK (processBlockSteady)->ArgName ("meters")->Arg (0)->Arg (1);
BENCHMARK (processBlockRamping)->ArgName ("meters")->Arg (0)->Arg (1);
