// SPDX-License-Identifier: GPL-3.0-or-later
// Several instances in one process, as a host runs them on several tracks:
// each has an audio thread of its own, processing block after block while its
// play head moves through the song, and the message thread (this test's)
// loads songs, edits blocks and lengths, restores project chunks, undoes and
// redoes, and changes masks and the Mute Smoothing time, all at once.
//
// With an input of ones, the output is the gain itself: every sample must lie
// within [0, 1], be the same on both channels, and differ from the one before
// (across block edges too) by no more than one step of the shortest ramp in
// use. No audio thread may allocate, and none may stall: a watchdog ends the
// process instead of letting a deadlock hang the run. Under ThreadSanitizer
// this is where a race between the instances and the message thread shows.
// VELARIN_STRESS_SECONDS sets how long the message thread works (3 s by default).

#include "AllocationCounter.h"
#include "PluginHost.h"

#include "plugin/PluginProcessor.h"
#include "services/Callbacks.h"

#include <gtest/gtest.h>

#include <array>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <memory>
#include <thread>
#include <vector>

using T = Block::Type;

namespace
{
// The menu's Mute Smoothing times but the instant one, under which any jump is allowed.
constexpr std::array<double, 4> smoothingTimes { 0.0005, 0.001, 0.005, 0.01 };

// A ramp adds its step to the gain sample by sample in floats; its last step
// lands on the target exactly, so it may differ from the others by the
// rounding gathered on the way.
constexpr float roundingAllowance = 1.0e-5f;

constexpr std::array<int, 12> blockSizes { 0, 1, 7, 32, 64, 100, 128, 256, 441, 512, 1024, 2048 };

double stressSeconds()
{
    if (const auto* text = std::getenv ("VELARIN_STRESS_SECONDS"))
        return juce::jmax (0.1, juce::String (text).getDoubleValue());

    return 3.0;
}

/** What an audio thread saw, in atomics: the watchdog and the test read it as it runs. */
struct AudioReport
{
    std::atomic<int> blocks { 0 };
    std::atomic<bool> finished { false };
    std::atomic<int> outsideRange { 0 }, tooSteep { 0 }, channelsApart { 0 };
    std::atomic<float> worstSample { 0.0f }, steepest { 0.0f };
};

/** One instance as a host runs it: prepared at a rate of its own, with its
    own play head and audio thread. */
class HostedInstance
{
public:
    HostedInstance (double sampleRate, int seedToUse)
        : rate (sampleRate), seed (seedToUse)
    {
        processor.setRateAndBufferSizeDetails (rate, 512);
        processor.prepareToPlay (rate, 512);
        processor.setPlayHead (&head);
        head.playing = true;
        head.bpm = 90.0 + seed * 10.0;
    }

    /** The largest change of gain from one sample to the next: one step of the shortest ramp. */
    float largestStep() const
    {
        return 1.0f / static_cast<float> (std::floor (smoothingTimes.front() * rate)) + roundingAllowance;
    }

    void start (const std::atomic<bool>& stop)
    {
        thread = std::thread ([this, &stop] { run (stop); });
    }

    void join() { thread.join(); }

    VelarinAudioProcessor processor;
    AudioReport report;
    const double rate;

private:
    void run (const std::atomic<bool>& stop)
    {
        // Sized by setSize, as every block is: the constructor lays the
        // channels out in fewer bytes, and the first largest block would
        // allocate.
        juce::AudioBuffer<float> buffer;
        buffer.setSize (2, blockSizes.back());
        juce::MidiBuffer midi;
        juce::Random random (seed);
        const auto limit = largestStep();
        auto previous = 1.0f; // the ramps start at full gain

        // From here on nothing this thread does may allocate.
        const AllocationCounter::Scope counting;

        while (! stop.load())
        {
            const auto n = blockSizes[static_cast<size_t> (random.nextInt (static_cast<int> (blockSizes.size())))];
            buffer.setSize (2, n, false, false, true);

            for (int channel = 0; channel < 2; ++channel)
                juce::FloatVectorOperations::fill (buffer.getWritePointer (channel), 1.0f, n);

            processor.processBlock (buffer, midi);
            check (buffer, previous, limit);
            movePlayHead (n, random);
            ++report.blocks;
        }

        report.finished = true;
    }

