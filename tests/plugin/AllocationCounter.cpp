#include "AllocationCounter.h"

#include <atomic>
#include <cstdlib>
#include <new>

namespace
{
thread_local bool counting = false;
std::atomic<int> allocations { 0 };

thread_local const juce::SpinLock* watchedLock = nullptr;
std::atomic<int> allocationsUnderLock { 0 };

void* allocate (std::size_t size)
{
    if (counting)
        ++allocations;

    if (const auto* lock = watchedLock)
    {
        if (lock->tryEnter())
            lock->exit();
        else
            ++allocationsUnderLock;
    }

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
    try { return allocate (size); } catch (...) { return nullptr; }
}

void* operator new[] (std::size_t size, const std::nothrow_t&) noexcept
{
    try { return allocate (size); } catch (...) { return nullptr; }
}

void operator delete (void* p, const std::nothrow_t&) noexcept   { std::free (p); }
void operator delete[] (void* p, const std::nothrow_t&) noexcept { std::free (p); }

namespace AllocationCounter
{
Scope::Scope() noexcept : wasCounting (counting) { counting = true; }
Scope::~Scope() noexcept { counting = wasCounting; }

int count() noexcept { return allocations.load(); }
void reset() noexcept { allocations = 0; }

LockWatch::LockWatch (const juce::SpinLock& lock) noexcept : previous (watchedLock) { watchedLock = &lock; }
LockWatch::~LockWatch() noexcept { watchedLock = previous; }

int underLock() noexcept { return allocationsUnderLock.load(); }
void resetUnderLock() noexcept { allocationsUnderLock = 0; }
} // namespace AllocationCounter
