// The audio thread and the message thread at work on one instance at once:
// the arrangement changing under the block function, masks, smoothing and a
// project restore. Run under ThreadSanitizer, this is where a missing lock or
// a plain field shared between the two would show.

#include "ProcessorFixture.h"

#include <atomic>
#include <thread>

using T = Block::Type;

TEST_F (ProcessorFixture, AudioAndMessageThreadsShareTheInstanceSafely)
{
    const auto longSong = *Arrangements::getIncludedArrangements()[56].encrypted;
    const auto shortSong = *Arrangements::getEmptyArrangement (Genre::Ambient).encrypted;
    setSmoothing (0.002);

    juce::MemoryBlock chunk;
    processor->getStateInformation (chunk);

    std::atomic<bool> stop { false };
    std::atomic<int> blocks { 0 };

    std::thread audio ([&]
    {
        juce::AudioBuffer<float> buffer (2, 256);
        juce::MidiBuffer midi;
        HostHarness::PlayHead head;
        head.playing = true;
        head.bpm = 140.0;
        juce::Random random (1);

        // The audio thread owns this play head; the fixture's stays unused.
        processor->setPlayHead (&head);

        while (! stop)
        {
            head.ppqPosition = random.nextDouble() * 400.0;
            buffer.clear();
            processor->processBlock (buffer, midi);
            ++blocks;
        }
    });

    for (int round = 0; round < 300; ++round)
    {
        processor->state.setArrangement (round % 2 == 0 ? longSong : shortSong);
        processor->state.insertBlock (T::Air, round % 3);
        processor->state.local.setMuteMask (static_cast<T> (round % 8), { round % 5 == 0, 0.5, 3.5, 4 });
        processor->state.local.bigMuteMask.store ({ false, 1, 20, 30 });
        processor->state.local.beatResolution = round % 2 == 0 ? 0.25 : 1.0;
        processor->state.global->posOffset = round % 4;
        processor->state.local.smooth = (round % 3) * 0.001;
        processor->updateSmoothing();

        if (round % 50 == 0)
            processor->setStateInformation (chunk.getData(), static_cast<int> (chunk.getSize()));

        // Now and then, let the audio thread through a few blocks.
        for (const auto seen = blocks.load(); round % 10 == 0 && blocks.load() < seen + 3;)
            std::this_thread::yield();
    }

    stop = true;
    audio.join();

    EXPECT_GT (blocks.load(), 0);
}
