#include "ImpulseResponse.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

ImpulseResponse generateImpulseResponse (double sampleRate)
{
    const auto length = (uint64_t) (sampleRate * 2.25);

    ImpulseResponse response;
    response.left.resize ((size_t) length);
    response.right.resize ((size_t) length);

    // A fixed seed makes the reverb sound the same on every machine and every run. One generator runs through
    // the left channel and continues into the right, which keeps the two decorrelated.
    uint32_t state = 1103515245u;
    double sumOfSquares = 0.0;
    const auto n = (double) length;

    for (int channel = 0; channel < 2; ++channel)
    {
        auto& samples = channel == 0 ? response.left : response.right;
        const double channelGain = 0.78 + 0.04 * channel;

        for (uint64_t j = 0; j < length; ++j)
        {
            const double envelope = std::pow (1.0 - (double) j / n, 2.6);
            state = state * 1664525u + 1013904223u; // wraps modulo 2^32
            const double noise = 2.0 * (double) state / 4294967296.0 - 1.0;
            const auto sample = (float) (envelope * noise * channelGain);
            samples[(size_t) j] = sample;
            sumOfSquares += (double) sample * (double) sample;
        }
    }

    // Normalise to a fixed RMS, and scale it down at higher rates so the denser response is not louder.
    const double rms = length > 0 ? std::sqrt (sumOfSquares / (2.0 * n)) : 0.0;
    const double scale = 0.00125 / std::max (rms, 0.000125) * 44100.0 / sampleRate;

    for (auto* samples : {&response.left, &response.right})
        for (auto& sample : *samples)
            sample = (float) ((double) sample * scale);

    return response;
}
