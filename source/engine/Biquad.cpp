/*
 * Turns a filter's type, frequency, resonance and gain into the five coefficients that the
 * processing code multiplies by. The inputs are first brought into a range the formulas can bear;
 * the low-pass then leaves through the inline helper, while the other types share one division by
 * a0 at the end.
 */
#include "Biquad.h"

#include <algorithm>
#include <cmath>
#include <numbers>

void designBiquad (Biquad& filter, int type, double frequency, double q, double gainDb, double sampleRate) noexcept
{
    // Just below Nyquist keeps the cosine away from -1, where the low-pass degenerates.
    const double nyquistLimit = 0.499 * sampleRate;
    // At 48 kHz, 30000 Hz becomes 23952 Hz.
    const double f = frequency > nyquistLimit ? nyquistLimit : (frequency < 1.0 ? 1.0 : frequency);

    const double w0 = 2.0 * std::numbers::pi * f / sampleRate;
    const double cw = std::cos (w0);
    const double sw = std::sin (w0);
    // Divided by 40, not 20, so A is the square root of the linear gain: 6 dB gives about 1.41,
    // and the peak or shelf reaches A squared, about 2.
    const double A = std::pow (10.0, gainDb / 40.0);

    // Low- and high-pass take a resonance in dB; the floor keeps alpha finite.
    const bool resonanceInDb = type == BiquadType::lowPass || type == BiquadType::highPass;
    const double Q = std::max (resonanceInDb ? std::pow (10.0, q / 20.0) : q, 0.001);
    if (type == BiquadType::lowPass)
    {
        setLowPassCoefficients (filter, cw, sw, Q);
        return;
    }

    const double alpha = sw / (2.0 * Q);
    double b0, b1, b2, a0, a1, a2;

    switch (type)
    {

        case BiquadType::highPass:
            // The three b values sum to zero, so a constant offset is removed whatever the
            // resonance.
            b0 = (1.0 + cw) / 2.0;
            b1 = -(1.0 + cw);
            b2 = (1.0 + cw) / 2.0;
            a0 = 1.0 + alpha;
            a1 = -2.0 * cw;
            a2 = 1.0 - alpha;
            break;

        case BiquadType::peaking:
            // At 0 dB A is 1 and both halves match, leaving the signal unchanged.
            b0 = 1.0 + alpha * A;
            b1 = -2.0 * cw;
            b2 = 1.0 - alpha * A;
            a0 = 1.0 + alpha / A;
            a1 = -2.0 * cw;
            a2 = 1.0 - alpha / A;
            break;

        default: // low shelf with a slope of 1, which makes it independent of q
        {
            const double k = std::sqrt (2.0 * A) * sw;
            b0 = A * ((A + 1.0) - (A - 1.0) * cw + k);
            b1 = 2.0 * A * ((A - 1.0) - (A + 1.0) * cw);
            b2 = A * ((A + 1.0) - (A - 1.0) * cw - k);
            a0 = (A + 1.0) + (A - 1.0) * cw + k;
            a1 = -2.0 * ((A - 1.0) + (A + 1.0) * cw);
            a2 = (A + 1.0) + (A - 1.0) * cw - k;
            break;
        }
    }

    filter.b0 = b0 / a0;
    filter.b1 = b1 / a0;
    filter.b2 = b2 / a0;
    filter.a1 = a1 / a0;
    filter.a2 = a2 / a0;
}
