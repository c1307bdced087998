// SPDX-License-Identifier: GPL-3.0-or-later
// The gain ramps against the plain linear ramp they are meant to be: a value
// that moves by (target - start) / steps per sample, summed in floats, lands
// on the target on its last step, and is applied within [0, 1].

#include "ProcessorFixture.h"

#include <cmath>
#include <cstring>
#include <limits>

using T = Block::Type;

namespace
{
using ReferenceRamp = juce::SmoothedValue<float, juce::ValueSmoothingTypes::Linear>;

/** The gains the block function is expected to apply, sample by sample. */
class ReferenceGains
{
public:
    explicit ReferenceGains (int length)
    {
        ramp.reset (length);
        ramp.setCurrentAndTargetValue (1.0f);
        steps = length;
    }

    /** A new smoothing time: a ramp under way goes on from where it is. */
    void retime (int length)
    {
        if (length == steps)
            return;

        steps = length;
        const auto current = ramp.getCurrentValue(), target = ramp.getTargetValue();
        ramp.reset (length);
        ramp.setCurrentAndTargetValue (current);
        ramp.setTargetValue (target);
    }

    float next (float target)
    {
        ramp.setTargetValue (target);

        if (ramp.isSmoothing())
            return juce::jlimit (0.0f, 1.0f, ramp.getNextValue());

        return ramp.getTargetValue();
    }

private:
    ReferenceRamp ramp;
    int steps = 0;
};

class RampAccuracyTest : public ProcessorFixture
{
protected:
    void SetUp() override
    {
        ProcessorFixture::SetUp();
        setSong (Arrangement ("VC", Genre::PopRockDisco, { T::Verse, T::Chorus }, std::vector<Length> (8, Length::Four)));
        playHead.ppqPosition = ppqOfBar (1); // well inside the Verse: no bar line is crossed
    }

    void muteVerse (bool muted)
    {
        processor->state.local.setMuteMask (T::Verse, { muted, 0, 4, 4 });
    }
};
} // namespace

TEST_F (RampAccuracyTest, EverySampleFollowsTheLinearRamp)
{
    // Mutes and unmutes at random moments, mid-ramp as often as not, with
    // blocks of every size and now and then a new smoothing time.
    juce::Random random (29);
    const double smoothings[] = { 0.0, 0.0005, 0.001, 0.003, 0.01, 0.02, 0.05, 0.1, 1.0 };
    const auto lengthOf = [] (double seconds) { return static_cast<int> (std::floor (seconds * sampleRate)); };

    setSmoothing (0.01);
    ReferenceGains reference (lengthOf (0.01));
    bool muted = false;
    juce::MidiBuffer midi;
    float largestError = 0.0f;

    for (int round = 0; round < 3000; ++round)
    {
        if (random.nextInt (4) == 0)
            muted = ! muted;

        if (random.nextInt (40) == 0)
        {
            const auto seconds = smoothings[random.nextInt (juce::numElementsInArray (smoothings))];
            setSmoothing (seconds);
            reference.retime (lengthOf (seconds));
        }

        muteVerse (muted);
        const auto numSamples = random.nextInt (8) == 0 ? 1 + random.nextInt (16) : random.nextInt (1500);
        juce::AudioBuffer<float> buffer (2, numSamples);

        for (int channel = 0; channel < 2; ++channel)
            for (int i = 0; i < numSamples; ++i)
                buffer.setSample (channel, i, random.nextFloat() * 2.0f - 1.0f);

        const auto input = buffer;
        processor->processBlock (buffer, midi);

        for (int i = 0; i < numSamples; ++i)
        {
            const auto gain = reference.next (muted ? 0.0f : 1.0f);

            for (int channel = 0; channel < 2; ++channel)
            {
                const auto error = std::abs (buffer.getSample (channel, i) - input.getSample (channel, i) * gain);
                largestError = juce::jmax (largestError, error);
                ASSERT_LE (error, 1.0e-6f) << "round " << round << ", sample " << i << ", channel " << channel;
            }
        }
    }

    RecordProperty ("largestError", juce::String (largestError, 12).toStdString());
}

TEST_F (RampAccuracyTest, AtRestAnOpenTrackIsUntouchedAndAMutedOneIsSilent)
{
    // Samples no multiply leaves alone: subnormal, infinite, not a number.
    const float odd[] = { std::numeric_limits<float>::denorm_min(), -std::numeric_limits<float>::infinity(),
                          std::numeric_limits<float>::quiet_NaN(), -0.0f, 0.75f };

    for (const auto muted : { false, true })
    {
        SCOPED_TRACE (muted ? "muted" : "open");
        setSmoothing (0.001);
        muteVerse (muted);
        processOnes (512); // the ramp, if any, runs out

        juce::AudioBuffer<float> buffer (2, 512);
        juce::Random random (3);

        for (int channel = 0; channel < 2; ++channel)
            for (int i = 0; i < 512; ++i)
                buffer.setSample (channel, i, i % 7 == 0 ? odd[(i / 7) % 5] : random.nextFloat() - 0.5f);

        const auto input = buffer;
        juce::MidiBuffer midi;
        processor->processBlock (buffer, midi);

        for (int channel = 0; channel < 2; ++channel)
        {
            for (int i = 0; i < 512; ++i)
            {
                const auto in = input.getSample (channel, i), out = buffer.getSample (channel, i);

                if (muted)
                    ASSERT_TRUE (out == 0.0f && ! std::signbit (out)) << i;
                else
                    ASSERT_EQ (std::memcmp (&in, &out, sizeof (float)), 0) << i;
            }
        }
    }
}
