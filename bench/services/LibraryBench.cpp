// SPDX-License-Identifier: GPL-3.0-or-later
// The library rebuild that follows every save, delete and load of the store:
// the 64 included arrangements plus a thousand or ten thousand saved ones.
// Every refresh decodes every key again: nothing is kept between refreshes.

#include "services/GlobalState.h"
#include "services/SavedKeys.h"

#include <benchmark/benchmark.h>

namespace
{
/** A global state of its own: what an earlier case left in the store must not count. */
struct FreshGlobal
{
    FreshGlobal()
    {
        Cache::getDirectory().deleteRecursively();
        state = std::make_unique<Global::State>();
    }

    ~FreshGlobal()
    {
        state.reset();
        Cache::getDirectory().deleteRecursively();
    }

    std::unique_ptr<Global::State> state;
};

void refreshLibrary (benchmark::State& state)
{
    const FreshGlobal fresh;
    auto& global = *fresh.state;

    for (auto& key : savedKeys (static_cast<int> (state.range (0))))
        global.storage.keys.push_back (key);

    for (auto _ : state)
    {
        global.refreshArrangements();
        benchmark::DoNotOptimize (global.library.data());
    }

    state.counters["entries"] = static_cast<double> (global.library.size());
}

/** What a refresh cannot leave out: splitting and decoding every stored key
    (the model's work). Compared with refreshLibrary, it shows how much of the
    rebuild is the library's own. */
void decodeLibraryKeys (benchmark::State& state)
{
    const FreshGlobal fresh;
    auto keys = fresh.state->storage.getKeys();

    for (auto& key : savedKeys (static_cast<int> (state.range (0))))
        keys.push_back (key);

    auto probe = Arrangements::getEmptyArrangement (Genre::PopRockDisco);

    for (auto _ : state)
    {
        for (const auto& key : keys)
        {
            const EncryptedArrangement entry (key);
            benchmark::DoNotOptimize (! entry.invalid && probe.decrypt (entry) == 0);
        }
    }

    state.counters["keys"] = static_cast<double> (keys.size());
}
} // namespace

BENCHMARK (refreshLibrary)->ArgName ("savedKeys")->Arg (1000)->Arg (10000)->Unit (benchmark::kMillisecond);
BENCHMARK (decodeLibraryKeys)->ArgName ("savedKeys")->Arg (1000)->Arg (10000)->Unit (benchmark::kMillisecond);
