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
    struct Run
    {
        int allocations = 0;
        bool rampSeen = false; // some sample lay strictly between silence and the input
    };

    /** Runs rounds blocks of ones through the processor at play head positions
        that jump across the song, counting what the processor allocates. */
    Run process (juce::AudioBuffer<float>& buffer, int rounds)
    {
        juce::MidiBuffer midi;
        Run run;
        allocations = 0;

        for (int i = 0; i < rounds; ++i)
        {
            for (int channel = 0; channel < buffer.getNumChannels(); ++channel)
                juce::FloatVectorOperations::fill (buffer.getWritePointer (channel), 1.0f, buffer.getNumSamples());

            playHead.ppqPosition = i * 7.3;
            countAllocations = true;
            processor->processBlock (buffer, midi);
            countAllocations = false;

            for (int j = 0; j < buffer.getNumSamples(); ++j)
                if (const auto s = buffer.getSample (0, j); s > 0.0f && s < 1.0f)
                    run.rampSeen = true;
        }

        run.allocations = allocations;
        return run;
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

    // Prepared blocks; blocks larger than prepared with more channels than there are ramps.
    struct Shape { const char* what; int channels, samples, rounds; };
    const Shape shapes[] = { { "prepared", 2, 512, 500 }, { "wide", 6, 4096, 50 } };

    for (const auto viewers : { 0, 1 })
    {
        processor->meterViewers = viewers;

        for (const auto& shape : shapes)
        {
            SCOPED_TRACE (juce::String (shape.what) + (viewers > 0 ? ", meters on" : ", meters off"));
            processor->dawInfo.inputLevel = 0.0f;

            juce::AudioBuffer<float> buffer (shape.channels, shape.samples);
            const auto run = process (buffer, shape.rounds);

            EXPECT_EQ (run.allocations, 0);
            EXPECT_TRUE (run.rampSeen);

            // The meters were really measured, or really left alone.
            if (viewers > 0)
            {
                EXPECT_GT (processor->dawInfo.inputLevel.load(), 0.5f);
            }
            else
            {
                EXPECT_EQ (processor->dawInfo.inputLevel.load(), 0.0f);
            }
        }
    }
}
