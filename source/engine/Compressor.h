#pragma once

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
};
