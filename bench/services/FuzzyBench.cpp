// SPDX-License-Identifier: GPL-3.0-or-later
// Fuzzy search: the browser sorting its rows by their score against a typed query.

#include "model/Arrangement.h"
#include "services/Fuzzy.h"

#include "LibraryNames.h"

#include <benchmark/benchmark.h>

#include <algorithm>

namespace
{
constexpr size_t numRows = 1064;

// The library's names upper-cased, as the browser scores them.
std::vector<juce::String> libraryRows()
{
    auto rows = libraryNames (numRows);

    for (auto& row : rows)
        row = row.toUpperCase();

    return rows;
}

// Sorting by name alone: the baseline the fuzzy sort is read against.
void sortByName (benchmark::State& state)
{
    const auto rows = libraryRows();

    for (auto _ : state)
    {
        auto sorted = rows;
        std::sort (sorted.begin(), sorted.end());
        benchmark::DoNotOptimize (sorted.data());
    }

    state.SetItemsProcessed (state.iterations() * static_cast<int64_t> (rows.size()));
}

// A fresh token per sort, as the browser makes one per typed text: each row is
// scored once, every further comparison is answered from the token's cache.
void fuzzySort (benchmark::State& state)
{
    const auto rows = libraryRows();
    const juce::String query ("SUMMER");

    for (auto _ : state)
    {
        auto sorted = rows;
        Fuzzy::Token token (query);

        std::sort (sorted.begin(), sorted.end(), [&token] (const juce::String& a, const juce::String& b)
                   { return token.getSimilarity (a) > token.getSimilarity (b); });

        benchmark::DoNotOptimize (sorted.data());
    }

    state.SetItemsProcessed (state.iterations() * static_cast<int64_t> (rows.size()));
}
} // namespace

BENCHMARK (sortByName)->Unit (benchmark::kMicrosecond);
BENCHMARK (fuzzySort)->Unit (benchmark::kMicrosecond);
