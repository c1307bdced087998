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

float peak (const float* samples, int numSamples) noexcept
{
    // Written out for the vector units: the compiler keeps a float maximum
    // scalar (it must respect NaN), and the framework's search of the
    // extremes runs a single chain.
    int i = 0;
    float largest = 0.0f;

   #if VELARIN_GAIN_SSE
    const auto magnitudeMask = _mm_castsi128_ps (_mm_set1_epi32 (0x7fffffff));
    __m128 maxima[chains];

    for (auto& maximum : maxima)
        maximum = _mm_setzero_ps();

    for (; i + lanes <= numSamples; i += lanes)
        for (int k = 0; k < chains; ++k)
            maxima[k] = _mm_max_ps (maxima[k], _mm_and_ps (_mm_loadu_ps (samples + i + 4 * k), magnitudeMask));

    for (int width = chains / 2; width > 0; width /= 2)
        for (int k = 0; k < width; ++k)
            maxima[k] = _mm_max_ps (maxima[k], maxima[k + width]);

    alignas (16) float four[4];
    _mm_store_ps (four, maxima[0]);
    largest = larger (larger (four[0], four[1]), larger (four[2], four[3]));
   #elif VELARIN_GAIN_NEON
    float32x4_t maxima[chains];

    for (auto& maximum : maxima)
        maximum = vdupq_n_f32 (0.0f);

    for (; i + lanes <= numSamples; i += lanes)
        for (int k = 0; k < chains; ++k)
            maxima[k] = vmaxq_f32 (maxima[k], vabsq_f32 (vld1q_f32 (samples + i + 4 * k)));

    for (int width = chains / 2; width > 0; width /= 2)
        for (int k = 0; k < width; ++k)
            maxima[k] = vmaxq_f32 (maxima[k], maxima[k + width]);

    largest = vmaxvq_f32 (maxima[0]);
   #endif

    for (; i < numSamples; ++i)
        largest = larger (std::abs (samples[i]), largest);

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
