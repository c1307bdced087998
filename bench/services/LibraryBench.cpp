// The library rebuild that follows every save, delete and load of the store:
// the 64 included arrangements plus a thousand saved ones.

#include "services/GlobalState.h"

#include <benchmark/benchmark.h>

namespace
{
void refreshLargeLibrary (benchmark::State& state)
{
    Global::State global;
    juce::Random random (5);

    for (int i = 0; i < 1000; ++i)
    {
        std::vector<Block::Type> types;

        for (int block = 0, count = 6 + random.nextInt (20); block < count; ++block)
            types.push_back (static_cast<Block::Type> (random.nextInt (Block::numTypes)));

        global.storage.addKey (Arrangement ("Saved Song " + juce::String (i), static_cast<Genre> (random.nextInt (5)),
                                            types, std::vector<Length> (8, static_cast<Length> (random.nextInt (numLengths))))
                                   .encryptRAW ("Someone"));
    }

    for (auto _ : state)
    {
        global.refreshArrangements();
        benchmark::DoNotOptimize (global.library.data());
    }

    state.counters["entries"] = static_cast<double> (global.library.size());
}
} // namespace

BENCHMARK (refreshLargeLibrary)->Unit (benchmark::kMillisecond);
