// SPDX-License-Identifier: GPL-3.0-or-later
// The store of the user's arrangements as the process finds it on disk, and
// the library the program builds of it.

#include "FuzzChecks.h"
#include "FuzzEnvironment.h"
#include "FuzzTarget.h"

#include "model/ForeignText.h"
#include "model/KeyDigits.h"
#include "services/GlobalState.h"

#include <algorithm>

using namespace FuzzChecks;

namespace
{
/** The song-wide state with its store. Its save thread is stopped: every
    input is written into the store's file here, and read from it. */
Global::State& global()
{
    static const auto state = []
    {
        auto s = std::make_unique<Global::State>();
        s->storage.stopThread (5000);
        return s;
    }();

    return *state;
}

/** Lines of the file that hold more than white space, split as the store splits them. */
int countFilledLines (const uint8_t* data, size_t size)
{
    juce::MemoryInputStream stream (data, size, false);
    int count = 0;

    while (! stream.isExhausted())
        if (ForeignText::repaired (stream.readNextLine()).trim().isNotEmpty())
            ++count;

    return count;
}

void checkLibrary (Global::State& state)
{
    const auto stored = state.storage.getKeys();
    juce::StringArray names;

    for (const auto& key : stored)
        FUZZ_CHECK (Validation::validateRawKey (key) == 0);

    for (const auto& entry : state.library)
    {
        FUZZ_CHECK (! entry.invalid);
        FUZZ_CHECK (std::find (stored.begin(), stored.end(), entry.key) != stored.end());

        auto song = Arrangements::getEmptyArrangement (Genre::PopRockDisco);
        FUZZ_CHECK (song.decrypt (entry) == KeyDigits::ok);
        checkConforming (song);

        // The library numbers equal names, so that every entry can be told apart.
        const auto name = Global::State::displayName (entry);
        FUZZ_CHECK (! names.contains (name));
        names.add (name);
    }
}
} // namespace

extern "C" int LLVMFuzzerInitialize (int*, char***)
{
    FuzzEnvironment::start();
    global();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput (const uint8_t* data, size_t size)
{
    auto& state = global();
    auto& storage = state.storage;

    {
        const juce::ScopedLock sl (storage.lock);
        FUZZ_CHECK (storage.file.replaceWithData (data, size));
    }

    FUZZ_CHECK (storage.loadInternal());
    const auto keys = storage.getKeys();

    for (const auto& key : keys)
        FUZZ_CHECK (Validation::validateRawKey (key) == 0);

    // A line the store drops is rescued before the file is written again.
    FUZZ_CHECK (storage.damagedOnLoad || static_cast<int> (keys.size()) == countFilledLines (data, size));

    // What the store writes reads back as the same keys.
    juce::MemoryOutputStream written;
    FUZZ_CHECK (Cache::StorageFile::writeKeys (written, keys));
    juce::MemoryInputStream reread (written.getData(), written.getDataSize(), false);
    storage.damagedOnLoad = false;
    FUZZ_CHECK (storage.readStream (reread));
    FUZZ_CHECK (storage.getKeys() == keys);
    FUZZ_CHECK (! storage.damagedOnLoad);

    // An empty store is seeded with the included arrangements, which the library's own tests cover.
    if (! keys.empty())
    {
        state.refreshArrangements();
        checkLibrary (state);
    }

    return 0;
}
