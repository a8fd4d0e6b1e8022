#include "ShaperTable.h"
#include "SynthEngine.h"

#include <algorithm>
#include <cmath>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

void SynthEngine::rebuildShaperTable()
{
    // Entry i belongs to x = 2i/4095 - 1, so both ends of -1 .. 1 have an entry of their own.
    const double k = (double) shaperTableDrive / 30.0 * 7.5 + 1.05;
    const double offset = std::tanh (-0.028 * k);
    const double normaliser = std::max (std::tanh (k), 0.25);

    for (int i = 0; i < shaperTableSize; ++i)
    {
        const double x = 2.0 * i / (double) (shaperTableSize - 1) - 1.0;

        if (!shaperTableDistortion)
        {
            shaperTable[(size_t) i] = (float) x;
            continue;
        }

        // The small offset makes the curve asymmetric; subtracting its value at x = 0 keeps silence silent.
        const double y = (std::tanh ((x - 0.028) * k) - offset) / normaliser;
        shaperTable[(size_t) i] = (float) std::clamp (y, -1.0, 1.0);
    }
}

namespace
{
constexpr auto lastEntry = (unsigned int) (shaperTableEntries - 1);

float shapeOne (const ShaperTable& table, float sample) noexcept
{
    if (!(sample < 0.0f || sample > 0.0f)) // zero, either sign, or NaN
        return 0.0f;
    const float x = std::clamp (sample, -1.0f, 1.0f);
    const float p = (x + 1.0f) * 0.5f * (float) lastEntry;
    const auto j = (unsigned int) p;
    const float a = table[j];
    return a + (table[std::min (j + 1, lastEntry)] - a) * (p - (float) j);
}
} // namespace

void applyShaperTable (const ShaperTable& table, float* samples, size_t numSamples) noexcept
{
    size_t k = 0;
#if defined(__SSE2__)
    // Four samples at a time with the same single-precision steps in the same order, so the result is identical.
    const auto one = _mm_set1_ps (1.0f);
    const auto minusOne = _mm_set1_ps (-1.0f);
    const auto half = _mm_set1_ps (0.5f);
    const auto scale = _mm_set1_ps ((float) lastEntry);
    const auto lastIndex = _mm_set1_epi32 ((int) lastEntry);
    const auto zero = _mm_setzero_ps();
    alignas (16) int lower[4], upper[4];

    for (; k + 4 <= numSamples; k += 4)
    {
        const auto s = _mm_loadu_ps (samples + k);
        const auto silent = _mm_or_ps (_mm_cmpeq_ps (s, zero), _mm_cmpunord_ps (s, s));
        const auto x = _mm_min_ps (_mm_max_ps (s, minusOne), one);
        const auto p = _mm_mul_ps (_mm_mul_ps (_mm_add_ps (x, one), half), scale);
        const auto j = _mm_cvttps_epi32 (p); // p is 0 .. 4095: truncation as the unsigned cast does
        const auto frac = _mm_sub_ps (p, _mm_cvtepi32_ps (j));
        const auto j1 = _mm_add_epi32 (j, _mm_set1_epi32 (1));
        // min (j + 1, 4095) without SSE4.1's integer minimum
        const auto next = _mm_or_si128 (_mm_and_si128 (_mm_cmpgt_epi32 (j1, lastIndex), lastIndex),
                                        _mm_andnot_si128 (_mm_cmpgt_epi32 (j1, lastIndex), j1));
        _mm_store_si128 (reinterpret_cast<__m128i*> (lower), j);
        _mm_store_si128 (reinterpret_cast<__m128i*> (upper), next);
        const auto a = _mm_setr_ps (table[(size_t) lower[0]], table[(size_t) lower[1]], table[(size_t) lower[2]],
                                    table[(size_t) lower[3]]);
        const auto b = _mm_setr_ps (table[(size_t) upper[0]], table[(size_t) upper[1]], table[(size_t) upper[2]],
                                    table[(size_t) upper[3]]);
        const auto shaped = _mm_add_ps (a, _mm_mul_ps (_mm_sub_ps (b, a), frac));
        _mm_storeu_ps (samples + k, _mm_andnot_ps (silent, shaped));
    }
#endif
    for (; k < numSamples; ++k)
        samples[k] = shapeOne (table, samples[k]);
}
