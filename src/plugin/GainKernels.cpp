// SPDX-License-Identifier: GPL-3.0-or-later
#include "plugin/GainKernels.h"

#include <cmath>

#if defined (__SSE2__) || defined (_M_X64)
 #define VELARIN_GAIN_SSE 1
 #include <emmintrin.h>
#elif defined (__ARM_NEON) || defined (__ARM_NEON__)
 #define VELARIN_GAIN_NEON 1
 #include <arm_neon.h>
#endif

namespace GainKernels
{
namespace
{
    // Eight running maxima of four lanes each: with fewer, every step waits
    // for the one before, which costs more than the work itself.
    constexpr int chains = 8;
    constexpr int lanes = 4 * chains;

    inline float larger (float a, float b) noexcept { return a > b ? a : b; }
} // namespace

float peak (const float* const* channels, int numChannels, int numSamples) noexcept
{
    // Written out for the vector units: the compiler keeps a float maximum
    // scalar (it must respect NaN), and the framework's search of the
    // extremes runs a single chain. All channels run through the same chains.
    float largest = 0.0f;
    const auto whole = numSamples - numSamples % lanes;
    int vectorised = 0; // samples of each channel done by the vector code

   #if VELARIN_GAIN_SSE
    const auto magnitudeMask = _mm_castsi128_ps (_mm_set1_epi32 (0x7fffffff));
    __m128 maxima[chains];

    for (auto& maximum : maxima)
        maximum = _mm_setzero_ps();

    for (int channel = 0; channel < numChannels; ++channel)
        for (auto* samples = channels[channel], *end = samples + whole; samples != end; samples += lanes)
            for (int k = 0; k < chains; ++k)
                maxima[k] = _mm_max_ps (maxima[k], _mm_and_ps (_mm_loadu_ps (samples + 4 * k), magnitudeMask));

    for (int k = 1; k < chains; ++k)
        maxima[0] = _mm_max_ps (maxima[0], maxima[k]);

    alignas (16) float four[4];
    _mm_store_ps (four, maxima[0]);
    largest = larger (larger (four[0], four[1]), larger (four[2], four[3]));
    vectorised = whole;
   #elif VELARIN_GAIN_NEON
    float32x4_t maxima[chains];

    for (auto& maximum : maxima)
        maximum = vdupq_n_f32 (0.0f);

    for (int channel = 0; channel < numChannels; ++channel)
        for (auto* samples = channels[channel], *end = samples + whole; samples != end; samples += lanes)
            for (int k = 0; k < chains; ++k)
                maxima[k] = vmaxq_f32 (maxima[k], vabsq_f32 (vld1q_f32 (samples + 4 * k)));

    for (int k = 1; k < chains; ++k)
        maxima[0] = vmaxq_f32 (maxima[0], maxima[k]);

    largest = vmaxvq_f32 (maxima[0]);
    vectorised = whole;
   #endif

    for (int channel = 0; channel < numChannels; ++channel)
        for (int i = vectorised; i < numSamples; ++i)
            largest = larger (std::abs (channels[channel][i]), largest);

    return largest;
}

void multiplyByLine (float* const* channels, int numChannels, int start, int numSamples,
                     float first, float increment) noexcept
{
    // Plain loops the compiler turns into vector code: every value is computed
    // on its own, not summed from the one before, and serves two channels.
    int channel = 0;

    for (; channel + 1 < numChannels; channel += 2)
    {
        auto* left = channels[channel] + start;
        auto* right = channels[channel + 1] + start;

        for (int i = 0; i < numSamples; ++i)
        {
            const auto gain = first + static_cast<float> (i) * increment;
            left[i] *= gain;
            right[i] *= gain;
        }
    }

    if (channel < numChannels)
    {
        auto* samples = channels[channel] + start;

        for (int i = 0; i < numSamples; ++i)
            samples[i] *= first + static_cast<float> (i) * increment;
    }
}
} // namespace GainKernels
