/*
 * Pins down a compressor's numbers: the smoothing coefficients and makeup gain that setup derives,
 * the static curve from gainComputer, and the per-sample envelope that gainStep moves towards that
 * curve. Two presets, a gentle one and a near-limiting one, run through most of the tests. The
 * envelope carries over from call to call, so the step tests depend on the order of their input.
 * The last two tests hold the faster gainStepForMagnitude to the plain decibel path and to the
 * exact power formula.
 */
#include "engine/Compressor.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <numbers>
#include <vector>

namespace
{
// The knee spans the threshold plus and minus half its width, here -14 ± 4, so -18 to -10 dB.
Compressor glue()
{
    Compressor c;
    c.setup (44100.0, -14.0, 8.0, 2.6, 0.004, 0.105);
    return c;
}

// The knee runs from -1.9 to -0.5 dB, and above it the slope is 1/20 - 1 = -0.95.
Compressor limiter()
{
    Compressor c;
    c.setup (44100.0, -1.2, 1.4, 20.0, 0.001, 0.055);
    return c;
}
} // namespace

TEST (CompressorSetup, TimeCoefficients)
{
    struct Case
    {
        double sampleRate, seconds, expected;
    };
    // A coefficient is 1 - exp(-1 / (rate * seconds)): 44100 * 0.004 = 176.4 samples gives
    // 0.0056529. Zero and negative times are held at 10 microseconds, or 0.441 samples, which
    // gives about 0.896 and avoids a division by zero.
    for (const auto& c : {Case{44100.0, 0.004, 0.0056529}, Case{44100.0, 0.0, 1.0 - std::exp (-1.0 / 0.441)},
                          Case{44100.0, -1.0, 1.0 - std::exp (-1.0 / 0.441)}, Case{48000.0, 0.105, 0.00019839}})
    {
        Compressor comp;
        comp.setup (c.sampleRate, -10.0, 2.0, 4.0, c.seconds, c.seconds);
        EXPECT_NEAR (comp.attackCoef, c.expected, 1e-7) << c.seconds << " s at " << c.sampleRate;
        EXPECT_NEAR (comp.releaseCoef, c.expected, 1e-7) << c.seconds << " s at " << c.sampleRate;
    }
}

TEST (CompressorSetup, StoresTheCurveAndClearsTheEnvelope)
{
    Compressor c;
    // Set to a non-zero value first, so that the zero expected below can only come from setup.
    c.envelope = -6.0;
    c.setup (44100.0, -30.0, 0.0, 0.5, 0.01, 0.1); // no limits on the arguments
    EXPECT_EQ (c.threshold, -30.0);
    EXPECT_EQ (c.kneeWidth, 0.0);
    EXPECT_EQ (c.ratio, 0.5);
    EXPECT_EQ (c.envelope, 0.0);
}

TEST (CompressorCurve, GlueAndLimiterValues)
{
    struct Case
    {
        Compressor compressor;
        double levelDb, expectedDb;
    };
    // Inside the knee the reduction is slope * (level - knee start)² / (2 * width). For glue at
    // -14 dB that is -0.61538 * 4² / 16 = -0.61538. Above the knee it is slope * (level -
    // threshold), so 0 dB gives -0.61538 * 14 = -8.61538.
    const Case cases[] = {
        {glue(), -40.0, 0.0},      {glue(), -18.0, 0.0},        {glue(), -14.0, -0.61538},
        {glue(), -10.0, -2.46154}, {glue(), 0.0, -8.61538},     {glue(), 6.0, -12.30769},
        {limiter(), -1.9, 0.0},    {limiter(), -1.2, -0.16625}, {limiter(), 0.0, -1.14},
    };
    for (const auto& c : cases)
        EXPECT_NEAR (c.compressor.gainComputer (c.levelDb), c.expectedDb, 1e-5)
            << "threshold " << c.compressor.threshold << " at " << c.levelDb << " dB";
}

TEST (CompressorCurve, SoftKneeIsContinuous)
{
    const auto c = glue();
    for (double edge : {-18.0, -10.0})
        EXPECT_NEAR (c.gainComputer (edge - 1e-9), c.gainComputer (edge + 1e-9), 1e-8) << edge;
}

TEST (CompressorCurve, ZeroWidthIsAHardKnee)
{
    Compressor c;
    c.setup (44100.0, -6.0, 0.0, 4.0, 0.001, 0.01);
    const double slope = 1.0 / 4.0 - 1.0;

    // A quadratic knee divides by its width, so width 0 needs the straight lines alone. The
    // threshold itself still gives 0, and 0 dB gives -0.75 * 6 = -4.5.
    EXPECT_EQ (c.gainComputer (-6.0 - 1e-6), 0.0);
    EXPECT_EQ (c.gainComputer (-6.0), 0.0);
    EXPECT_NEAR (c.gainComputer (-6.0 + 1e-6), slope * 1e-6, 1e-15);
    EXPECT_NEAR (c.gainComputer (0.0), slope * 6.0, 1e-12);
    EXPECT_TRUE (std::isfinite (c.makeupGain));
}