    void check (const juce::AudioBuffer<float>& buffer, float& previous, float limit)
    {
        const auto* left = buffer.getReadPointer (0);
        const auto* right = buffer.getReadPointer (1);

        for (int i = 0; i < buffer.getNumSamples(); ++i)
        {
            const auto s = left[i];

            if (! (s >= 0.0f && s <= 1.0f))
            {
                ++report.outsideRange;
                report.worstSample = s;
                continue;
            }

            if (right[i] != s)
                ++report.channelsApart;

            if (const auto step = std::abs (s - previous); step > limit)
            {
                ++report.tooSteep;
                report.steepest = juce::jmax (report.steepest.load(), step);
            }

            previous = s;
        }
    }

    /** On through the song as a host plays it; now and then a jump (a loop
        or a locate), a stop or a start, a change of tempo. */
    void movePlayHead (int numSamples, juce::Random& random)
    {
        head.advance (numSamples, rate);
        const auto dice = random.nextInt (1000);

        if (head.ppqPosition > 1000.0 || dice < 3)
            head.ppqPosition = random.nextDouble() * 600.0;
        else if (dice < 5)
            head.playing = ! head.playing;
        else if (dice < 8)
            head.bpm = 60.0 + random.nextDouble() * 140.0;
    }

    const int seed;
    HostHarness::PlayHead head;
    std::thread thread;
};

/** Ends the process when an audio thread or the message thread stops making
    progress: a deadlock fails the run instead of hanging it. */
class Watchdog
{
public:
    Watchdog (const std::vector<std::unique_ptr<HostedInstance>>& instancesToWatch, const std::atomic<int>& messageSteps,
              const std::atomic<bool>& audioStopping)
        : thread ([&instancesToWatch, &messageSteps, &audioStopping, this] { watch (instancesToWatch, messageSteps, audioStopping); })
    {
    }

    ~Watchdog()
    {
        done = true;
        thread.join();
    }

private:
    void watch (const std::vector<std::unique_ptr<HostedInstance>>& instances, const std::atomic<int>& messageSteps,
                const std::atomic<bool>& audioStopping)
    {
        using Clock = std::chrono::steady_clock;
        constexpr auto patience = std::chrono::seconds (20);

        std::vector<int> seen (instances.size() + 1, -1);
        std::vector<Clock::time_point> movedAt (seen.size(), Clock::now());

        while (! done)
        {
            std::this_thread::sleep_for (std::chrono::milliseconds (50));

            for (size_t i = 0; i < seen.size(); ++i)
            {
                // An audio thread that has ended, or the message thread waiting for them, is not stuck.
                if (i < instances.size() ? instances[i]->report.finished.load() : audioStopping.load())
                    continue;

                const auto now = Clock::now();
                const auto count = i < instances.size() ? instances[i]->report.blocks.load() : messageSteps.load();

                if (count != seen[i])
                {
                    seen[i] = count;
                    movedAt[i] = now;
                }
                else if (now - movedAt[i] > patience)
                {
                    if (i < instances.size())
                        std::fprintf (stderr, "Audio thread %d has processed no block for 20 s: a deadlock\n", static_cast<int> (i));
                    else
                        std::fprintf (stderr, "The message thread has not moved on for 20 s: a deadlock\n");

                    std::abort();
                }
            }
        }
    }

    std::atomic<bool> done { false };
    std::thread thread;
};

class MultiInstanceStressTest : public ::testing::Test
{
protected:
    void SetUp() override    { Cache::getDirectory().deleteRecursively(); }
    void TearDown() override { Cache::getDirectory().deleteRecursively(); }
};
} // namespace

