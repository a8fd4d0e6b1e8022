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
    makeShaperSegments (shaperTable, shaperSegments);
}

namespace
{
constexpr auto lastEntry = (unsigned int) (shaperTableEntries - 1);

// (x + 1) * 0.5 * 4095 in one product: halving is exact, so rounding once gives the same value.
constexpr float entriesPerUnit = 0.5f * (float) lastEntry;

float shapeOne (const ShaperSegments& segments, float sample) noexcept
{
    if (!(sample < 0.0f || sample > 0.0f)) // zero, either sign, or NaN
        return 0.0f;
    const float x = std::clamp (sample, -1.0f, 1.0f);
    const float p = (x + 1.0f) * entriesPerUnit;
    const auto j = (unsigned int) p;
    return segments[j].value + segments[j].step * (p - (float) j);
}
} // namespace

void makeShaperSegments (const ShaperTable& table, ShaperSegments& segments) noexcept
{
    for (unsigned int j = 0; j <= lastEntry; ++j)
        segments[j] = {table[j], table[std::min (j + 1, lastEntry)] - table[j]};
}

void applyShaperTable (const ShaperSegments& segments, float* samples, size_t numSamples) noexcept
{
    size_t k = 0;
#if defined(__SSE2__)
    // Four samples at a time with the same single-precision steps in the same order, so the result is identical.
    const auto one = _mm_set1_ps (1.0f);
    const auto minusOne = _mm_set1_ps (-1.0f);
    const auto scale = _mm_set1_ps (entriesPerUnit);
    const auto zero = _mm_setzero_ps();
    const auto* base = reinterpret_cast<const float*> (segments.data());
    alignas (16) int index[4];

    for (; k + 4 <= numSamples; k += 4)
    {
        const auto s = _mm_loadu_ps (samples + k);
        const auto silent = _mm_or_ps (_mm_cmpeq_ps (s, zero), _mm_cmpunord_ps (s, s));
        const auto x = _mm_min_ps (_mm_max_ps (s, minusOne), one);
        const auto p = _mm_mul_ps (_mm_add_ps (x, one), scale);
        const auto j = _mm_cvttps_epi32 (p); // p is 0 .. 4095: truncation as the unsigned cast does
        const auto frac = _mm_sub_ps (p, _mm_cvtepi32_ps (j));
        _mm_store_si128 (reinterpret_cast<__m128i*> (index), j);

        // Two segments a register, then the values and the steps gathered apart.
        auto first = _mm_loadl_pi (zero, reinterpret_cast<const __m64*> (base + 2 * index[0]));
        first = _mm_loadh_pi (first, reinterpret_cast<const __m64*> (base + 2 * index[1]));
        auto second = _mm_loadl_pi (zero, reinterpret_cast<const __m64*> (base + 2 * index[2]));
        second = _mm_loadh_pi (second, reinterpret_cast<const __m64*> (base + 2 * index[3]));
        const auto values = _mm_shuffle_ps (first, second, _MM_SHUFFLE (2, 0, 2, 0));
        const auto steps = _mm_shuffle_ps (first, second, _MM_SHUFFLE (3, 1, 3, 1));

        const auto shaped = _mm_add_ps (values, _mm_mul_ps (steps, frac));
        _mm_storeu_ps (samples + k, _mm_andnot_ps (silent, shaped));
    }
#endif
    for (; k < numSamples; ++k)
        samples[k] = shapeOne (segments, samples[k]);
}
