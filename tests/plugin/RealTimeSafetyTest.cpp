// The audio thread must never allocate: an allocation can take a lock inside
// the allocator and stall the host's audio for an unbounded time. This binary
// counts every allocation made while a test asks it to.

#include "ProcessorFixture.h"

#include <atomic>
#include <cstdlib>
#include <new>

namespace
{
thread_local bool countAllocations = false;
std::atomic<int> allocations { 0 };

void* allocate (std::size_t size)
{
    if (countAllocations)
        ++allocations;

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

namespace
{
class RealTimeSafetyTest : public ProcessorFixture
{
protected:
    int allocationsWhileProcessing (juce::AudioBuffer<float>& buffer, int rounds)
    {
        juce::MidiBuffer midi;
        allocations = 0;
        countAllocations = true;

        for (int i = 0; i < rounds; ++i)
        {
            playHead.ppqPosition = i * 7.3;
            processor->processBlock (buffer, midi);
        }

        countAllocations = false;
        return allocations;
    }
};
} // namespace

TEST_F (RealTimeSafetyTest, CountingSeesAnAllocation)
{
    countAllocations = true;
    allocations = 0;
    auto* probe = new int (3);
    countAllocations = false;
    delete probe;
    EXPECT_EQ (allocations, 1);
}

TEST_F (RealTimeSafetyTest, ProcessingNeverAllocates)
{
    setSong (Arrangements::getIncludedArrangements()[56]); // 23 blocks
    processor->state.local.setMuteMask (Block::Type::Chorus, { false, 2, 10, 16 });
    processor->state.local.setMuteMask (Block::Type::Verse, { true, 0, 6, 6 });
    setSmoothing (0.005);

    juce::AudioBuffer<float> buffer (2, 512);
    buffer.clear();
    EXPECT_EQ (allocationsWhileProcessing (buffer, 500), 0);

    // Blocks larger than prepared, and more channels than there are ramps.
    juce::AudioBuffer<float> wide (6, 4096);
    wide.clear();
    EXPECT_EQ (allocationsWhileProcessing (wide, 50), 0);
}
