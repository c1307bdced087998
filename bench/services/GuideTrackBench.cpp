// SPDX-License-Identifier: GPL-3.0-or-later
// Guide track: a five-minute WAV at 48 kHz rendered and written to disk, the
// way the guide button writes it, against rendering the same song into memory.

#include "services/GuideTrack.h"

#include <benchmark/benchmark.h>

namespace
{
// 150 bars at 120 BPM: five minutes, 14.4 million samples at 48 kHz.
struct FiveMinutes
{
    std::vector<Block> blocks;
    std::vector<Length> lengths = std::vector<Length> (Block::numTypes, Length::Six);

    FiveMinutes()
    {
        for (int i = 0; i < 25; ++i)
        {
            Block b;
            b.type = static_cast<Block::Type> (i % Block::numTypes);
            b.height = { 1 + i % 7, 7 - i % 7 };
            blocks.push_back (b);
        }
    }
};

constexpr double bpm = 120.0;
constexpr double sampleRate = 48000.0;

// Baseline: the samples alone, the whole song in one buffer.
void renderInMemory (benchmark::State& state)
{
    const FiveMinutes song;

    for (auto _ : state)
    {
        auto buffer = GuideTrack::renderAudio (song.blocks, song.lengths, GuideTrack::Style::audioFull, bpm, sampleRate);
        benchmark::DoNotOptimize (buffer.getReadPointer (0));
    }

    state.SetItemsProcessed (state.iterations() * 14400000);
}

// Rendered piece by piece straight into the 16-bit file, with a cue per block.
void renderAndWriteWav (benchmark::State& state)
{
    const FiveMinutes song;
    juce::StringArray names;

    for (size_t i = 0; i < song.blocks.size(); ++i)
        names.add ("Block " + juce::String (i + 1));

    const auto target = juce::File::createTempFile (".wav");

    for (auto _ : state)
    {
        const auto written = GuideTrack::writeWavFile (target, song.blocks, song.lengths, GuideTrack::Style::audioFull,
                                                       bpm, sampleRate, names);
        benchmark::DoNotOptimize (written);
    }

    state.counters["MB"] = static_cast<double> (target.getSize()) / 1.0e6;
    state.SetItemsProcessed (state.iterations() * 14400000);
    target.deleteFile();
}
} // namespace

BENCHMARK (renderInMemory)->Unit (benchmark::kMillisecond);
BENCHMARK (renderAndWriteWav)->Unit (benchmark::kMillisecond);
