#pragma once

#include <cstdint>

/** One playing sample voice: the main voice, or one of the release tails. */
struct Voice
{
    bool active = false;
    bool releasing = false;
    int32_t sampleIndex = 7;
    double position = 0.0;         // read position in sample frames
    double rate = 1.0;             // frames per output sample
    double targetRate = 1.0;       // what rate glides toward
    double age = 0.0;              // seconds since the voice started
    double releaseRemaining = 0.0; // seconds
    double amplitude = 0.00001;
    double level = 0.8;         // what amplitude moves toward while not releasing
    double releaseTime = 0.055; // seconds; also sets the release curve
    double releaseTarget = 0.0; // where the release's exponential aims: just below zero, so it ends in silence
    double releaseCoef = 0.0;   // the release's one-pole coefficient per sample, set when it starts
};

struct StereoFrame
{
    float left = 0.0f;
    float right = 0.0f;
};
