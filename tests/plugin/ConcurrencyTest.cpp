// SPDX-License-Identifier: GPL-3.0-or-later
// The audio thread and the message thread at work on one instance at once:
// the arrangement changing under the block function, masks, smoothing and a
// project restore. Whatever the message thread does, every block comes back
// as a gain ramp applied to its input; once it stops, the output follows
// what it left behind. Run under ThreadSanitizer, this is also where a
// missing lock or a plain field shared between the two would show.

#include "ProcessorFixture.h"
#include "plugin/ProjectState.h"
#include "services/Callbacks.h"

#include <array>
#include <atomic>
#include <chrono>
#include <cmath>
#include <thread>

using T = Block::Type;

namespace
{
/** A bar of the final song and the gain the track must settle to there. */
struct Probe
{
    double bar;
    float gain;
};

// The final song: a 4-bar Verse audible in bars 1-3, then a 4-bar Chorus
// audible in its first two bars (4-6).
const std::array<Probe, 5> probes { { { 0.5, 0.0f }, { 2.0, 1.0f }, { 3.5, 0.0f }, { 5.0, 1.0f }, { 7.0, 0.0f } } };

/** What the audio thread saw, in atomics: the test thread reads it while it runs. */
struct AudioReport
{
    std::atomic<int> handedOver { 0 }, checked { 0 };
    std::atomic<int> outsideEnvelope { 0 }, channelsApart { 0 };
    std::atomic<float> worstSample { 0.0f };
    std::array<std::atomic<float>, probes.size()> lowest {}, highest {};
    std::array<std::atomic<double>, probes.size()> position {};
};

/** Checks one block of processed ones: finite, within [0, 1], the same on every channel. */
void check (const juce::AudioBuffer<float>& buffer, AudioReport& report)
{
    for (int i = 0; i < buffer.getNumSamples(); ++i)
    {
        const auto first = buffer.getSample (0, i);

        for (int channel = 0; channel < buffer.getNumChannels(); ++channel)
        {
            const auto s = buffer.getSample (channel, i);

            if (! std::isfinite (s) || s < 0.0f || s > 1.0f)
            {
                ++report.outsideEnvelope;
                report.worstSample = s;
            }

            if (s != first)
                ++report.channelsApart;
        }
    }

    ++report.checked;
}

void fillWithOnes (juce::AudioBuffer<float>& buffer)
{
    for (int channel = 0; channel < buffer.getNumChannels(); ++channel)
        juce::FloatVectorOperations::fill (buffer.getWritePointer (channel), 1.0f, buffer.getNumSamples());
}

/** A host's audio thread: blocks of ones through processor, each checked, until stop. */
std::thread playUntil (VelarinAudioProcessor& processor, std::atomic<bool>& stop, AudioReport& report)
{
    return std::thread ([&processor, &stop, &report]
    {
        juce::AudioBuffer<float> buffer (2, 256);
        juce::MidiBuffer midi;

        while (! stop)
        {
            fillWithOnes (buffer);
            ++report.handedOver;
            processor.processBlock (buffer, midi);
            check (buffer, report);
        }
    });
}
} // namespace

