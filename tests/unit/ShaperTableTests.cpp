/*
 * Checks applyShaperTable against a plain reading of the same table, bit for bit. A curve is
 * written into a table, makeShaperSegments prepares it, and applyShaperTable reshapes a buffer in
 * place. Each result must equal what shapedByDefinition gives for the same input.
 */
#include "engine/ShaperTable.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

namespace
{
// The curve read sample by sample, as the render chain defines it.
float shapedByDefinition (const ShaperTable& table, float s)
{
    if (std::isnan (s) || std::fpclassify (s) == FP_ZERO)
        return 0.0f;
    const float x = std::clamp (s, -1.0f, 1.0f);
    // Maps -1..1 onto 0..4095. At x = 1, j is 4095 and the neighbour's index is capped there, so
    // the last entry is returned.
    const float p = (x + 1.0f) * 0.5f * 4095.0f;
    const auto j = (unsigned int) p;
    const float a = table[j];
    return a + (table[std::min (j + 1, 4095u)] - a) * (p - (float) j);
}
} // namespace

TEST (ShaperTable, EverySampleAsTheDefinitionGivesIt)
{
    ShaperTable table;
    // The shift of 0.028 makes the curve about -0.084 around input 0, so an exact zero, which must
    // give 0, differs clearly from 1.0e-30.
    for (size_t i = 0; i < table.size(); ++i)
        table[i] = (float) std::tanh (3.0 * (2.0 * (double) i / 4095.0 - 1.0 - 0.028));

    std::vector<float> input{0.0f,
                             -0.0f,
                             1.0f,
                             -1.0f,
                             1.5f,
                             -7.0f,
                             std::numeric_limits<float>::quiet_NaN(),
                             std::numeric_limits<float>::infinity(),
                             -std::numeric_limits<float>::infinity(),
                             1.0e-30f,
                             -1.0e-30f,
                             std::nextafter (1.0f, 0.0f),
                             std::nextafter (-1.0f, 0.0f)};
    for (int i = 0; i < 4099; ++i) // every entry and the points between, with a length that is not a multiple of 4
        input.push_back ((float) (2.0 * i / 4097.0 - 1.0));

    ShaperSegments segments;
    makeShaperSegments (table, segments);
    // Lengths 1, 3 and 5 leave a remainder after groups of four. Samples beyond the length must
    // stay as they were, including the NaN, which never compares equal to itself.
    for (const size_t length : {input.size(), (size_t) 1, (size_t) 3, (size_t) 5, (size_t) 0})
    {
        auto shaped = input;
        applyShaperTable (segments, shaped.data(), length);
        for (size_t k = 0; k < input.size(); ++k)
        {
            const float expected = k < length ? shapedByDefinition (table, input[k]) : input[k];
            if (std::isnan (expected))
                ASSERT_TRUE (std::isnan (shaped[k])) << k;
            else
                ASSERT_EQ (shaped[k], expected) << "input " << input[k] << " at " << k << " of " << length;
        }
    }
}
