#pragma once

// The per-sample work of the block function, written so that the compiler
// turns each loop into vector code.

namespace GainKernels
{
/** The largest absolute sample value of samples. */
float peak (const float* samples, int numSamples) noexcept;

/** Multiplies samples by gain and returns the peak they had before. */
float multiplyAndPeak (float* samples, float gain, int numSamples) noexcept;
} // namespace GainKernels
