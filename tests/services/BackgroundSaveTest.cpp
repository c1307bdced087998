// SPDX-License-Identifier: GPL-3.0-or-later
// The settings and the store are written by their save threads from a copy:
// while a write is held up on the disk, the in-memory locks that paint and
// timer code take stay free, and changes made meanwhile are neither lost nor
// mistaken for saved.

#include "services/GlobalState.h"

#include "support/Eventually.h"
#include "support/StateFixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <thread>

namespace
{
/** A write hook of a file held up until released, as a slow or busy disk holds a sync up. */
struct HeldWrite
{
    juce::WaitableEvent entered, released;
    std::atomic<bool> onMessageThread { false };
    std::atomic<int> writes { 0 };

    /** Wraps a hook of the form bool (Arg&): the first write waits, later ones pass. */
    template <typename Hook>
    Hook hold (Hook original)
    {
        return [this, original] (auto& target)
        {
            if (writes++ == 0)
            {
                onMessageThread = juce::MessageManager::existsAndIsCurrentThread();
                entered.signal();
                released.wait (10000);
            }

            return original (target);
        };
    }
};

class BackgroundSaveTest : public FreshUserFolder
{
protected:
    /** The settings as another process would read them now. */
    static juce::NamedValueSet settingsOnDisk (const Global::State& state)
    {
        Cache::SettingsFile reader (state.settings.file);
        reader.load();
        return reader;
    }

    /** Whether the lock is free: taken and given back at once, never waited for. */
    static bool isFree (juce::CriticalSection& lock)
    {
        if (! lock.tryEnter())
            return false;

        lock.exit();
        return true;
    }
};
} // namespace

TEST_F (BackgroundSaveTest, ASettingsWriteHeldUpOnTheDiskHoldsNoLockAndLosesNoChange)
{
    Global::State state;
    HeldWrite held;

    state.settings.stopAutoSave();
    state.settings.writeFile = held.hold (state.settings.writeFile);
    state.settings.startAutoSave (10);

    state.setSetting (state.username, "Ann");
    ASSERT_TRUE (held.entered.wait (5000)) << "no write started off the message thread";
    EXPECT_FALSE (held.onMessageThread);

    // The write is under way and stuck: what paint and timers do goes on.
    EXPECT_TRUE (isFree (state.settings.lock));
    state.setSetting (state.username, "Bea");
    state.setSetting (state.devmode, true);
    EXPECT_EQ (state.getSetting (state.username).toString(), "Bea");

    held.released.signal();

    // What was copied before the change is written first; the change follows in the next round.
    EXPECT_TRUE (eventually ([&]
    {
        const auto disk = settingsOnDisk (state);
        return disk["username"].toString() == "Bea" && static_cast<bool> (disk["devmode"]);
    }));
    EXPECT_GE (held.writes.load(), 2);
}

TEST_F (BackgroundSaveTest, AStoreWriteHeldUpOnTheDiskLeavesTheStoreLockFree)
{
    Global::State state;
    auto& store = state.storage;
    HeldWrite held;
    const auto first = state.library.front().key, second = state.library.back().key;

    store.stopThread (5000);
    store.writeStream = held.hold (store.writeStream);
    store.startThread();

    store.removeKey (first);
    ASSERT_TRUE (held.entered.wait (5000));

    EXPECT_TRUE (isFree (store.lock));
    store.removeKey (second);
    const auto keys = store.getKeys();
    EXPECT_EQ (std::count (keys.begin(), keys.end(), second), 0);

    held.released.signal();

    EXPECT_TRUE (eventually ([&]
    {
        const auto text = store.file.loadFileAsString();
        return text.isNotEmpty() && ! text.contains (first) && ! text.contains (second);
    }));
}

TEST_F (BackgroundSaveTest, ChangesPendingAtShutdownAreWrittenAfterAHeldWrite)
{
    const auto file = Cache::getDirectory().getChildFile ("Velarin.settings");
    HeldWrite held;
    std::thread disk;

    {
        Global::State state;
        state.settings.stopAutoSave();
        state.settings.writeFile = held.hold (state.settings.writeFile);
        state.settings.startAutoSave (10);

        state.setSetting (state.username, "Ann");
        ASSERT_TRUE (held.entered.wait (5000));
        state.setSetting (state.colorcoded, true);

        // The last instance goes while the thread's write is still stuck on the disk.
        disk = std::thread ([&held]
        {
            juce::Thread::sleep (50);
            held.released.signal();
        });
    }

    disk.join();

    Cache::SettingsFile reader (file);
    ASSERT_TRUE (reader.load());
    EXPECT_EQ (reader["username"].toString(), "Ann");
    EXPECT_TRUE (static_cast<bool> (reader["colorcoded"]));
}
