/*
 * Checks designBiquad and the Biquad it fills in two ways: by the coefficients, from which the
 * helpers work out the frequency response or the Q, and by running samples through the filter.
 * Design tests compare within a tolerance or a few rounding steps, while the tests of state and of
 * paired channels demand exact equality. Each test builds its own filters, because processing
 * changes their state.
 */
#include "engine/Biquad.h"

#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <numbers>

namespace
{
constexpr double rate = 44100.0;

/** |H(e^jw)| in dB, from the filter's coefficients. */
double magnitudeDb (const Biquad& f, double frequency, double sampleRate)
{
    // This is z to the power of -1, a delay of one sample, hence the minus sign; b1 and a1
    // therefore multiply z, and b2 and a2 its square.
    const auto z = std::polar (1.0, -2.0 * std::numbers::pi * frequency / sampleRate);
    const auto h = (f.b0 + f.b1 * z + f.b2 * z * z) / (1.0 + f.a1 * z + f.a2 * z * z);
    return 20.0 * std::log10 (std::abs (h));
}

Biquad designed (int type, double frequency, double q, double gainDb, double sampleRate = rate)
{
    Biquad f;
    designBiquad (f, type, frequency, q, gainDb, sampleRate);
    return f;
}

// Compares the coefficients only, not the state, and allows a few units in the last place.
void expectSameCoefficients (const Biquad& a, const Biquad& b)
{
    EXPECT_DOUBLE_EQ (a.b0, b.b0);
    EXPECT_DOUBLE_EQ (a.b1, b.b1);
    EXPECT_DOUBLE_EQ (a.b2, b.b2);
    EXPECT_DOUBLE_EQ (a.a1, b.a1);
    EXPECT_DOUBLE_EQ (a.a2, b.a2);
}

/** The Q that a low-pass, high-pass or (at 0 dB) peaking design used: a2 = (1 - alpha) / (1 + alpha). */
double designedQ (const Biquad& f, double frequency, double sampleRate = rate)
{
    // Solves the formula above for alpha, then uses alpha = sin(w) / (2Q). At 1000 Hz and 44100
    // Hz, an a2 of about 0.8674 gives alpha 0.0710 and, with sin(w) 0.1420, a Q of 1. A peaking
    // filter with gain scales alpha in a2, so this holds for it only at 0 dB.
    const double alpha = (1.0 - f.a2) / (1.0 + f.a2);
    return std::sin (2.0 * std::numbers::pi * frequency / sampleRate) / (2.0 * alpha);
}
} // namespace

TEST (Biquad, DefaultIsIdentity)
{
    Biquad f;
    // Changing values end in a zero, so anything left over from an earlier sample would show.
    for (float x : {0.5f, -1.0f, 0.25f, 0.0f})
        EXPECT_EQ (f.process (x, 0), x);
}

TEST (Biquad, ChannelsKeepSeparateState)
{
    auto f = designed (BiquadType::lowPass, 1000.0, 6.0, 0.0);
    auto reference = f;

    // The reference never gets this impulse, so the right channels agree only if nothing crosses
    // over from the left.
    f.process (1.0f, 0); // an impulse on the left only
    for (int i = 0; i < 16; ++i)
        EXPECT_EQ (f.process (i == 0 ? 1.0f : 0.0f, 1), reference.process (i == 0 ? 1.0f : 0.0f, 1)) << i;
}

TEST (BiquadDesign, FrequencyIsClampedToItsRange)
{
    struct Case
    {
        double requested, designedAt;
    };
    // The upper limit lies just below half the sample rate, 22050 Hz. The last case asks for the
    // limit itself, which must pass unchanged.
    for (const auto& c : {Case{30000.0, 22005.9}, Case{0.0, 1.0}, Case{-50.0, 1.0}, Case{22005.9, 22005.9}})
        for (int type : {BiquadType::lowPass, BiquadType::highPass, BiquadType::lowShelf, BiquadType::peaking})
        {
            SCOPED_TRACE (::testing::Message() << "type " << type << ", " << c.requested << " Hz");
            expectSameCoefficients (designed (type, c.requested, 2.0, 4.0), designed (type, c.designedAt, 2.0, 4.0));
        }
}

