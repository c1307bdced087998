// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <juce_audio_basics/juce_audio_basics.h>
#include <juce_core/juce_core.h>

#include <vector>

/** The known test signals, and the sample-by-sample check of what a track made
    of them after muting. */
namespace MutingCheck
{
/** Two square waves that are never zero, so that every output sample shows the
    gain it went through: wave 0 is +-0.5 at 1 kHz, wave 1 +-0.25 at 600 Hz (at
    48 kHz). Any other wave is silence. */
float testSignal (int wave, juce::int64 sample) noexcept;

/** Writes numSamples of a wave as a mono 32-bit float WAV file. */
bool writeTestSignal (const juce::File& file, int wave, juce::int64 numSamples, double sampleRate);

/** The whole of a WAV file; empty if it cannot be read. */
juce::AudioBuffer<float> readWav (const juce::File& file, double& sampleRate);

/** The gain every sample of one channel went through, relative to unity: the
    channel came from the wave, and its sample 0 was the wave's sample firstSample. */
std::vector<float> gainsOf (const juce::AudioBuffer<float>& audio, int channel, int wave,
                            juce::int64 firstSample, float unity);

struct Edge
{
    juce::int64 sample;   // where the bar line lies, in samples of the gains
    bool toMuted;
};

/** Checks (with gtest expectations) that the gains are exactly 1 or exactly 0
    everywhere except for one linear ramp of rampLength samples per edge, in
    order, each starting within tolerance samples of its bar line, and nothing
    after the last. Returns the largest distance of a ramp's start from its bar
    line, or -1 if an edge is missing. */
int expectMuting (const std::vector<float>& gains, bool startsMuted, const std::vector<Edge>& edges,
                  int rampLength, int tolerance);
} // namespace MutingCheck