TEST_F (ProcessorFixture, AudioAndMessageThreadsShareTheInstanceSafely)
{
    const auto longSong = *Arrangements::getIncludedArrangements()[56].encrypted;
    const auto shortSong = *Arrangements::getEmptyArrangement (Genre::Ambient).encrypted;
    auto finalSong = Arrangement ("Final", Genre::PopRockDisco, { T::Verse, T::Chorus }, std::vector<Length> (8, Length::Four));
    setSmoothing (0.002);

    juce::MemoryBlock chunk;
    processor->getStateInformation (chunk);

    std::atomic<bool> settle { false };
    AudioReport report;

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

        const auto processOnes = [&]
        {
            fillWithOnes (buffer);
            ++report.handedOver;
            processor->processBlock (buffer, midi);
            check (buffer, report);
        };

        while (! settle)
        {
            head.ppqPosition = random.nextDouble() * 400.0;
            processOnes();
        }

        // The message thread is done: a few blocks at each probe let the ramps
        // (96 samples long) arrive; the last one tells where they came to rest.
        for (size_t p = 0; p < probes.size(); ++p)
        {
            head.ppqPosition = ppqOfBar (probes[p].bar);

            for (int i = 0; i < 8; ++i)
                processOnes();

            report.lowest[p] = juce::FloatVectorOperations::findMinimum (buffer.getReadPointer (0), buffer.getNumSamples());
            report.highest[p] = juce::FloatVectorOperations::findMaximum (buffer.getReadPointer (0), buffer.getNumSamples());
            report.position[p] = processor->dawInfo.position.load();
        }
    });

    // Lets the audio thread through at least one block; false if it is stuck.
    const auto audioMovesOn = [&report]
    {
        const auto seen = report.checked.load();
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds (20);

        while (report.checked.load() == seen)
        {
            if (std::chrono::steady_clock::now() > deadline)
                return false;

            std::this_thread::yield();
        }

        return true;
    };

    int stalls = 0;

    for (int round = 0; round < 300; ++round)
    {
        processor->state.setArrangement (round % 2 == 0 ? longSong : shortSong);
        processor->state.insertBlock (T::Air, round % 3);
        processor->state.local.setMuteMask (static_cast<T> (round % 8), { round % 5 == 0, 0.5, 3.5, 4 });
        processor->state.local.bigMuteMask.store ({ false, 1, 20, 30 });
        processor->state.local.beatResolution = round % 2 == 0 ? 0.25 : 1.0;
        processor->state.global->posOffset = round % 4;
        processor->state.local.smooth = (round % 3) * 0.001;

        if (round % 50 == 0)
            processor->setStateInformation (chunk.getData(), static_cast<int> (chunk.getSize()));

        if (! audioMovesOn())
            ++stalls;
    }

    // The last changes, made while the audio thread still runs.
    processor->state.setArrangement (*finalSong.encrypt());
    processor->state.local.setMuteMask (T::Verse, { false, 1, 3, 4 });
    processor->state.local.setMuteMask (T::Chorus, { false, 0, 2, 4 });
    processor->state.local.bigMuteMask.store ({ false, 0, 8, 8 });
    processor->state.local.beatResolution = 1.0;
    processor->state.global->posOffset = 0.0;
    processor->state.local.smooth = 0.002;

    if (! audioMovesOn())
        ++stalls;

    settle = true;
    audio.join();

    EXPECT_EQ (stalls, 0);
    EXPECT_EQ (report.checked.load(), report.handedOver.load());
    EXPECT_GT (report.checked.load(), 300);
    EXPECT_EQ (report.outsideEnvelope.load(), 0) << "e.g. " << report.worstSample.load();
    EXPECT_EQ (report.channelsApart.load(), 0);

    for (size_t p = 0; p < probes.size(); ++p)
    {
        SCOPED_TRACE ("bar " + juce::String (probes[p].bar));

        // Processed, not passed through untouched: the block saw the position.
        EXPECT_DOUBLE_EQ (report.position[p].load(), probes[p].bar);
        EXPECT_EQ (report.lowest[p].load(), probes[p].gain);
        EXPECT_EQ (report.highest[p].load(), probes[p].gain);
    }
}

TEST_F (ProcessorFixture, AHostMaySaveOnAThreadOfItsOwnWhileTheSongIsEdited)
{
    // Some hosts save projects on a worker thread while the user goes on
    // editing. Every chunk saved meanwhile must hold a key that loads, of one
    // of the songs the message thread went through, and a theme of one piece.
    auto& state = processor->state;
    auto& global = state.global.get();
    std::atomic<bool> stop { false };
    std::atomic<int> saves { 0 }, badChunks { 0 }, badKeys { 0 }, mixedThemes { 0 };

    std::thread host ([&]
    {
        while (! stop)
        {
            juce::MemoryBlock chunk;
            processor->getStateInformation (chunk);
            ++saves;

            const auto xml = ProjectState::parseChunk (chunk.getData(), static_cast<int> (chunk.getSize()));

            if (xml == nullptr)
            {
                ++badChunks;
                continue;
            }

            const auto* globalPart = xml->getChildByName ("Global");
            Arrangement song ("", Genre::Ambient, { T::Air }, std::vector<Length> (8, Length::One));

            if (globalPart == nullptr || song.decrypt (EncryptedArrangement (globalPart->getStringAttribute ("key"))) != 0
                || song.blocks.size() > 32 || song.lengths.size() != 8)
                ++badKeys;

            // Slot 12 is white in one theme and pale blue in the other, slot 17 likewise.
            if (const auto* theme = globalPart != nullptr ? globalPart->getChildByName ("theme") : nullptr)
                if ((theme->getChildByName ("Color12")->getDoubleAttribute ("b") > 0.9)
                    != (theme->getChildByName ("Color17")->getDoubleAttribute ("b") > 0.9))
                    ++mixedThemes;
        }
    });

    const auto deadline = juce::Time::getMillisecondCounter() + 1500;

    for (int round = 0; juce::Time::getMillisecondCounter() < deadline || saves < 20; ++round)
    {
        state.insertBlock (static_cast<T> (round % 8), round % 5);
        state.setLength (static_cast<T> (round % 8), static_cast<Length> (round % 11));
        state.moveBlock (0, 1);

        if (state.global->current.blocks.size() > 20)
            state.setArrangement (EncryptedArrangement (Arrangements::getIncludedArrangements()[static_cast<size_t> (round % 64)].encryptRAW ({})));

        state.setTheme (round % 2 == 0 ? static_cast<const Theme&> (Themes::Modern()) : Themes::Normal());
        global.setSetting (global.username, juce::String::repeatedString ("user ", round % 300));
        global.editorWidth = static_cast<float> (1150 + round % 100);
        global.posOffset = round % 4;

        juce::MessageManager::getInstance()->runDispatchLoopUntil (1);
    }

    stop = true;
    host.join();

    EXPECT_GT (saves, 0);
    EXPECT_EQ (badChunks, 0);
    EXPECT_EQ (badKeys, 0);
    EXPECT_EQ (mixedThemes, 0);
}

