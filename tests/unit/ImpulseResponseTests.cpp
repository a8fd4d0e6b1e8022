/*
 * Checks the generated stereo reverb response: its length and level at several rates, its noise
 * sequence and its decay. A second copy of the noise generator lets the tests predict samples
 * without calling the code under test.
 */
#include "engine/ImpulseResponse.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>

namespace
{
// Pools both channels into one mean, so a level difference between them does not show here.
double rmsOverBothChannels (const ImpulseResponse& ir)
{
    double sum = 0.0;
    for (const auto* channel : {&ir.left, &ir.right})
        for (float s : *channel)
            sum += (double) s * s;
    return std::sqrt (sum / (double) (ir.left.size() + ir.right.size()));
}

/** The noise value in [-1, 1) of the generator's state after `steps` steps from its seed. */
double noiseAfter (uint64_t steps)
{
    // Unsigned 32-bit arithmetic wraps by definition, which supplies the generator's modulus.
    // Dividing by 2^32 maps state 0 to -1 and the highest state to just under 1.
    uint32_t s = 1103515245u;
    for (uint64_t i = 0; i < steps; ++i)
        s = s * 1664525u + 1013904223u;
    return 2.0 * s / 4294967296.0 - 1.0;
}
} // namespace

TEST (ImpulseResponse, LengthAndLevelPerRate)
{
    struct Case
    {
        double sampleRate;
        size_t length;
        double rms;
    };
    // The length is 2.25 * rate, and the level falls as the rate rises: rms * rate is 55.125 in
    // each case.
    for (const auto& c : {Case{44100.0, 99225, 0.00125}, Case{48000.0, 108000, 0.0011484375},
                          Case{96000.0, 216000, 0.00057421875}, Case{8000.0, 18000, 0.00689062500}})
    {
        SCOPED_TRACE (c.sampleRate);
        const auto ir = generateImpulseResponse (c.sampleRate);
        EXPECT_EQ (ir.left.size(), c.length);
        EXPECT_EQ (ir.right.size(), c.length);
        EXPECT_NEAR (rmsOverBothChannels (ir), c.rms, c.rms * 1e-6);
    }
}

TEST (ImpulseResponse, GeneratorStartsFromItsSeed)
{
    // The first state after one step is 1063607528.
    EXPECT_NEAR (noiseAfter (1), 2.0 * 1063607528.0 / 4294967296.0 - 1.0, 1e-15);
    EXPECT_NEAR (noiseAfter (1), -0.50471915, 1e-8);

    const auto ir = generateImpulseResponse (44100.0);
    EXPECT_NEAR (ir.left[0], -0.0026595, 5e-8);
    EXPECT_NEAR (ir.left[1], 0.0043740, 5e-8);
    EXPECT_NEAR (ir.left[2], 0.0023615, 5e-8);
}

TEST (ImpulseResponse, RightChannelContinuesTheGenerator)
{
    const auto ir = generateImpulseResponse (44100.0);
    // The left channel uses n steps, so the right one starts at step n + 1.
    const auto n = (uint64_t) ir.left.size();

    // The envelope is 1 at the first sample of each channel, so the ratio is that of noise times channel gain.
    const double expectedRatio = (0.82 * noiseAfter (n + 1)) / (0.78 * noiseAfter (1));
    EXPECT_NEAR (ir.right[0] / ir.left[0], expectedRatio, 1e-5);

    // The envelope is the same for both channels at equal positions, so it cancels here too.
    const double secondRatio = (0.82 * noiseAfter (n + 2)) / (0.78 * noiseAfter (2));
    EXPECT_NEAR (ir.right[1] / ir.left[1], secondRatio, 1e-4);
}

TEST (ImpulseResponse, FadesOutToTheEnd)
{
    const auto ir = generateImpulseResponse (48000.0);
    double firstQuarter = 0.0, lastQuarter = 0.0;
    const size_t quarter = ir.left.size() / 4;
    for (size_t i = 0; i < quarter; ++i)
    {
        firstQuarter += (double) ir.left[i] * ir.left[i];
        lastQuarter += (double) ir.left[ir.left.size() - 1 - i] * ir.left[ir.left.size() - 1 - i];
    }
    // A factor of 1e-3 in energy is 30 dB.
    EXPECT_LT (lastQuarter, firstQuarter * 1e-3);
    EXPECT_LT (std::abs (ir.left.back()), 1e-12f);
    EXPECT_LT (std::abs (ir.right.back()), 1e-12f);
}