TEST (BiquadDesign, ZeroGainShelfAndPeakAreIdentities)
{
    for (int type : {BiquadType::lowShelf, BiquadType::peaking})
    {
        const auto f = designed (type, 700.0, 0.9, 0.0);
        // With b0 at 1 and the other coefficients equal in pairs, numerator and denominator
        // cancel, so the response is 1 at every frequency.
        EXPECT_NEAR (f.b0, 1.0, 1e-12) << type;
        EXPECT_NEAR (f.b1, f.a1, 1e-12) << type;
        EXPECT_NEAR (f.b2, f.a2, 1e-12) << type;
    }
}

TEST (BiquadDesign, QualityFromTheQArgument)
{
    struct Case
    {
        int type;
        double q, expectedQ, tolerance;
    };
    // For low- and high-pass, q is in decibels: 20 gives 10^(20/20) = 10, and -3.0103 gives
    // 0.70711. For peaking it is the Q itself, so 2.5 stays 2.5. Both have a floor of 0.001: -100
    // dB would give 0.00001, and a peaking q of 0 or -4 is raised to it too.
    const Case cases[] = {
        {BiquadType::lowPass, 0.0, 1.0, 1e-9},          {BiquadType::lowPass, -3.0103, 0.70711, 1e-5},
        {BiquadType::lowPass, -100.0, 0.001, 1e-9},     {BiquadType::lowPass, 20.0, 10.0, 1e-8},
        {BiquadType::highPass, -3.0103, 0.70711, 1e-5}, {BiquadType::peaking, 0.0, 0.001, 1e-9},
        {BiquadType::peaking, 2.5, 2.5, 1e-9},          {BiquadType::peaking, -4.0, 0.001, 1e-9},
    };
    for (const auto& c : cases)
        EXPECT_NEAR (designedQ (designed (c.type, 1000.0, c.q, 0.0), 1000.0), c.expectedQ, c.tolerance)
            << "type " << c.type << ", q " << c.q;
}

TEST (BiquadDesign, ResponseAtTheDesignFrequency)
{
    // Independent of the coefficient formulas: a low- or high-pass peaks at Q at its frequency, a peaking filter
    // reaches its gain there, a shelf of slope 1 half its gain there and its full gain toward 0 Hz.
    struct Case
    {
        int type;
        double frequency, q, gainDb, probe, expectedDb, tolerance;
    };
    // Values at the design frequency are exact, so their tolerance is tight. Probes far away only
    // approach the limit and get 1e-3. The 3.2 dB shelf gives 1.6 at 135 Hz, nearly 3.2 at 2 Hz
    // and nearly nothing at 20000 Hz.
    const Case cases[] = {
        {BiquadType::lowPass, 1000.0, 0.0, 0.0, 1000.0, 0.0, 1e-9},
        {BiquadType::lowPass, 1000.0, 6.0, 0.0, 1000.0, 6.0, 1e-9},
        {BiquadType::lowPass, 1000.0, 6.0, 0.0, 10.0, 0.0, 1e-3},
        {BiquadType::highPass, 300.0, 3.0, 0.0, 300.0, 3.0, 1e-9},
        {BiquadType::highPass, 300.0, 3.0, 0.0, 22000.0, 0.0, 1e-3},
        {BiquadType::peaking, 480.0, 0.72, 1.8, 480.0, 1.8, 1e-9},
        {BiquadType::peaking, 2000.0, 4.0, -9.0, 2000.0, -9.0, 1e-9},
        {BiquadType::lowShelf, 135.0, 0.7, 3.2, 135.0, 1.6, 1e-9},
        {BiquadType::lowShelf, 135.0, 0.7, 3.2, 2.0, 3.2, 1e-3},
        {BiquadType::lowShelf, 135.0, 0.7, 3.2, 20000.0, 0.0, 1e-3},
    };
    for (const auto& c : cases)
        EXPECT_NEAR (magnitudeDb (designed (c.type, c.frequency, c.q, c.gainDb), c.probe, rate), c.expectedDb,
                     c.tolerance)
            << "type " << c.type << " at " << c.probe << " Hz";
}