TEST_F (ProcessorFixture, AHostMayPrepareAgainWhileAnotherThreadProcesses)
{
    // Some hosts prepare again (another sample rate) while a block is under
    // way on their audio thread. Everything prepareToPlay rebuilds that the
    // block function reads, the meters' coefficients among it, is rebuilt
    // under the lock the block function holds (ThreadSanitizer sees it if not),
    // and every block comes out as its input times a gain in [0, 1].
    processor->meterViewers = 1;
    std::atomic<bool> stop { false };
    AudioReport report;

    auto audio = playUntil (*processor, stop, report);

    for (int round = 0; round < 20000 || report.checked < 4000; ++round)
        processor->prepareToPlay (round % 2 == 0 ? 44100.0 : 96000.0, 256);

    stop = true;
    audio.join();

    EXPECT_EQ (report.checked.load(), report.handedOver.load());
    EXPECT_EQ (report.outsideEnvelope.load(), 0) << "e.g. " << report.worstSample.load();
    EXPECT_EQ (report.channelsApart.load(), 0);
    EXPECT_TRUE (std::isfinite (processor->dawInfo.inputLevel.load()));
}

TEST_F (ProcessorFixture, AHostMayRestoreOnAThreadOfItsOwnWhileTheInstancePlaysAndSaves)
{
    // A host's worker restores project after project into the instance, alone
    // in the process so that every chunk replaces the song and the theme,
    // while the audio thread plays and the message thread saves, asks for the
    // history and hears of the restores. Every save is whole, the editors hear
    // of restores on the message thread only, and when the worker is done the
    // instance holds the last chunk it was given.
    auto& state = processor->state;
    const auto chunkOf = [this, &state] (const EncryptedArrangement& song, const Theme& theme, double posOffset)
    {
        state.setArrangement (song);
        state.setTheme (theme);
        state.global->posOffset = posOffset;
        juce::MemoryBlock chunk;
        processor->getStateInformation (chunk);
        return chunk;
    };

    const juce::MemoryBlock chunks[] = {
        chunkOf (*Arrangements::getIncludedArrangements()[56].encrypted, Themes::Modern(), 1.0),
        chunkOf (*Arrangements::getEmptyArrangement (Genre::Ambient).encrypted, Themes::Normal(), 3.0),
    };

    // An edit to undo, which no restore may leave undoable.
    state.insertBlock (T::Air, 0);
    ASSERT_TRUE (state.canUndo());

    std::atomic<bool> stop { false };
    std::atomic<int> restores { 0 }, calledBackElsewhere { 0 };
    int calledBack = 0, saves = 0, badChunks = 0;
    AudioReport report;

    Taskel::ScopeTrackedFunctions::FunctionScope<void()> scope;
    state.global->callbacks.add (Callbacks::Global::arrangement, &scope, [&]
    {
        if (juce::MessageManager::getInstance()->isThisTheMessageThread())
            ++calledBack;
        else
            ++calledBackElsewhere;
    });

    auto audio = playUntil (*processor, stop, report);

    std::thread host ([&]
    {
        for (int i = 0; i < 200; ++i)
        {
            const auto& chunk = chunks[i % 2];
            processor->setStateInformation (chunk.getData(), static_cast<int> (chunk.getSize()));
            ++restores;
        }
    });

    while (restores < 200)
    {
        juce::MemoryBlock saved;
        processor->getStateInformation (saved);
        ++saves;

        const auto xml = ProjectState::parseChunk (saved.getData(), static_cast<int> (saved.getSize()));
        const auto* global = xml != nullptr ? xml->getChildByName ("Global") : nullptr;
        Arrangement song ("", Genre::Ambient, { T::Air }, std::vector<Length> (8, Length::One));

        if (global == nullptr || song.decrypt (EncryptedArrangement (global->getStringAttribute ("key"))) != 0)
            ++badChunks;

        state.canUndo();
        juce::MessageManager::getInstance()->runDispatchLoopUntil (1);
    }

    host.join();
    stop = true;
    audio.join();
    juce::MessageManager::getInstance()->runDispatchLoopUntil (50);

    juce::MemoryBlock last;
    processor->getStateInformation (last);
    EXPECT_EQ (last, chunks[1]);
    EXPECT_GT (saves, 0);
    EXPECT_EQ (badChunks, 0);
    EXPECT_GT (calledBack, 0);
    EXPECT_EQ (calledBackElsewhere, 0);
    EXPECT_FALSE (state.canUndo());
    EXPECT_EQ (report.checked.load(), report.handedOver.load());
    EXPECT_EQ (report.outsideEnvelope.load(), 0) << "e.g. " << report.worstSample.load();
    EXPECT_EQ (report.channelsApart.load(), 0);
}
