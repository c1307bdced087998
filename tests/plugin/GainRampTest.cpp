// SPDX-License-Identifier: GPL-3.0-or-later
#include "plugin/GainRamp.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <gtest/gtest.h>

namespace
{
using ReferenceRamp = juce::SmoothedValue<float, juce::ValueSmoothingTypes::Linear>;

/** A value a ramp can start from: a rest, a point part-way, or a hair beyond either end. */
float startingValue (juce::Random& random)
{
    // Five equally likely starts. Cases 2 and 3 sit a hair outside 0 to 1, so the ramp has to
    // clamp its gain just as the check below clamps the reference.
    switch (random.nextInt (5))
    {
        case 0:  return 0.0f;
        case 1:  return 1.0f;
        case 2:  return 1.0f + 3.0e-5f * random.nextFloat();
        case 3:  return -3.0e-5f * random.nextFloat();
        default: return random.nextFloat();
    }
}
} // namespace

// Exact float equality over up to 384000 steps means each step of the ramp must round the way the
// reference's step does, however the blocks fall.
TEST (GainRamp, GivesExactlyTheValuesOfTheFrameworksRampHoweverItIsCutUp)
{
    juce::Random random (41);
    const int lengths[] = { 1, 2, 3, 17, 48, 480, 960, 4410, 48000, 384000 };

    for (int round = 0; round < 400; ++round)
    {
        const auto length = lengths[random.nextInt (juce::numElementsInArray (lengths))];
        const auto start = startingValue (random);
        SCOPED_TRACE ("round " + std::to_string (round) + ", length " + std::to_string (length));

        GainRamp ramp (start);
        ReferenceRamp reference (start);
        ramp.reset (length);
        reference.reset (length);

        // A few turns, each after a stretch cut into blocks of any size.
        for (int turn = 0; turn < 3; ++turn)
        {
            // The target is always an end, 0 or 1, so a turn either fades fully out or fully in.
            const auto target = random.nextBool() ? 0.0f : 1.0f;
            ramp.setTargetValue (target);
            reference.setTargetValue (target);

            // A stretch runs from 0 to length + length / 2 + 1 samples (for length 48, 0 to 73),
            // so some turns stop mid-ramp and others run past the target. A draw of 0 skips the
            // stretch.
            for (auto remaining = random.nextInt (length + length / 2 + 2); remaining > 0;)
            {
                // Half the time blocks are 1 to 20 samples, otherwise 1 to 2000, always capped by
                // what remains.
                const auto blockSize = juce::jmin (remaining, 1 + random.nextInt (random.nextBool() ? 20 : 2000));
                remaining -= blockSize;

                // Mono, stereo and three channels, part of a larger buffer.
                const auto numChannels = 1 + random.nextInt (3);
                // Up to two leading samples lie before the block's start and must come through
                // untouched.
                const auto offset = random.nextInt (3);
                juce::AudioBuffer<float> buffer (numChannels, offset + blockSize);

                for (int channel = 0; channel < numChannels; ++channel)
                    for (int i = 0; i < buffer.getNumSamples(); ++i)
                        buffer.setSample (channel, i, random.nextFloat() * 2.0f - 1.0f);

                const auto input = buffer;
                ramp.apply (buffer.getArrayOfWritePointers(), numChannels, offset, blockSize);

                for (int i = 0; i < blockSize; ++i)
                {
                    // While smoothing, the reference's value is clamped into 0 to 1. Once settled,
                    // its target is used directly.
                    const auto gain = reference.isSmoothing() ? juce::jlimit (0.0f, 1.0f, reference.getNextValue())
                                                              : reference.getTargetValue();

                    for (int channel = 0; channel < numChannels; ++channel)
                    {
                        const auto in = input.getSample (channel, offset + i);
                        const auto expected = gain == 0.0f ? 0.0f : in * gain;
                        ASSERT_EQ (buffer.getSample (channel, offset + i), expected)
                            << "sample " << i << " of a block of " << blockSize << ", channel " << channel;
                    }
                }

                for (int channel = 0; channel < numChannels; ++channel)
                    for (int i = 0; i < offset; ++i)
                        ASSERT_EQ (buffer.getSample (channel, i), input.getSample (channel, i)) << "before the start";

                // The state must also match after each block, so a cut between blocks never shifts
                // the ramp.
                ASSERT_EQ (ramp.getCurrentValue(), reference.getCurrentValue());
                ASSERT_EQ (ramp.isSmoothing(), reference.isSmoothing());
            }
        }
    }
}

TEST (GainRamp, StepsAndSkipsAsTheFrameworksRampDoes)
{
    GainRamp ramp (1.0f);
    ReferenceRamp reference (1.0f);
    ramp.reset (100);
    reference.reset (100);
    ramp.setTargetValue (0.0f);
    reference.setTargetValue (0.0f);

    for (int i = 0; i < 30; ++i)
        ASSERT_EQ (ramp.getNextValue(), reference.getNextValue()) << i;

    // After 30 steps, skipping 50 lands on step 80. The next 50 would reach step 130, past the
    // 100-step ramp, so both ramps return the target 0 and stop.
    EXPECT_EQ (ramp.skip (50), reference.skip (50));
    EXPECT_EQ (ramp.skip (50), reference.skip (50)); // beyond the end: at the target
    EXPECT_FALSE (ramp.isSmoothing());
    EXPECT_EQ (ramp.getCurrentValue(), 0.0f);

    // With zero steps there is no ramp to run.
    ramp.reset (0); // no ramp: a new target is reached at once
    ramp.setTargetValue (1.0f);
    EXPECT_FALSE (ramp.isSmoothing());
    EXPECT_EQ (ramp.getCurrentValue(), 1.0f);
}
