#pragma once

#include "DoublePair.h"

/** A second-order filter in transposed direct form II: shared coefficients, separate state per channel.
    The default record is the identity. */
struct Biquad
{
    double b0 = 1.0, b1 = 0.0, b2 = 0.0; // already divided by a0
    double a1 = 0.0, a2 = 0.0;
    double z1[2] = {0.0, 0.0};
    double z2[2] = {0.0, 0.0};

    /** One sample of channel 0 (left) or 1 (right); the arithmetic runs in double precision. */
    float process (float input, int channel) noexcept
    {
        const double x = input;
        const double y = b0 * x + z1[channel];
        z1[channel] = b1 * x - a1 * y + z2[channel];
        z2[channel] = b2 * x - a2 * y;
        return (float) y;
    }

    /** One sample of both channels at once, each a single-precision value held as a double; returns both results
        rounded to single precision. Exactly what process gives for each channel. */
    DoublePair processPair (DoublePair input) noexcept;

    void clear() noexcept { z1[0] = z1[1] = z2[0] = z2[1] = 0.0; }
};

/** A filter's coefficients, each held twice for both channels, taken out of its record before a loop so that the
    loop need not read them again after every store it makes. */
struct BiquadPairCoefficients
{
    DoublePair b0, b1, b2, a1, a2;

    static BiquadPairCoefficients of (const Biquad& f) noexcept
    {
        return {DoublePair::both (f.b0), DoublePair::both (f.b1), DoublePair::both (f.b2), DoublePair::both (f.a1),
                DoublePair::both (f.a2)};
    }
};

/** A filter's two state values for both channels, held apart from its record while a loop runs, so that they can
    stay in registers. */
struct BiquadPairState
{
    DoublePair z1, z2;

    static BiquadPairState of (const Biquad& f) noexcept { return {DoublePair::load (f.z1), DoublePair::load (f.z2)}; }

    void storeInto (Biquad& f) const noexcept
    {
        z1.store (f.z1);
        z2.store (f.z2);
    }

    /** One sample of both channels through coefficients b0, b1, b2, a1, a2: the arithmetic of Biquad::process. */
    DoublePair process (double b0, double b1, double b2, double a1, double a2, DoublePair input) noexcept
    {
        const auto y = DoublePair::both (b0) * input + z1;
        z1 = DoublePair::both (b1) * input - DoublePair::both (a1) * y + z2;
        z2 = DoublePair::both (b2) * input - DoublePair::both (a2) * y;
        return y.roundedToFloat();
    }

    DoublePair process (const Biquad& f, DoublePair input) noexcept
    {
        return process (f.b0, f.b1, f.b2, f.a1, f.a2, input);
    }

    DoublePair process (const BiquadPairCoefficients& c, DoublePair input) noexcept
    {
        const auto y = c.b0 * input + z1;
        z1 = c.b1 * input - c.a1 * y + z2;
        z2 = c.b2 * input - c.a2 * y;
        return y.roundedToFloat();
    }
};

inline DoublePair Biquad::processPair (DoublePair input) noexcept
{
    auto state = BiquadPairState::of (*this);
    const auto output = state.process (*this, input);
    state.storeInto (*this);
    return output;
}

namespace BiquadType
{
enum
{
    lowPass = 0,
    highPass = 1,
    lowShelf = 2,
    peaking = 3
};
}

/** The resonant low-pass from its frequency's cosine and sine and its quality factor. Split out so that a filter
    redesigned every sample can reuse the trigonometry while its frequency holds still. */
inline void setLowPassCoefficients (Biquad& filter, double cosW, double sinW, double quality) noexcept
{
    const double alpha = sinW / (2.0 * quality);
    const double a0 = 1.0 + alpha;
    filter.b0 = filter.b2 = (1.0 - cosW) / 2.0 / a0;
    filter.b1 = (1.0 - cosW) / a0;
    filter.a1 = -2.0 * cosW / a0;
    filter.a2 = (1.0 - alpha) / a0;
}

/** Writes the five coefficients for the type (0 low-pass, 1 high-pass, 2 low shelf, 3 peaking, anything else a
    low shelf) and leaves the state alone, so a running filter can be redesigned. For low- and high-pass q is a
    resonance in dB; for the peaking filter it is the plain quality factor; shelves ignore it. */
void designBiquad (Biquad& filter, int type, double frequency, double q, double gainDb, double sampleRate) noexcept;