TEST_F (MultiInstanceStressTest, InstancesPlayCleanlyWhileTheMessageThreadChangesEverything)
{
    std::vector<std::unique_ptr<HostedInstance>> instances;

    for (const auto rate : { 44100.0, 48000.0, 96000.0, 32000.0 })
        instances.push_back (std::make_unique<HostedInstance> (rate, static_cast<int> (instances.size()) + 1));

    juce::Random random (7);
    const auto randomType = [&random] { return static_cast<T> (random.nextInt (Block::numTypes)); };

    const auto randomMask = [&random]
    {
        const auto length = static_cast<double> (1 + random.nextInt (32));
        const auto begin = random.nextDouble() * length;
        return MuteMask { random.nextInt (4) == 0, begin, begin + random.nextDouble() * (length - begin), length };
    };

    // Project chunks of the instances' own, saved with other masks and smoothing times.
    std::vector<juce::MemoryBlock> chunks;

    for (auto& instance : instances)
    {
        auto& local = instance->processor.state.local;
        local.smooth = smoothingTimes[chunks.size() % smoothingTimes.size()];

        for (int type = 0; type < Block::numTypes; ++type)
            local.setMuteMask (static_cast<T> (type), randomMask());

        instance->processor.getStateInformation (chunks.emplace_back());
    }

    std::vector<EncryptedArrangement> songs;

    for (const auto index : { 0, 5, 12, 30, 56, 63 })
        songs.push_back (*Arrangements::getIncludedArrangements()[static_cast<size_t> (index)].encrypted);

    songs.push_back (*Arrangements::getEmptyArrangement (Genre::Ambient).encrypted);

    std::atomic<bool> stop { false };
    std::atomic<int> messageSteps { 0 };
    AllocationCounter::reset();

    for (auto& instance : instances)
        instance->start (stop);

    {
        const Watchdog watchdog (instances, messageSteps, stop);
        const auto deadline = juce::Time::getMillisecondCounterHiRes() + stressSeconds() * 1000.0;

        while (juce::Time::getMillisecondCounterHiRes() < deadline)
        {
            auto& instance = *instances[static_cast<size_t> (random.nextInt (static_cast<int> (instances.size())))];
            auto& processor = instance.processor;
            auto& state = processor.state;
            const auto numBlocks = static_cast<int> (state.global->current.blocks.size());

            switch (random.nextInt (12))
            {
                case 0:  state.setArrangement (songs[static_cast<size_t> (random.nextInt (static_cast<int> (songs.size())))]); break;
                case 1:  state.insertBlock (randomType(), random.nextInt (numBlocks + 1)); break;
                case 2:  state.deleteBlock (random.nextInt (numBlocks)); break;
                case 3:  state.moveBlock (random.nextInt (numBlocks), random.nextInt (numBlocks)); break;
                case 4:  state.setBlockType (random.nextInt (numBlocks), randomType()); break;
                case 5:  state.setLength (randomType(), static_cast<Length> (random.nextInt (11))); break;
                case 6:  state.undo(); break;
                case 7:  state.redo(); break;

                case 8:
                {
                    const auto& chunk = chunks[static_cast<size_t> (random.nextInt (static_cast<int> (chunks.size())))];
                    processor.setStateInformation (chunk.getData(), static_cast<int> (chunk.getSize()));
                    break;
                }

                case 9:
                    // As the settings menu does it.
                    state.local.smooth = smoothingTimes[static_cast<size_t> (random.nextInt (static_cast<int> (smoothingTimes.size())))];
                    state.local.callbacks.trigger (Callbacks::Local::smoothing);
                    break;

                case 10:
                    state.local.setMuteMask (randomType(), randomMask());
                    state.local.bigMuteMask.store (random.nextInt (3) == 0 ? randomMask() : MuteMask { false, 0, 1000, 1000 });
                    state.local.beatResolution = random.nextBool() ? 1.0 : 0.25;
                    state.global->posOffset = random.nextInt (3);
                    break;

                default:
                {
                    // The host saves the project; queued messages run.
                    juce::MemoryBlock saved;
                    processor.getStateInformation (saved);
                    juce::MessageManager::getInstance()->runDispatchLoopUntil (1);
                    break;
                }
            }

            ++messageSteps;
        }

        stop = true;

        for (auto& instance : instances)
            instance->join();
    }

    std::cout << "[ stress   ] " << messageSteps.load() << " steps of the message thread; blocks per instance:";

    for (const auto& instance : instances)
        std::cout << " " << instance->report.blocks.load();

    std::cout << std::endl;

    EXPECT_GT (messageSteps.load(), 100);
    EXPECT_EQ (AllocationCounter::count(), 0);

    for (size_t i = 0; i < instances.size(); ++i)
    {
        const auto& report = instances[i]->report;
        SCOPED_TRACE ("instance " + juce::String (i) + " at " + juce::String (instances[i]->rate) + " Hz");

        EXPECT_GT (report.blocks.load(), 50);
        EXPECT_EQ (report.outsideRange.load(), 0) << "e.g. " << report.worstSample.load();
        EXPECT_EQ (report.channelsApart.load(), 0);
        EXPECT_EQ (report.tooSteep.load(), 0) << "the steepest change " << report.steepest.load()
                                               << " where a ramp step is at most " << instances[i]->largestStep();
    }
}
