// Share keys: writing and reading the largest arrangement and the whole factory library.

#include "model/Arrangement.h"

#include <benchmark/benchmark.h>

namespace
{
Arrangement largestArrangement()
{
    std::vector<Block::Type> types;

    for (int i = 0; i < Arrangement::maxBlocks; ++i)
        types.push_back (static_cast<Block::Type> (i % Block::numTypes));

    Arrangement song ("The Largest Arrangement", Genre::JazzBlues, types,
                      std::vector<Length> (Block::numTypes, Length::Thirtytwo));
    song.userName = "Someone Who Shares";
    return song;
}

void encodeLargest (benchmark::State& state)
{
    const auto song = largestArrangement();

    for (auto _ : state)
        benchmark::DoNotOptimize (song.encryptRAW (Arrangement::ownUserName));
}

void decodeLargest (benchmark::State& state)
{
    const auto key = largestArrangement().encryptRAW (Arrangement::ownUserName);
    auto target = Arrangements::getEmptyArrangement (Genre::PopRockDisco);

    for (auto _ : state)
        benchmark::DoNotOptimize (target.decrypt (EncryptedArrangement (key)));
}

void encodeIncluded (benchmark::State& state)
{
    const auto& included = Arrangements::getIncludedArrangements();

    for (auto _ : state)
        for (const auto& song : included)
            benchmark::DoNotOptimize (song.encryptRAW (song.userName));

    state.SetItemsProcessed (state.iterations() * static_cast<int64_t> (included.size()));
}

void decodeIncluded (benchmark::State& state)
{
    juce::StringArray keys;

    for (const auto& song : Arrangements::getIncludedArrangements())
        keys.add (song.encryptRAW (song.userName));

    auto target = Arrangements::getEmptyArrangement (Genre::PopRockDisco);

    for (auto _ : state)
        for (const auto& key : keys)
            benchmark::DoNotOptimize (target.decrypt (EncryptedArrangement (key)));

    state.SetItemsProcessed (state.iterations() * keys.size());
}
} // namespace

BENCHMARK (encodeLargest)->Unit (benchmark::kMicrosecond);
BENCHMARK (decodeLargest)->Unit (benchmark::kMicrosecond);
BENCHMARK (encodeIncluded)->Unit (benchmark::kMicrosecond);
BENCHMARK (decodeIncluded)->Unit (benchmark::kMicrosecond);
