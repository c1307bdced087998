#include "plugin/GainKernels.h"

#include <cmath>

#if defined (__SSE2__) || defined (_M_X64)
 #define VELARIN_GAIN_SSE 1
#elif defined (__ARM_NEON) || defined (__ARM_NEON__)
 #define VELARIN_GAIN_NEON 1
#endif

#if VELARIN_GAIN_SSE
 #include <emmintrin.h>
#elif VELARIN_GAIN_NEON
 #include <arm_neon.h>
#endif

namespace GainKernels
{
namespace
{
    // Four running maxima of four lanes each: a single one would make every
    // step wait for the one before, which costs more than the multiply itself.
    constexpr int step = 16;

    inline float larger (float a, float b) noexcept { return a > b ? a : b; }

    // One pass that measures the magnitude of each sample and, when asked,
    // multiplies it by gain.
    template <bool applyGain>
    float process (float* samples, float gain, int numSamples) noexcept
    {
        int i = 0;
        float largest = 0.0f;

       #if VELARIN_GAIN_SSE
        const auto magnitudeMask = _mm_castsi128_ps (_mm_set1_epi32 (0x7fffffff));
        const auto gains = _mm_set1_ps (gain);
        __m128 maxima[4] = { _mm_setzero_ps(), _mm_setzero_ps(), _mm_setzero_ps(), _mm_setzero_ps() };

        for (; i + step <= numSamples; i += step)
        {
            for (int k = 0; k < 4; ++k)
            {
                const auto values = _mm_loadu_ps (samples + i + 4 * k);
                maxima[k] = _mm_max_ps (maxima[k], _mm_and_ps (values, magnitudeMask));

                if constexpr (applyGain)
                    _mm_storeu_ps (samples + i + 4 * k, _mm_mul_ps (values, gains));
            }
        }

        alignas (16) float lanes[4];
        _mm_store_ps (lanes, _mm_max_ps (_mm_max_ps (maxima[0], maxima[1]), _mm_max_ps (maxima[2], maxima[3])));
        largest = larger (larger (lanes[0], lanes[1]), larger (lanes[2], lanes[3]));
       #elif VELARIN_GAIN_NEON
        float32x4_t maxima[4] = { vdupq_n_f32 (0.0f), vdupq_n_f32 (0.0f), vdupq_n_f32 (0.0f), vdupq_n_f32 (0.0f) };

        for (; i + step <= numSamples; i += step)
        {
            for (int k = 0; k < 4; ++k)
            {
                const auto values = vld1q_f32 (samples + i + 4 * k);
                maxima[k] = vmaxq_f32 (maxima[k], vabsq_f32 (values));

                if constexpr (applyGain)
                    vst1q_f32 (samples + i + 4 * k, vmulq_n_f32 (values, gain));
            }
        }

        largest = vmaxvq_f32 (vmaxq_f32 (vmaxq_f32 (maxima[0], maxima[1]), vmaxq_f32 (maxima[2], maxima[3])));
       #endif

        for (; i < numSamples; ++i)
        {
            largest = larger (std::abs (samples[i]), largest);

            if constexpr (applyGain)
                samples[i] *= gain;
        }

        return largest;
    }
} // namespace

float peak (const float* samples, int numSamples) noexcept
{
    // Read only: the samples are not written when no gain is applied.
    return process<false> (const_cast<float*> (samples), 1.0f, numSamples);
}

float multiplyAndPeak (float* samples, float gain, int numSamples) noexcept
{
    return process<true> (samples, gain, numSamples);
}
} // namespace GainKernels
