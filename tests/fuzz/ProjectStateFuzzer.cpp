// SPDX-License-Identifier: GPL-3.0-or-later
// Project chunks as a host hands them to setStateInformation.

#include "FuzzChecks.h"
#include "FuzzEnvironment.h"
#include "FuzzSamples.h"
#include "FuzzTarget.h"

#include "plugin/ProjectState.h"
#include "services/Callbacks.h"

#include <cmath>
#include <cstring>
#include <limits>

using namespace FuzzChecks;

namespace
{
/** One instance for the whole run, alone in the process, so that a chunk's
    song-wide part applies too. Every input starts from baseline. */
struct Instance
{
    Instance()
    {
        processor.setRateAndBufferSizeDetails (48000.0, 512);
        processor.prepareToPlay (48000.0, 512);
        FuzzSamples::customise (processor);

        // A chunk restores to itself; the first restore settles what saving rounds.
        FuzzSamples::restore (processor, FuzzSamples::chunkOf (processor));
        baseline = FuzzSamples::chunkOf (processor);
        baselineTree = ProjectState::createTree (processor.state);

        // Every restore tells the editors; a refused chunk tells nobody.
        processor.state.global->callbacks.add (Callbacks::Global::arrangement, &scope, [this] { ++restores; });
    }

    VelarinAudioProcessor processor;
    juce::MemoryBlock baseline;
    juce::ValueTree baselineTree;
    bool changed = false;
    int restores = 0;
    Taskel::ScopeTrackedFunctions::FunctionScope<void()> scope;
};

Instance& instance()
{
    static Instance i;
    return i;
}

/** Whether the processor may take the chunk: a complete "VelarinState" with both its parts. */
bool isChunkOfOurs (const uint8_t* data, size_t size)
{
    const auto xml = ProjectState::parseChunk (data, static_cast<int> (size));

    if (xml == nullptr)
        return false;

    const auto tree = juce::ValueTree::fromXml (*xml);
    return tree.hasType ("VelarinState") && tree.getChildWithName ("Global").isValid()
        && tree.getChildWithName ("Local").isValid();
}

bool isFiniteIn (double value, double low, double high)
{
    return std::isfinite (value) && value >= low && value <= high;
}

void checkMask (const MuteMask& mask)
{
    constexpr auto largest = std::numeric_limits<double>::max();
    FUZZ_CHECK (isFiniteIn (mask.begin, 0.0, largest));
    FUZZ_CHECK (isFiniteIn (mask.end, 0.0, largest));
    FUZZ_CHECK (isFiniteIn (mask.length, 0.0, largest));
}

void checkMidiTrack (const MidiTrack& track)
{
    constexpr auto largest = std::numeric_limits<double>::max();

    for (const auto& block : track.blocks)
    {
        FUZZ_CHECK (block.chords.size() <= static_cast<size_t> (MidiBlock::maxChords));
        FUZZ_CHECK (isFiniteIn (block.length, 0.0, largest));

        for (const auto& chord : block.chords)
        {
            FUZZ_CHECK (chord != nullptr);
            FUZZ_CHECK (isFiniteIn (chord->pos, 0.0, largest));
            FUZZ_CHECK (isFiniteIn (chord->length, 0.0, largest));
        }
    }
}

/** What every restored instance holds: a conforming song whose key holds it
    whole, masks and numbers the audio thread can compute with. */
void checkInstance (VelarinAudioProcessor& processor)
{
    const auto& global = processor.state.global.get();
    checkConforming (global.current);
    checkKeyRoundTrip (global.current);
    FUZZ_CHECK (global.genre == global.current.genre);
    FUZZ_CHECK (isFiniteIn (global.posOffset, 0.0, 1024.0));
    FUZZ_CHECK (isFiniteIn (global.editorWidth, 0.0, 100000.0));
    FUZZ_CHECK (global.theme.colours.size() == static_cast<size_t> (Theme::numSlots));

    const auto& local = processor.state.local;

    for (int i = 0; i < Block::numTypes; ++i)
        checkMask (local.getMuteMask (static_cast<Block::Type> (i)));

    checkMask (local.bigMuteMask.load());
    FUZZ_CHECK (isFiniteIn (local.beatResolution, Local::State::minBeatResolution, 1.0));
    FUZZ_CHECK (isFiniteIn (local.smooth, 0.0, Local::State::maxSmoothing));
    FUZZ_CHECK (isFiniteIn (local.hue, 0.0, 1.0));
    FUZZ_CHECK (local.theme.colours.size() == static_cast<size_t> (Theme::numSlots));
    checkMidiTrack (*local.midiTrack);
}
} // namespace

extern "C" int LLVMFuzzerInitialize (int*, char***)
{
    FuzzEnvironment::start();
    instance();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput (const uint8_t* data, size_t size)
{
    auto& i = instance();
    auto& processor = i.processor;

    // Refused input leaves the instance as it was, so only a restored one needs the baseline back.
    if (i.changed)
    {
        FuzzSamples::restore (processor, i.baseline);
        i.changed = false;
    }

    const auto restoresBefore = i.restores;
    processor.setStateInformation (data, static_cast<int> (size));

    if (i.restores == restoresBefore)
    {
        // The tree is what the saved bytes are written from, and far quicker to compare.
        FUZZ_CHECK (ProjectState::createTree (processor.state).isEquivalentTo (i.baselineTree));
        return 0;
    }

    FUZZ_CHECK (i.restores == restoresBefore + 1);
    FUZZ_CHECK (isChunkOfOurs (data, size));
    i.changed = true;
    checkInstance (processor);

    // What the instance saves now restores to itself.
    const auto saved = FuzzSamples::chunkOf (processor);
    FuzzSamples::restore (processor, saved);
    FUZZ_CHECK (FuzzSamples::chunkOf (processor) == saved);
    return 0;
}

#if VELARIN_LIBFUZZER
// A host's chunk states the length of its XML. Mutations that insert or remove
// bytes would mostly leave it wrong, so half of them put it right again.
extern "C" size_t LLVMFuzzerCustomMutator (uint8_t* data, size_t size, size_t maxSize, unsigned int seed)
{
    size = LLVMFuzzerMutate (data, size, maxSize);

    if ((seed & 1) != 0 && size > 9 && std::memcmp (data, "VC2!", 4) == 0)
    {
        const auto length = juce::ByteOrder::swapIfBigEndian (static_cast<juce::uint32> (size - 9));
        std::memcpy (data + 4, &length, sizeof (length));
    }

    return size;
}
#endif
