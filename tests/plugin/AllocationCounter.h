// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "model/SpinLock.h"

#include <juce_core/juce_core.h>

/** Counts allocations on the threads that ask for it. AllocationCounter.cpp
    replaces the global operator new to do so (in a sanitizer build it hooks
    into the sanitizer's allocator instead), which is why only the binary that
    links it (velarin_realtime_tests) counts anything. */
namespace AllocationCounter
{
/** While one lives, every allocation its thread makes is counted. */
class Scope
{
public:
    Scope() noexcept;
    ~Scope() noexcept;

private:
    bool wasCounting;

    JUCE_DECLARE_NON_COPYABLE (Scope)
};

/** Allocations counted since the last reset(), on all threads together. */
int count() noexcept;
void reset() noexcept;

/** While one lives, every allocation its thread makes while lock is held
    (by this thread or another) is counted in underLock(). */
class LockWatch
{
public:
    explicit LockWatch (const SpinLock& lock) noexcept;
    ~LockWatch() noexcept;

private:
    const SpinLock* previous;

    JUCE_DECLARE_NON_COPYABLE (LockWatch)
};

int underLock() noexcept;
void resetUnderLock() noexcept;
} // namespace AllocationCounter
