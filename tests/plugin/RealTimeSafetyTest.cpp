// SPDX-License-Identifier: GPL-3.0-or-later
// The audio thread must never allocate: an allocation can take a lock inside
// the allocator and stall the host's audio for an unbounded time. This binary
// counts every allocation made while a test asks it to (AllocationCounter).

#include "AllocationCounter.h"
#include "ProcessorFixture.h"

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
        AllocationCounter::reset();

        for (int i = 0; i < rounds; ++i)
        {
            for (int channel = 0; channel < buffer.getNumChannels(); ++channel)
                juce::FloatVectorOperations::fill (buffer.getWritePointer (channel), 1.0f, buffer.getNumSamples());

            playHead.ppqPosition = i * 7.3;
            {
                const AllocationCounter::Scope counting;
                processor->processBlock (buffer, midi);
            }

            for (int j = 0; j < buffer.getNumSamples(); ++j)
                if (const auto s = buffer.getSample (0, j); s > 0.0f && s < 1.0f)
                    run.rampSeen = true;
        }

        run.allocations = AllocationCounter::count();
        return run;
    }
};
} // namespace

TEST_F (RealTimeSafetyTest, CountingSeesAnAllocation)
{
    AllocationCounter::reset();
    int* volatile probe = nullptr; // kept, or the compiler may leave out the allocation

    {
        const AllocationCounter::Scope counting;
        probe = new int (3);
    }

    delete probe;
    EXPECT_EQ (AllocationCounter::count(), 1);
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

TEST_F (RealTimeSafetyTest, BarsFollowingTheHostsMeterNeverAllocate)
{
    setSong (Arrangements::getIncludedArrangements()[56]);
    processor->state.local.setMuteMask (Block::Type::Chorus, { false, 2, 10, 16 });
    processor->state.global->barsFollowHostMeter = true;
    playHead.timeSignature = { 7, 8 };
    playHead.ppqOfLastBarStart = 0.0; // a bar start off the grid of most positions: counted afresh

    juce::AudioBuffer<float> buffer (2, 512);
    const auto run = process (buffer, 500);
    EXPECT_EQ (run.allocations, 0);
    EXPECT_TRUE (run.rampSeen);
    EXPECT_EQ (processor->dawInfo.meter.load(), (Meter { 7, 8 }));
}

TEST_F (RealTimeSafetyTest, EditsOfTheSongNeverAllocateWhileHoldingTheLockTheAudioThreadWaitsOn)
{
    auto& state = processor->state;
    auto& song = state.global->current;
    const auto otherSong = Arrangements::getIncludedArrangements()[56].encryptRAW ({});

    AllocationCounter::resetUnderLock();
    juce::String key;

    {
        const AllocationCounter::LockWatch watch (song.lock);

        for (int round = 0; round < 40; ++round)
        {
            state.insertBlock (Block::Type::Air, round % 5);
            state.insertBlock (Block::Type::Bridge, 100);
            state.moveBlock (0, static_cast<int> (song.blocks.size()) - 1);
            state.setBlockType (1, static_cast<Block::Type> (round % 8));
            state.setBlockHeights (2, { round % 7 + 1, 7 - round % 7 });
            state.setLength (static_cast<Block::Type> (round % 8), static_cast<Length> (round % 11));
            state.deleteBlock (round % 3);
        }

        state.global->fromKey (otherSong);
        state.global->fromKey (Arrangements::getDefaultArrangement (Genre::Ambient).encryptRAW ({}));
        key = state.global->toKey();
    }

    EXPECT_EQ (AllocationCounter::underLock(), 0);
    EXPECT_FALSE (key.isEmpty());
}
