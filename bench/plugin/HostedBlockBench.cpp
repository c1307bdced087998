// SPDX-License-Identifier: GPL-3.0-or-later
// The block function as a host meets it: the built VST3 bundle, loaded through
// the framework's VST3 hosting, against a do-nothing plug-in built the same
// way (bench/reference: the same buses, MIDI flags and play-head read). Both
// are timed in turns, alternating in one process, with the transport playing
// on an open track and no ramp running: what a block at rest costs on top of
// what the wrapper and the host cost around any plug-in.
//
// Arguments: frames per block and instances of each plug-in, called in turn
// with stereo buffers at 48 kHz. Counters: "ratio", the median of the turns'
// ratios (Velarin / reference), and each one's nanoseconds per call; the
// time is Velarin's per turn.

#include "PluginHost.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <memory>
#include <vector>

namespace
{
constexpr double sampleRate = 48000.0;

/** Instances of one bundle, each with its own buffers, sharing one play head. */
struct HostedInstances
{
    HostedInstances (const juce::File& bundle, int count, int blockSize, HostHarness::PlayHead& playHead)
    {
        juce::VST3PluginFormat format;
        const auto descriptions = HostHarness::scan (bundle);

        if (descriptions.isEmpty())
        {
            error = "No VST3 plug-in found in " + bundle.getFullPathName();
            return;
        }

        for (int i = 0; i < count; ++i)
        {
            auto plugin = format.createInstanceFromDescription (*descriptions[0], sampleRate, blockSize, error);

            if (plugin == nullptr)
                return;

            plugin->prepareToPlay (sampleRate, blockSize);
            plugin->setPlayHead (&playHead);
            plugins.push_back (std::move (plugin));

            auto& buffer = buffers.emplace_back (2, blockSize);

            for (int channel = 0; channel < 2; ++channel)
                juce::FloatVectorOperations::fill (buffer.getWritePointer (channel), 0.25f, blockSize);

            midi.emplace_back().ensureSize (256);
        }
    }

    ~HostedInstances()
    {
        for (auto& plugin : plugins)
        {
            plugin->releaseResources();
            plugin->setPlayHead (nullptr);
        }
    }

    bool ready() const { return error.isEmpty() && ! plugins.empty(); }

    /** One call of every instance, in order; the round's duration. */
    std::chrono::steady_clock::duration round()
    {
        const auto start = std::chrono::steady_clock::now();

        for (size_t i = 0; i < plugins.size(); ++i)
        {
            midi[i].clear();
            plugins[i]->processBlock (buffers[i], midi[i]);
        }

        benchmark::ClobberMemory();
        return std::chrono::steady_clock::now() - start;
    }

    std::vector<std::unique_ptr<juce::AudioPluginInstance>> plugins;
    std::vector<juce::AudioBuffer<float>> buffers;
    std::vector<juce::MidiBuffer> midi;
    juce::String error;
};

double median (std::vector<double> values)
{
    if (values.empty())
        return 0.0;

    const auto middle = values.begin() + static_cast<std::ptrdiff_t> (values.size() / 2);
    std::nth_element (values.begin(), middle, values.end());
    return *middle;
}

void hostedBlockAtRest (benchmark::State& state)
{
    const auto blockSize = static_cast<int> (state.range (0));
    const auto count = static_cast<int> (state.range (1));

    // At rest: the transport plays inside the default arrangement's Chorus,
    // where the track is open and the gain has nothing to ramp to.
    HostHarness::PlayHead playHead;
    playHead.playing = true;
    playHead.ppqPosition = 4.0 * 40.0;

    HostedInstances velarin (juce::File (VELARIN_BENCH_BUNDLE), count, blockSize, playHead);
    HostedInstances reference (juce::File (VELARIN_REFERENCE_BUNDLE), count, blockSize, playHead);

    if (! velarin.ready() || ! reference.ready())
    {
        state.SkipWithError ((velarin.error + reference.error).toRawUTF8());
        return;
    }

    // A single instance's call is short next to the clock: its turns are rounds of several calls.
    const auto roundsPerTurn = std::max (1, 32 / count);
    const auto callsPerTurn = static_cast<double> (roundsPerTurn * count);

    // Both warm: the first calls of an instance set up what later ones reuse.
    for (int i = 0; i < 16; ++i)
    {
        velarin.round();
        reference.round();
    }

    std::vector<double> ratios, velarinNs, referenceNs;
    bool velarinFirst = true;

    for (auto _ : state)
    {
        std::chrono::steady_clock::duration velarinTime {}, referenceTime {};

        // Each goes first in every other turn, so that neither always meets
        // the caches as the other left them.
        for (int i = 0; i < roundsPerTurn; ++i)
        {
            if (velarinFirst)
            {
                velarinTime += velarin.round();
                referenceTime += reference.round();
            }
            else
            {
                referenceTime += reference.round();
                velarinTime += velarin.round();
            }
        }

        velarinFirst = ! velarinFirst;

        const auto velarinSeconds = std::chrono::duration<double> (velarinTime).count();
        const auto referenceSeconds = std::chrono::duration<double> (referenceTime).count();
        ratios.push_back (velarinSeconds / referenceSeconds);
        velarinNs.push_back (velarinSeconds * 1.0e9 / callsPerTurn);
        referenceNs.push_back (referenceSeconds * 1.0e9 / callsPerTurn);
        state.SetIterationTime (velarinSeconds);
    }

    state.counters["ratio"] = median (ratios);
    state.counters["velarin_ns"] = median (velarinNs);
    state.counters["reference_ns"] = median (referenceNs);
}
} // namespace

BENCHMARK (hostedBlockAtRest)
    ->ArgNames ({ "frames", "instances" })
    ->Args ({ 64, 64 })
    ->Args ({ 512, 1 })
    ->UseManualTime();
