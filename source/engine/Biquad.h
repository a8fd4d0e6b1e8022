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
    DoublePair processPair (DoublePair input) noexcept
    {
        const auto y = DoublePair::both (b0) * input + DoublePair::load (z1);
        (DoublePair::both (b1) * input - DoublePair::both (a1) * y + DoublePair::load (z2)).store (z1);
        (DoublePair::both (b2) * input - DoublePair::both (a2) * y).store (z2);
        return y.roundedToFloat();
    }

    void clear() noexcept { z1[0] = z1[1] = z2[0] = z2[1] = 0.0; }
};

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
