#include "Compressor.h"
#include "SmallSteps.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <numbers>

namespace
{
// 10^(x / 20) as exp (x ln 10 / 20) and 20 log10 (x) as log (x) 20 / ln 10: a general power and the decimal
// logarithm cost several times as much, for differences in the last bits of a double.
constexpr double nepersPerDecibel = std::numbers::ln10 / 20.0;
constexpr double decibelsPerNeper = 20.0 / std::numbers::ln10;
} // namespace

void Compressor::setup (double sampleRate, double thresholdDb, double kneeWidthDb, double newRatio,
                        double attackSeconds, double releaseSeconds) noexcept
{
    threshold = thresholdDb;
    kneeWidth = kneeWidthDb;
    ratio = newRatio;

    // The floor keeps a zero time from dividing by zero; it means "follow at once".
    attackCoef = 1.0 - std::exp (-1.0 / (std::max (attackSeconds, 0.00001) * sampleRate));
    releaseCoef = 1.0 - std::exp (-1.0 / (std::max (releaseSeconds, 0.00001) * sampleRate));

    // Give back 60 % of what the curve takes away at full scale.
    makeupGain = std::pow (10.0, -0.6 * gainComputer (0.0) / 20.0);
    envelope = 0.0;

    // A knee of 0 or less starts at the threshold itself.
    quietMagnitude = std::pow (10.0, (threshold - std::max (kneeWidth, 0.0) / 2.0) / 20.0) * (1.0 - 1.0e-9);
    gainEnvelope = 0.0;
    gainForEnvelope = makeupGain;
    stepsSinceExactGain = 0;
}

double Compressor::gainComputer (double levelDb) const noexcept
{
    const double over = levelDb - threshold;
    const double halfWidth = kneeWidth / 2.0;
    const double slope = 1.0 / ratio - 1.0;

    // With a width of 0 (or less) the first two tests cover every level, so the knee never divides by it.
    if (over <= -halfWidth)
        return 0.0;

    if (over >= halfWidth)
        return slope * over;

    const double intoKnee = over + halfWidth;
    return slope * intoKnee * intoKnee / (2.0 * kneeWidth);
}

double Compressor::envelopeToGain() noexcept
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

double Compressor::gainStep (double levelDb) noexcept
{
    const double target = gainComputer (levelDb);
    const double coefficient = envelope > target ? attackCoef : releaseCoef;
    envelope += (target - envelope) * coefficient;
    return envelopeToGain();
}

double Compressor::gainStepForMagnitude (float magnitude) noexcept
{
    const auto level = (double) magnitude > 1.0e-9 ? (double) magnitude : 1.0e-9;
    if (level > quietMagnitude)
        return gainStep (std::log (level) * decibelsPerNeper);

    const double coefficient = envelope > 0.0 ? attackCoef : releaseCoef;
    envelope += (0.0 - envelope) * coefficient;
    return envelopeToGain();
}
