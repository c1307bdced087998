// SPDX-License-Identifier: GPL-3.0-or-later
#include "plugin/GainRamp.h"

#include "plugin/GainKernels.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>

GainRamp::GainRamp (float initialValue) noexcept
    : current (initialValue), target (initialValue)
{
}

void GainRamp::reset (int numSteps) noexcept
{
    stepsToTarget = numSteps;
    setCurrentAndTargetValue (target);
}

void GainRamp::setCurrentAndTargetValue (float value) noexcept
{
    current = target = value;
    countdown = 0;
}

void GainRamp::setTargetValue (float value) noexcept
{
    if (value == target)
        return;

    if (stepsToTarget <= 0)
    {
        setCurrentAndTargetValue (value);
        return;
    }

    target = value;
    countdown = stepsToTarget;
    step = (target - current) / static_cast<float> (countdown);
}

float GainRamp::getNextValue() noexcept
{
    if (! isSmoothing())
        return target;

    if (--countdown > 0)
        current += step;
    else
        current = target;

    return current;
}

float GainRamp::skip (int numSamples) noexcept
{
    if (numSamples >= countdown)
    {
        setCurrentAndTargetValue (target);
        return target;
    }

    current += step * static_cast<float> (numSamples);
    countdown -= numSamples;
    return current;
}

bool GainRamp::operator== (const GainRamp& other) const noexcept
{
    return current == other.current && target == other.target && step == other.step
        && countdown == other.countdown && stepsToTarget == other.stepsToTarget;
}

namespace
{
float fromBits (uint32_t bits) noexcept
{
    float value;
    std::memcpy (&value, &bits, sizeof value);
    return value;
}

uint32_t bitsOf (float value) noexcept
{
    uint32_t bits;
    std::memcpy (&bits, &value, sizeof bits);
    return bits;
}
} // namespace

int GainRamp::straightStepsAhead (int limit, float& roundedStep) const noexcept
{
    // Only within (0, 1): there every value is used as it is, unclamped. Far
    // below, where the spacing of floats would leave the normal range, the
    // ramp is a step or two from its end anyway.
    if (limit <= 0 || ! (current > 0x1p-100f && current < 1.0f))
        return 0;

    // The power of two at or below current, and the spacing of floats from there to the next.
    const auto exponentBits = bitsOf (current) & 0x7f800000u;
    const auto low = fromBits (exponentBits);
    const auto high = 2.0f * low;
    const auto spacing = fromBits (exponentBits - (23u << 23));

    // Adding the step to any float of [low, high) gives that float plus the
    // step rounded to the spacing, as long as the sum stays inside: exact,
    // since both lie there. A step that falls half-way between two floats
    // rounds to whichever is even, which alternates: those go one by one.
    roundedStep = (current + step) - current;

    if (std::abs (step - roundedStep) == 0.5f * spacing)
        return 0;

    // One spacing clear of both ends, so that no unrounded sum leaves the range.
    const auto inside = [&] (int n)
    {
        const auto last = current + static_cast<float> (n) * roundedStep; // exact, inside or out
        return last >= low + spacing && last <= high - spacing;
    };

    auto room = static_cast<float> (limit);

    if (roundedStep > 0.0f)
        room = (high - spacing - current) / roundedStep;
    else if (roundedStep < 0.0f)
        room = (current - (low + spacing)) / -roundedStep;

    if (! (room >= 1.0f))
        return 0;

    // The division is rounded: the last step is checked.
    auto steps = room >= static_cast<float> (limit) ? limit : static_cast<int> (room);

    while (steps > 0 && ! inside (steps))
        --steps;

    return steps;
}

void GainRamp::apply (float* const* channels, int numChannels, int start, int numSamples) noexcept
{
    auto i = 0;

    while (i < numSamples && isSmoothing())
    {
        // The last step lands on the target: it goes one by one.
        float roundedStep = 0.0f;
        const auto straight = straightStepsAhead (std::min (numSamples - i, countdown - 1), roundedStep);

        if (straight > 0)
        {
            GainKernels::multiplyByLine (channels, numChannels, start + i, straight, current + roundedStep, roundedStep);
            current += static_cast<float> (straight) * roundedStep; // exact: see above
            countdown -= straight;
            i += straight;
        }
        else
        {
            // Summed step by step in floats, a ramp that turned part-way can stray
            // a hair beyond full gain before it lands: never louder than the input.
            const auto gain = std::clamp (getNextValue(), 0.0f, 1.0f);

            for (int channel = 0; channel < numChannels; ++channel)
                channels[channel][start + i] *= gain;

            ++i;
        }
    }

    if (i >= numSamples || target == 1.0f)
        return;

    for (int channel = 0; channel < numChannels; ++channel)
    {
        if (target == 0.0f)
            juce::FloatVectorOperations::clear (channels[channel] + start + i, numSamples - i);
        else
            juce::FloatVectorOperations::multiply (channels[channel] + start + i, target, numSamples - i);
    }
}
