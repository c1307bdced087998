// Fuzzy search: the browser sorting its rows by their score against a typed query.

#include "model/Arrangement.h"
#include "services/Fuzzy.h"

#include <benchmark/benchmark.h>

#include <algorithm>

namespace
{
constexpr size_t numRows = 1064;

// The 64 included names and 1,000 more made from their words and a number,
// the same in every run, upper-cased as the browser scores them.
std::vector<juce::String> libraryRows()
{
    std::vector<juce::String> rows;
    juce::StringArray words;

    for (const auto& song : Arrangements::getIncludedArrangements())
    {
        rows.push_back (song.name.toUpperCase());
        words.addTokens (song.name.toUpperCase(), " ", {});
    }

    words.removeDuplicates (false);
    juce::Random random (numRows);

    while (rows.size() < numRows)
    {
        juce::String name;

        for (int count = 1 + random.nextInt (3); --count >= 0;)
            name << words[random.nextInt (words.size())] << ' ';

        rows.push_back (name + juce::String (random.nextInt (100)));
    }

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
