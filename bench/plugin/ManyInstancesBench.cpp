// SPDX-License-Identifier: GPL-3.0-or-later
// What a project with an instance on every track costs: 64 instances in one
// process, sharing their arrangement as they do in a host, each called in turn
// with 64-frame stereo buffers at 48 kHz while the transport plays through a
// 32-block song. The figure that matters is the share of one core:
// "core_percent", the time of one round of calls against the 64 frames of
// audio that round stands for.

#include "plugin/PluginProcessor.h"

#include "PluginHost.h"

#include <benchmark/benchmark.h>

namespace
{
constexpr double sampleRate = 48000.0;
constexpr int blockSize = 64;
constexpr int numInstances = 64;

Arrangement longestSong()
{
    std::vector<Block::Type> types;

    for (int i = 0; i < Arrangement::maxBlocks; ++i)
        types.push_back (static_cast<Block::Type> ((i * 5) % Block::numTypes));

    return Arrangement ("Every Track", Genre::PopRockDisco, types, std::vector<Length> (Block::numTypes, Length::Four));
}

void manyInstances (benchmark::State& state)
{
    HostHarness::PlayHead playHead;
    playHead.playing = true;
    playHead.bpm = 120.0;

    std::vector<std::unique_ptr<VelarinAudioProcessor>> instances;
    std::vector<juce::AudioBuffer<float>> buffers;

    for (int i = 0; i < numInstances; ++i)
    {
        auto& processor = *instances.emplace_back (std::make_unique<VelarinAudioProcessor>());
        processor.setRateAndBufferSizeDetails (sampleRate, blockSize);
        processor.prepareToPlay (sampleRate, blockSize);
        processor.setPlayHead (&playHead);
        processor.state.local.smooth = 0.01;

        // Tracks as a project has them: most play everywhere, some sit out a
        // type of block, some let only part of a block through.
        if (i % 3 == 1)
            processor.state.local.setMuteMask (static_cast<Block::Type> (i % Block::numTypes), { true, 0, 4, 4 });
        else if (i % 3 == 2)
            processor.state.local.setMuteMask (static_cast<Block::Type> (i % Block::numTypes), { false, 1, 3, 4 });

        auto& buffer = buffers.emplace_back (2, blockSize);

        for (int channel = 0; channel < 2; ++channel)
            juce::FloatVectorOperations::fill (buffer.getWritePointer (channel), 0.25f, blockSize);
    }

    // One arrangement for the whole process: set through any instance.
    instances.front()->state.setArrangement (*longestSong().encrypt());
    const auto songQuarterNotes = 4.0 * longestSong().totalBars();
    const auto quarterNotesPerBlock = blockSize / sampleRate / 60.0 * playHead.bpm;
    juce::MidiBuffer midi;

    for (auto _ : state)
    {
        for (size_t i = 0; i < instances.size(); ++i)
            instances[i]->processBlock (buffers[i], midi);

        benchmark::ClobberMemory();

        playHead.ppqPosition += quarterNotesPerBlock;

        if (playHead.ppqPosition >= songQuarterNotes)
            playHead.ppqPosition = 0.0; // the host loops the song
    }

    const auto roundSeconds = blockSize / sampleRate;
    state.counters["core_percent"] = benchmark::Counter (roundSeconds / 100.0, benchmark::Counter::kIsIterationInvariantRate
                                                                                | benchmark::Counter::kInvert);
    state.counters["per_call_ns"] = benchmark::Counter (numInstances * 1.0e-9, benchmark::Counter::kIsIterationInvariantRate
                                                                               | benchmark::Counter::kInvert);
}
} // namespace

BENCHMARK (manyInstances)->Unit (benchmark::kMicrosecond);
