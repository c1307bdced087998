// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The per-sample work of the block function, written so that the compiler
// turns each loop into vector code.

namespace GainKernels
{
/** The largest absolute sample value of the first numSamples of every channel. */
float peak (const float* const* channels, int numChannels, int numSamples) noexcept;

/** Multiplies sample start + i of every channel by first + i * increment.
    The values are the float sums of increment, one after the other, whenever
    all of them lie between the same two powers of two and increment is a
    whole number of float steps there: then every sum is exact, in whatever
    order it is taken. */
void multiplyByLine (float* const* channels, int numChannels, int start, int numSamples,
                     float first, float increment) noexcept;
} // namespace GainKernels