TEST (BiquadDesign, UnknownTypesAreLowShelves)
{
    const auto shelf = designed (BiquadType::lowShelf, 200.0, 0.7, 6.0);
    for (int type : {5, -1, 4, 1000})
    {
        SCOPED_TRACE (type);
        expectSameCoefficients (designed (type, 200.0, 3.0, 6.0), shelf); // the shelf ignores q
    }
}

TEST (BiquadDesign, RedesignLeavesStateAlone)
{
    Biquad f;
    // Four different nonzero values, so that a reset, a swap of channels or a mix-up of z1 and z2
    // would be noticed.
    f.z1[0] = 0.1;
    f.z1[1] = -0.2;
    f.z2[0] = 0.3;
    f.z2[1] = -0.4;

    for (int type : {BiquadType::lowPass, BiquadType::highPass, BiquadType::lowShelf, BiquadType::peaking})
    {
        designBiquad (f, type, 1234.0, 0.5, 2.0, rate);
        EXPECT_EQ (f.z1[0], 0.1);
        EXPECT_EQ (f.z1[1], -0.2);
        EXPECT_EQ (f.z2[0], 0.3);
        EXPECT_EQ (f.z2[1], -0.4);
    }
}

TEST (Biquad, ClearKeepsCoefficients)
{
    auto f = designed (BiquadType::peaking, 800.0, 1.0, 5.0);
    // Taken before any processing, so the last check covers process as well as clear.
    const auto coefficients = f;
    f.process (1.0f, 0);
    f.process (-1.0f, 1);
    f.clear();

    EXPECT_EQ (f.z1[0], 0.0);
    EXPECT_EQ (f.z1[1], 0.0);
    EXPECT_EQ (f.z2[0], 0.0);
    EXPECT_EQ (f.z2[1], 0.0);
    expectSameCoefficients (f, coefficients);
}

TEST (Biquad, APairGivesExactlyWhatEachChannelGivesAlone)
{
    // The render chain runs left and right together; that must not change a single bit of either.
    for (const auto& design :
         {designed (BiquadType::lowPass, 9000.0, 11.0, 0.0), designed (BiquadType::lowShelf, 135.0, 0.7, 3.2),
          designed (BiquadType::highPass, 260.0, 0.66, 0.0, 8000.0)})
    {
        // Both copies start from the same state; single then serves both channels in turn, as
        // separate calls.
        auto pair = design;
        auto single = design;
        for (int i = 0; i < 2000; ++i)
        {
            // The two signals differ, so swapped channels would fail: the left is a sine at full
            // level on every seventh sample and 0.3 otherwise, the right is 0.75 on every fifth
            // sample and -0.25 otherwise. Over 2000 samples the feedback carries a rounding
            // difference onward.
            const auto left = (float) std::sin (i * 0.37) * (i % 7 == 0 ? 1.0f : 0.3f);
            const auto right = (float) (i % 5 == 0) - 0.25f;
            const auto both = pair.processPair (DoublePair::of (left, right));
            ASSERT_EQ (both.left(), (double) single.process (left, 0)) << i;
            ASSERT_EQ (both.right(), (double) single.process (right, 1)) << i;
        }
        EXPECT_EQ (pair.z1[0], single.z1[0]);
        EXPECT_EQ (pair.z2[1], single.z2[1]);
    }
}
