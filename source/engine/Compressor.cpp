#include "Compressor.h"

#include <algorithm>
#include <cmath>

void Compressor::setup (double sampleRate, double thresholdDb, double kneeWidthDb, double newRatio,
                        double attackSeconds, double releaseSeconds) noexcept
{
    threshold = thresholdDb;
    kneeWidth = kneeWidthDb;
    ratio = newRatio;
    halfWidth = kneeWidth / 2.0;
    slope = 1.0 / ratio - 1.0;
    twiceWidth = 2.0 * kneeWidth;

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
