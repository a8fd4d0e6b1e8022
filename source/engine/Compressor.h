#pragma once

#include "SmallSteps.h"

#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>
#include <numbers>

/** A feed-forward compressor with a quadratic soft knee; the level detector is supplied by the caller. */
struct Compressor
{
    double threshold = -14.0; // dB
    double kneeWidth = 8.0;   // dB, centred on the threshold
    double ratio = 2.6;
    double attackCoef = 0.01;
    double releaseCoef = 0.001;
    double envelope = 0.0; // smoothed gain change in dB
    double makeupGain = 1.0;

    void setup (double sampleRate, double thresholdDb, double kneeWidthDb, double newRatio, double attackSeconds,
                double releaseSeconds) noexcept;

    /** The static gain change in dB for a level in dB. */
    double gainComputer (double levelDb) const noexcept;

    /** Moves the envelope one sample toward the curve's target for the level and returns the linear gain. */
    double gainStep (double levelDb) noexcept;

    /** The same for a magnitude: its level is 20 log10 of it, floored at 1e-9 (-180 dB), so that silence or a NaN
        cannot drive the envelope to -inf or NaN. Below the knee, where the curve is 0 whatever the level, the
        logarithm is not taken. */
    double gainStepForMagnitude (float magnitude) noexcept;

    /** The level that gainStepForMagnitude steps with: 20 log10 of the floored magnitude, or minus infinity below
        the knee, where the curve gives 0 for it as for any level there. It depends on nothing that a step changes,
        so a block's levels can be taken in a pass of their own, apart from the steps. */
    double levelForMagnitude (float magnitude) const noexcept;

private:
    // 10^(x / 20) as exp (x ln 10 / 20) and 20 log10 (x) as log (x) 20 / ln 10: a general power and the decimal
    // logarithm cost several times as much, for differences in the last bits of a double.
    static constexpr double nepersPerDecibel = std::numbers::ln10 / 20.0;
    static constexpr double decibelsPerNeper = 20.0 / std::numbers::ln10;

    double envelopeToGain() noexcept;

    // The curve's constants, from threshold, kneeWidth and ratio, worked out once rather than at every step.
    double halfWidth = kneeWidth / 2.0;
    double slope = 1.0 / ratio - 1.0;
    double twiceWidth = 2.0 * kneeWidth;

    // The curve's quiet side in linear terms, a hair below the knee so rounding cannot put a level on the wrong side.
    double quietMagnitude = 0.0;

    // The gain for the envelope value it was last computed for: the envelope holds still whenever it sits at 0.
    double gainEnvelope = 0.0;
    double gainForEnvelope = 1.0;
    int stepsSinceExactGain = 0;
};

// Inline: the render chain calls these twice a sample.

inline double Compressor::gainComputer (double levelDb) const noexcept
{
    const double over = levelDb - threshold;

    // With a width of 0 (or less) the first two tests cover every level, so the knee never divides by it.
    if (over <= -halfWidth)
        return 0.0;

    if (over >= halfWidth)
        return slope * over;

    const double intoKnee = over + halfWidth;
    return slope * intoKnee * intoKnee / twiceWidth;
}

inline double Compressor::envelopeToGain() noexcept
{
    // Compared bit for bit: the gain already belongs to exactly this envelope.
    if (std::bit_cast<std::uint64_t> (envelope) == std::bit_cast<std::uint64_t> (gainEnvelope))
        return gainForEnvelope;

    // The envelope moves by a small fraction of a decibel a sample: the gain follows by the series of exp over
    // that step, and is computed afresh now and then so that the rounding of the steps cannot add up.
    const double step = (envelope - gainEnvelope) * nepersPerDecibel;
    if (stepsSinceExactGain < SmallSteps::stepsBetweenExactValues && std::abs (step) < SmallSteps::limit)
    {
        gainForEnvelope *= SmallSteps::exp (step);
        ++stepsSinceExactGain;
    }
    else
    {
        gainForEnvelope = std::exp (envelope * nepersPerDecibel) * makeupGain;
        stepsSinceExactGain = 0;
    }
    gainEnvelope = envelope;
    return gainForEnvelope;
}

inline double Compressor::gainStep (double levelDb) noexcept
{
    const double target = gainComputer (levelDb);
    const double coefficient = envelope > target ? attackCoef : releaseCoef;
    envelope += (target - envelope) * coefficient;
    return envelopeToGain();
}

inline double Compressor::levelForMagnitude (float magnitude) const noexcept
{
    const auto level = (double) magnitude > 1.0e-9 ? (double) magnitude : 1.0e-9;
    return level > quietMagnitude ? std::log (level) * decibelsPerNeper : -std::numeric_limits<double>::infinity();
}

inline double Compressor::gainStepForMagnitude (float magnitude) noexcept
{
    return gainStep (levelForMagnitude (magnitude));
}
