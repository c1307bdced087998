// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

/** A linear gain ramp: from its present value to a target over a set number
    of samples, moving by one step per sample, summed in floats, and landing
    on the target on its last step.

    It gives exactly the values of the framework's linear SmoothedValue (the
    same state, the same float sums), but applies them a stretch at a time:
    between two powers of two every float sum of the step rounds the same way,
    so a stretch there is a straight line that vector code can multiply in,
    and only the samples where the sum crosses a power of two are stepped one
    by one. */
class GainRamp
{
public:
    explicit GainRamp (float initialValue = 1.0f) noexcept;

    /** A new ramp length in samples; jumps to the target. */
    void reset (int numSteps) noexcept;

    void setCurrentAndTargetValue (float value) noexcept;

    /** Starts a ramp from the present value when the target changes. */
    void setTargetValue (float value) noexcept;

    float getCurrentValue() const noexcept { return current; }
    float getTargetValue() const noexcept  { return target; }
    bool isSmoothing() const noexcept      { return countdown > 0; }

    /** The next value, one sample on. */
    float getNextValue() noexcept;

    /** Moves numSamples on at once, as the framework's ramp does. */
    float skip (int numSamples) noexcept;

    /** Multiplies samples start .. start + numSamples - 1 of every channel by
        the ramp's next numSamples values, each kept within [0, 1]; past the
        ramp's end, by its target (a target of 0 clears). */
    void apply (float* const* channels, int numChannels, int start, int numSamples) noexcept;

    bool operator== (const GainRamp& other) const noexcept;

private:
    /** How many steps from here add the same rounded step and stay between
        the same powers of two (at most limit); sets that step. */
    int straightStepsAhead (int limit, float& roundedStep) const noexcept;

    float current, target, step = 0.0f;
    int countdown = 0, stepsToTarget = 0;
};
