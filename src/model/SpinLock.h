#pragma once

#include <juce_core/juce_core.h>

#include <atomic>

/** A lock for the few instructions the audio thread shares with an editor:
    the framework's spin lock, but released with a plain store rather than a
    fully fenced one, which the audio thread pays for twice on every block. */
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

    using ScopedLockType = juce::GenericScopedLock<SpinLock>;
    using ScopedTryLockType = juce::GenericScopedTryLock<SpinLock>;

private:
    mutable std::atomic<bool> locked { false };

    JUCE_DECLARE_NON_COPYABLE (SpinLock)
};