TEST (CompressorSetup, MakeupGains)
{
    // The makeup returns 0.6 of the reduction at 0 dB: 0.6 * 8.61538 = 5.169 dB for glue and 0.6 *
    // 1.14 = 0.684 dB for the limiter.
    EXPECT_NEAR (glue().makeupGain, 1.8133, 1e-4);
    EXPECT_NEAR (20.0 * std::log10 (glue().makeupGain), 5.169, 1e-3);
    EXPECT_NEAR (limiter().makeupGain, 1.0819, 1e-4);
    EXPECT_NEAR (20.0 * std::log10 (limiter().makeupGain), 0.684, 1e-3);
}

TEST (CompressorStep, AttacksWhileDeepeningAndReleasesOtherwise)
{
    auto c = glue();

    // Full scale: the target is below the envelope, so the attack coefficient moves it.
    const double target = c.gainComputer (0.0);
    // The envelope starts at 0, so one step takes it to -8.61538 * 0.0056529, about -0.0487 dB.
    const double gain = c.gainStep (0.0);
    EXPECT_NEAR (c.envelope, target * c.attackCoef, 1e-12);
    EXPECT_NEAR (gain, std::pow (10.0, c.envelope / 20.0) * c.makeupGain, 1e-12);

    // Quiet: the target 0 is above the envelope, so it recovers with the release coefficient.
    const double before = c.envelope;
    c.gainStep (-60.0);
    EXPECT_NEAR (c.envelope, before + (0.0 - before) * c.releaseCoef, 1e-12);

    // Held at full scale for a second, the envelope settles on the curve.
    for (int i = 0; i < 44100; ++i)
        c.gainStep (0.0);
    EXPECT_NEAR (c.envelope, target, 1e-6);
    EXPECT_NEAR (c.gainStep (0.0), std::pow (10.0, target / 20.0) * c.makeupGain, 1e-6);
}

TEST (CompressorStep, AMagnitudeStepsExactlyLikeItsLevelInDecibels)
{
    // The magnitude form skips the logarithm below the knee; it must never move the envelope differently.
    const auto levelOf = [] (float m)
    {
        // NaN fails the comparison and so takes the floor of 1e-9, or -180 dB, just as silence
        // does.
        const double level = (double) m > 1.0e-9 ? (double) m : 1.0e-9;
        // The steps are compared bit for bit below, and log10 may round its last bits differently
        // from this product.
        const double db = std::log (level) * (20.0 / std::numbers::ln10);
        EXPECT_NEAR (db, 20.0 * std::log10 (level), 1.0e-12);
        return db;
    };
    for (auto make : {glue, limiter})
    {
        auto byLevel = make();
        auto byMagnitude = make();
        // About 0.1259 for glue and 0.8035 for the limiter. The neighbouring floats in the list
        // test the decision right at this edge.
        const double kneeStart = std::pow (10.0, (byLevel.threshold - byLevel.kneeWidth / 2.0) / 20.0);
        std::vector<float> magnitudes{0.0f,
                                      1.0e-12f,
                                      1.0e-9f,
                                      0.01f,
                                      std::nextafter ((float) kneeStart, 0.0f),
                                      (float) kneeStart,
                                      std::nextafter ((float) kneeStart, 2.0f),
                                      0.5f,
                                      1.0f,
                                      4.0f,
                                      std::numeric_limits<float>::quiet_NaN(),
                                      0.3f,
                                      0.0f};
        for (int i = 0; i < 2000; ++i) // a decaying burst, through the knee and back
            magnitudes.push_back ((float) (1.5 * std::exp (-i / 300.0) * (0.6 + 0.4 * std::sin (i * 0.05))));

        for (const float m : magnitudes)
        {
            const double expected = byLevel.gainStep (levelOf (m));
            // Exact equality also catches a NaN that got into the envelope, since NaN equals
            // nothing, itself included.
            ASSERT_EQ (byMagnitude.gainStepForMagnitude (m), expected) << m;
            ASSERT_EQ (byMagnitude.envelope, byLevel.envelope) << m;
        }
    }
}

TEST (CompressorStep, TheGainFollowsItsEnvelopeToTheLastBitsOfADouble)
{
    // The gain is carried from sample to sample; it must stay what 10^(envelope / 20) times the makeup gives.
    for (auto make : {glue, limiter})
    {
        auto c = make();
        double worst = 0.0;
        for (int i = 0; i < 200000; ++i)
        {
            const double burst = (i / 9000) % 3 == 0 ? 1.2 : 0.05; // attacks, holds and releases
            const double gain = c.gainStepForMagnitude ((float) (burst * (0.7 + 0.3 * std::sin (i * 0.01))));
            const double exact = std::pow (10.0, c.envelope / 20.0) * c.makeupGain;
            worst = std::max (worst, std::abs (gain / exact - 1.0));
        }
        EXPECT_LT (worst, 1.0e-13);
        // The run ends 2000 samples into a quiet stretch, too short for a full release: the
        // limiter's 2425-sample release still leaves about 0.44 of the reduction.
        EXPECT_LT (c.envelope, -0.01); // the test went through real gain changes
    }
}
