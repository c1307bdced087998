// SPDX-License-Identifier: GPL-3.0-or-later
// Share keys: writing and reading the largest arrangement and the whole factory library.

#include "model/Arrangement.h"

#include <benchmark/benchmark.h>

namespace
{
// The largest arrangement a key carries, as a user would share it: 32 blocks of
// every type, heights moved away from the defaults (a key of default heights
// packs smaller digits), mixed lengths and texts of ordinary length.
Arrangement largestArrangement()
{
    std::vector<Block::Type> types;

    for (int i = 0; i < Arrangement::maxBlocks; ++i)
        types.push_back (static_cast<Block::Type> ((i * 5 + i / 8) % Block::numTypes));

    std::vector<Length> lengths;

    for (int i = 0; i < Block::numTypes; ++i)
        lengths.push_back (static_cast<Length> ((i * 7 + 3) % numLengths));

    Arrangement song ("Midnight Drive Extended Version 2", Genre::JazzBlues, types, lengths);

    for (size_t i = 0; i < song.blocks.size(); ++i)
        song.blocks[i].height = { static_cast<int> (i * 3 % 8), static_cast<int> ((i * 5 + 2) % 8) };

    song.userName = "Shared by Maria from the Tuesday band, second take";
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
