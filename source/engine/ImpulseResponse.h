#pragma once

#include <vector>

/** The reverb's stereo impulse response, two channels of equal length. */
struct ImpulseResponse
{
    std::vector<float> left;
    std::vector<float> right;
};

/** 2.25 seconds of decaying, decorrelated noise, normalised so that quieter rates do not sound louder. */
ImpulseResponse generateImpulseResponse (double sampleRate);
