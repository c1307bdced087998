// SPDX-License-Identifier: GPL-3.0-or-later
#include "MutingCheck.h"

#include <juce_audio_formats/juce_audio_formats.h>
#include <gtest/gtest.h>

#include <cmath>

namespace MutingCheck
{
namespace
{
    // Gains come from float division and Ardour's own float arithmetic.
    constexpr float gainTolerance = 1.0e-5f;
    // Ramp samples are checked against a straight line, so they get ten times the slack of a
    // settled gain.
    constexpr float rampTolerance = 1.0e-4f;

    bool isAt (float gain, float level) noexcept
    {
        return std::abs (gain - level) <= gainTolerance;
    }

    // Returns the first index at or after from whose gain is not at level, or gains.size() when
    // every later gain is; a from already at or past the end comes back unchanged.
    juce::int64 firstChange (const std::vector<float>& gains, juce::int64 from, float level)
    {
        const auto size = static_cast<juce::int64> (gains.size());

        while (from < size && isAt (gains[static_cast<size_t> (from)], level))
            ++from;

        return from;
    }
} // namespace

// Wave 0 is a square wave of ±0.5 that flips every 24 samples, and wave 1 one of ±0.25 that flips
// every 40; for example, sample 30 of wave 0 gives 30 / 24 = 1, odd, so -0.5. Neither is ever
// zero, which lets gainsOf divide by them; any other wave is silence.
float testSignal (int wave, juce::int64 sample) noexcept
{
    if (wave == 0)
        return (sample / 24) % 2 == 0 ? 0.5f : -0.5f;

    if (wave == 1)
        return (sample / 40) % 2 == 0 ? 0.25f : -0.25f;

    return 0.0f;
}

bool writeTestSignal (const juce::File& file, int wave, juce::int64 numSamples, double sampleRate)
{
    file.deleteFile();
    auto stream = file.createOutputStream();

    if (stream == nullptr)
        return false;

    juce::WavAudioFormat format;
    std::unique_ptr<juce::AudioFormatWriter> writer (format.createWriterFor (stream.get(), sampleRate, 1, 32, {}, 0));

    if (writer == nullptr)
        return false;

    // The stream is released only once the writer exists, so until then the unique_ptr still owns
    // it.
    stream.release(); // the writer owns it now

    constexpr int blockSize = 65536;
    juce::AudioBuffer<float> block (1, blockSize);

    for (juce::int64 start = 0; start < numSamples; start += blockSize)
    {
        // Only the last block is short: for 100000 samples the second block writes 34464.
        const auto length = static_cast<int> (juce::jmin (static_cast<juce::int64> (blockSize), numSamples - start));

        for (int i = 0; i < length; ++i)
            block.setSample (0, i, testSignal (wave, start + i));

        if (! writer->writeFromAudioSampleBuffer (block, 0, length))
            return false;
    }

    return true;
}

juce::AudioBuffer<float> readWav (const juce::File& file, double& sampleRate)
{
    juce::WavAudioFormat format;
    std::unique_ptr<juce::AudioFormatReader> reader (format.createReaderFor (file.createInputStream().release(), true));

    // On a file that cannot be read, an empty buffer comes back and sampleRate is left as it was.
    if (reader == nullptr)
        return {};

    juce::AudioBuffer<float> audio (static_cast<int> (reader->numChannels), static_cast<int> (reader->lengthInSamples));
    reader->read (&audio, 0, audio.getNumSamples(), 0, true, true);
    sampleRate = reader->sampleRate;
    return audio;
}

// Each sample is divided by what went in at unity, so 1 means the signal passed and 0 means it was
// muted; firstSample lines up the rendered audio with the test signal's own sample count.
std::vector<float> gainsOf (const juce::AudioBuffer<float>& audio, int channel, int wave,
                            juce::int64 firstSample, float unity)
{
    std::vector<float> gains (static_cast<size_t> (audio.getNumSamples()));

    for (int i = 0; i < audio.getNumSamples(); ++i)
        gains[static_cast<size_t> (i)] = audio.getSample (channel, i) / (testSignal (wave, firstSample + i) * unity);

    return gains;
}

// Walks the edges in order, from the starting level, and returns the largest distance between a
// change and its due sample, or -1 when a change is missing or its ramp is off.
int expectMuting (const std::vector<float>& gains, bool startsMuted, const std::vector<Edge>& edges,
                  int rampLength, int tolerance)
{
    auto level = startsMuted ? 0.0f : 1.0f;
    juce::int64 next = 0;
    juce::int64 largestOffset = 0;

    for (const auto& edge : edges)
    {
        const auto change = firstChange (gains, next, level);

        if (change >= static_cast<juce::int64> (gains.size()))
        {
            ADD_FAILURE() << "no change near sample " << edge.sample;
            return -1;
        }

        const auto offset = change - edge.sample;
        largestOffset = juce::jmax (largestOffset, std::abs (offset));
        EXPECT_LE (std::abs (offset), tolerance) << "the change due at sample " << edge.sample << " came at " << change;

        // A linear ramp over rampLength samples, from the old level to the target.
        const auto target = edge.toMuted ? 0.0f : 1.0f;

        for (int j = 0; j < rampLength; ++j)
        {
            const auto index = change + j;
            // The ramp lands on the target at its last sample: four samples from 1 to 0 expect
            // 0.75, 0.5, 0.25 and 0.
            const auto expected = level + (target - level) * static_cast<float> (j + 1) / static_cast<float> (rampLength);

            if (index >= static_cast<juce::int64> (gains.size())
                || std::abs (gains[static_cast<size_t> (index)] - expected) > rampTolerance)
            {
                ADD_FAILURE() << "ramp sample " << j << " of the change at " << change << " is "
                              << (index < static_cast<juce::int64> (gains.size()) ? gains[static_cast<size_t> (index)] : -1.0f)
                              << ", not " << expected;
                return -1;
            }
        }

        // With a ramp length of 0 the search still moves on by one sample.
        next = change + juce::jmax (1, rampLength);
        level = target;
    }

    // After the last edge, any gain that leaves the final level is a change no edge called for.
    const auto stray = firstChange (gains, next, level);
    EXPECT_EQ (stray, static_cast<juce::int64> (gains.size()))
        << "an unexpected change at sample " << stray << " (gain "
        << (stray < static_cast<juce::int64> (gains.size()) ? gains[static_cast<size_t> (stray)] : 0.0f) << ")";

    return static_cast<int> (largestOffset);
}
} // namespace MutingCheck
