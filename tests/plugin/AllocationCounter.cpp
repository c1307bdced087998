// SPDX-License-Identifier: GPL-3.0-or-later
#include "AllocationCounter.h"

#include <atomic>
#include <cstdlib>
#include <new>

#if defined (__has_feature)
 #if __has_feature (thread_sanitizer) || __has_feature (address_sanitizer)
  #define VELARIN_SANITIZER_ALLOCATOR 1
 #endif
#endif

#if defined (__SANITIZE_THREAD__) || defined (__SANITIZE_ADDRESS__)
 #define VELARIN_SANITIZER_ALLOCATOR 1
#endif

#if VELARIN_SANITIZER_ALLOCATOR
 #include <sanitizer/allocator_interface.h>
#endif

namespace
{
// Per thread, so a Scope counts only its own thread's allocations, while the total below is shared
// by all threads and so is atomic.
thread_local bool counting = false;
std::atomic<int> allocations { 0 };

// Null means this thread watches no lock. LockWatch sets it and restores it.
thread_local const SpinLock* watchedLock = nullptr;
std::atomic<int> allocationsUnderLock { 0 };

void noteAllocation() noexcept
{
    if (counting)
        ++allocations;

    if (const auto* lock = watchedLock)
    {
        // A failed tryEnter means the lock is held, by this thread or another. On success the lock
        // is released at once, so the probe leaves it as it found it.
        if (lock->tryEnter())
            lock->exit();
        else
            ++allocationsUnderLock;
    }
}
} // namespace

#if VELARIN_SANITIZER_ALLOCATOR
// A sanitizer's runtime links its own operator new whole into the binary, so
// it cannot be replaced; the runtime tells of every allocation through a hook.
namespace
{
void onAllocation (const volatile void*, std::size_t) { noteAllocation(); }
// Releases are not counted.
void onRelease (const volatile void*) {}

// The call runs during static initialization. The result is kept only so the hook can be installed
// at namespace scope.
[[maybe_unused]] const int hooksInstalled = __sanitizer_install_malloc_and_free_hooks (onAllocation, onRelease);
} // namespace
#else
namespace
{
void* allocate (std::size_t size)
{
    noteAllocation();

    // malloc(0) may return null, which would read as failure. Asking for one byte keeps a
    // zero-size new from throwing.
    if (auto* p = std::malloc (size == 0 ? 1 : size))
        return p;

    throw std::bad_alloc();
}
} // namespace

// Every form that allocates through malloc, so that each pair matches even
// where another allocator (a sanitizer's) stands behind the ones not replaced.
void* operator new (std::size_t size)               { return allocate (size); }
void* operator new[] (std::size_t size)             { return allocate (size); }
void operator delete (void* p) noexcept             { std::free (p); }
void operator delete[] (void* p) noexcept           { std::free (p); }
void operator delete (void* p, std::size_t) noexcept   { std::free (p); }
void operator delete[] (void* p, std::size_t) noexcept { std::free (p); }

void* operator new (std::size_t size, const std::nothrow_t&) noexcept
{
    // Reuses the throwing path and turns any exception into null, as the nothrow forms require.
    try { return allocate (size); } catch (...) { return nullptr; }
}

void* operator new[] (std::size_t size, const std::nothrow_t&) noexcept
{
    try { return allocate (size); } catch (...) { return nullptr; }
}

void operator delete (void* p, const std::nothrow_t&) noexcept   { std::free (p); }
void operator delete[] (void* p, const std::nothrow_t&) noexcept { std::free (p); }
#endif

namespace AllocationCounter
{
// Keeps the earlier flag so an inner Scope ending restores counting rather than turning it off.
Scope::Scope() noexcept : wasCounting (counting) { counting = true; }
Scope::~Scope() noexcept { counting = wasCounting; }

int count() noexcept { return allocations.load(); }
// Scope does not reset the count, so callers reset before measuring.
void reset() noexcept { allocations = 0; }

// Saves the previous lock in the same way for nesting. Only the innermost watched lock is probed.
LockWatch::LockWatch (const SpinLock& lock) noexcept : previous (watchedLock) { watchedLock = &lock; }
LockWatch::~LockWatch() noexcept { watchedLock = previous; }

int underLock() noexcept { return allocationsUnderLock.load(); }
void resetUnderLock() noexcept { allocationsUnderLock = 0; }
} // namespace AllocationCounter
