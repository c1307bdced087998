// SPDX-License-Identifier: GPL-3.0-or-later
#include "plugin/GainKernels.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <gtest/gtest.h>

TEST (GainKernels, ThePeakIsFoundWhereverItLies)
{
    // Lengths around the vector code's stride, the loudest sample in the
    // vector part or the rest, positive or negative, in any channel.
    juce::Random random (7);

    for (const auto numSamples : { 0, 1, 3, 31, 32, 33, 64, 95, 512, 513 })
    {
        for (const auto numChannels : { 1, 2, 3 })
        {
            for (int round = 0; round < 20 && numSamples > 0; ++round)
            {
                juce::AudioBuffer<float> buffer (numChannels, numSamples + 1);
                buffer.clear();

                for (int channel = 0; channel < numChannels; ++channel)
                    for (int i = 0; i < numSamples; ++i)
                        buffer.setSample (channel, i, random.nextFloat() - 0.5f);

                const auto loudest = random.nextBool() ? -0.75f : 0.75f;
                buffer.setSample (random.nextInt (numChannels), random.nextInt (numSamples), loudest);
                buffer.setSample (0, numSamples, 5.0f); // past the end: never read

                EXPECT_EQ (GainKernels::peak (buffer.getArrayOfReadPointers(), numChannels, numSamples), 0.75f)
                    << numSamples << " samples, " << numChannels << " channels";
            }
        }
    }

    const float* none[] = { nullptr };
    EXPECT_EQ (GainKernels::peak (none, 0, 0), 0.0f);
}
