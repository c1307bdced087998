// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <juce_core/juce_core.h>

#include <atomic>
#include <cstdint>

/** A lock for the few instructions the audio thread shares with an editor:
    the framework's spin lock, released with a plain store rather than a fully
    fenced one (the audio thread pays for it on every block), and counting the
    times it was held for a change, so that a reader who copies under it can
    tell without taking it whether there is anything new to copy. */
class SpinLock
{
public:
    SpinLock() = default;

    void enter() const noexcept
    {
        if (tryEnter())
            return;

        for (int i = 20; --i >= 0;)
            if (tryEnter())
                return;

        while (! tryEnter())
            juce::Thread::yield();
    }

    bool tryEnter() const noexcept
    {
        return ! locked.load (std::memory_order_relaxed) && ! locked.exchange (true, std::memory_order_acquire);
    }

    void exit() const noexcept
    {
        locked.store (false, std::memory_order_release);
    }

    /** How many times a ScopedLockType has released the lock. Read under the
        lock, it belongs to what the lock guards as it is then; read without,
        while it stands at that value, nothing guarded has changed since. */
    uint64_t changeCount() const noexcept { return changes.load (std::memory_order_acquire); }

    /** Holds the lock for a change: counted when released. */
    class ScopedLockType
    {
    public:
        explicit ScopedLockType (const SpinLock& lockToHold) noexcept : lock (lockToHold) { lock.enter(); }

        ~ScopedLockType()
        {
            lock.changes.fetch_add (1, std::memory_order_relaxed); // published by the release below
            lock.exit();
        }

    private:
        const SpinLock& lock;

        JUCE_DECLARE_NON_COPYABLE (ScopedLockType)
    };

    /** Holds the lock to read what it guards: not counted. */
    using ScopedReadLockType = juce::GenericScopedLock<SpinLock>;
    using ScopedTryLockType = juce::GenericScopedTryLock<SpinLock>;

private:
    mutable std::atomic<bool> locked { false };
    mutable std::atomic<uint64_t> changes { 0 };

    JUCE_DECLARE_NON_COPYABLE (SpinLock)
};
