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

    /** The same for a magnitude: its level is 20 log10 of it, floored at 1e-9 (-180 dB), so that silence or a NaN
        cannot drive the envelope to -inf or NaN. Below the knee, where the curve is 0 whatever the level, the
        logarithm is not taken. */
    double gainStepForMagnitude (float magnitude) noexcept;

private:
    double envelopeToGain() noexcept;

    // The curve's quiet side in linear terms, a hair below the knee so rounding cannot put a level on the wrong side.
    double quietMagnitude = 0.0;

    // The gain for the envelope value it was last computed for: the envelope holds still whenever it sits at 0.
    double gainEnvelope = 0.0;
    double gainForEnvelope = 1.0;
    int stepsSinceExactGain = 0;
};
