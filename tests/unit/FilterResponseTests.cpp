#include "EngineTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <complex>

// The resonant low-pass as a listener meets it: how fast its envelope opens and closes, how much the resonance
// lifts the cutoff frequency, and that it stays a low-pass below half the rate even at 8 kHz.

namespace
{
using I = SynthEngineInspector;

constexpr double pi = juce::MathConstants<double>::pi;

/** The cutoff the engine used for each sample, from the note-on on. */
std::vector<float> cutoffTrack (SynthEngine& engine, int samples, int blockSize)
{
    std::vector<float> track;
    juce::AudioBuffer<float> buffer (2, blockSize);
    for (int done = 0; done < samples; done += blockSize)
    {
        engine.render (buffer, 0, blockSize);
        const auto& block = I::cutoffPerSample (engine);
        track.insert (track.end(), block.begin(), block.begin() + blockSize);
    }
    track.resize ((size_t) samples);
    return track;
}

/** Where the cutoff stands between base and peak, in octaves: 0 at the base, 1 at the peak. */
double opening (float cutoff, double base, double peak) { return std::log2 (cutoff / base) / std::log2 (peak / base); }

/** The magnitude of an RBJ low-pass (the engine's filter 0) at a frequency. */
double lowPassGain (double cutoff, double quality, double hz, double sampleRate)
{
    Biquad f;
    const double w = 2.0 * pi * cutoff / sampleRate;
    setLowPassCoefficients (f, std::cos (w), std::sin (w), quality);
    const auto z = std::polar (1.0, -2.0 * pi * hz / sampleRate);
    return std::abs ((f.b0 + f.b1 * z + f.b2 * z * z) / (1.0 + f.a1 * z + f.a2 * z * z));
}

double rms (const juce::AudioBuffer<float>& buffer, int from, int to)
{
    double sum = 0.0;
    for (int i = from; i < to; ++i)
        sum += (double) buffer.getSample (0, i) * buffer.getSample (0, i);
    return std::sqrt (sum / (to - from));
}
} // namespace

TEST (FilterResponse, EnvelopeOpensIn4msAndClosesOverTheDecay)
{
    for (const double sampleRate : {44100.0, 48000.0})
    {
        for (const float decayMs : {40.0f, 300.0f, 1800.0f})
        {
            SCOPED_TRACE (juce::String (sampleRate) + " Hz, decay " + juce::String (decayMs) + " ms");
            auto engine = makeEngineWithSamples (sampleRate, 256);
            EngineSettings settings;
            settings.cutoff = 200.0f;
            settings.envelope = 0.5f; // 2.2 octaves up, to 919 Hz
            settings.accent = 0.0f;
            settings.decay = decayMs;
            engine->setParameters (settings);
            const double base = 200.0, peak = 200.0 * std::pow (2.0, 2.2);

            engine->noteOn (48, 1.0f);
            const auto track = cutoffTrack (*engine, (int) (sampleRate * (decayMs / 1000.0 + 0.05)), 256);
            const auto at = [&] (double seconds) { return track[(size_t) std::lround (seconds * sampleRate)]; };

            // A straight line in octaves up to the peak at 4 ms, then one down to the base over the decay time.
            EXPECT_FLOAT_EQ (track[0], 200.0f);
            EXPECT_NEAR (opening (at (0.001), base, peak), 0.25, 0.01);
            EXPECT_NEAR (opening (at (0.002), base, peak), 0.5, 0.01);
            EXPECT_NEAR (at (0.004), peak, 0.01 * peak);
            const double decay = decayMs / 1000.0;
            for (const double share : {0.25, 0.5, 0.75})
                EXPECT_NEAR (opening (at (0.004 + share * decay), base, peak), 1.0 - share, 0.01) << share;
            EXPECT_NEAR (at (0.004 + decay), base, 0.01 * base);
            EXPECT_EQ (at (0.004 + decay + 0.01), 200.0f) << "and stays at the base";
        }
    }
}

TEST (FilterResponse, ResonanceLiftsTheCutoffByItsCurve)
{
    // A quiet sine at the cutoff, against the same sine under a wide-open filter: the ratio is the filter's
    // gain at its cutoff, which for this low-pass is its quality factor Q = 10^(dB / 20), with the resonance
    // curve dB = resonance^1.7 * 11 + 0.72.
    constexpr double rate = 44100.0, hz = 1000.0;
    struct Case
    {
        float resonance;
        double db;
    };
    for (const auto c : {Case{0.0f, 0.72}, Case{0.5f, 4.1060}, Case{0.81f, 8.4081}, Case{1.0f, 11.72}})
    {
        SCOPED_TRACE (c.resonance);
        double level[2] = {};
        for (int open = 0; open < 2; ++open)
        {
            SynthEngine engine;
            for (auto& slot : I::samples (engine))
            {
                fillSlot (slot, 2, 44100, 0.0f);
                for (int ch = 0; ch < 2; ++ch)
                    for (int i = 0; i < 44100; ++i)
                        slot.buffer.setSample (ch, i, (float) (0.02 * std::sin (2.0 * pi * hz * i / rate)));
            }
            EngineSettings settings;
            settings.cutoff = open == 1 ? 16000.0f : (float) hz;
            settings.resonance = c.resonance;
            settings.envelope = settings.accent = 0.0f; // the cutoff holds still
            settings.distortion = settings.delay = settings.reverb = false;
            engine.setParameters (settings);
            engine.prepare (rate, 4410);

            engine.noteOn (48, 0.8f); // rate 1: the sine as recorded
            juce::AudioBuffer<float> buffer (2, 4410 * 4);
            engine.render (buffer, 0, buffer.getNumSamples());
            level[open] = rms (buffer, 4410, 4410 * 4); // after the onset and the smoothers
        }

        const double quality = std::pow (10.0, c.db / 20.0);
        const double expected = quality / lowPassGain (16000.0, quality, hz, rate);
        EXPECT_NEAR (level[0] / level[1], expected, 0.005 * expected);
    }
}

TEST (FilterResponse, StaysBelowHalfTheRateAt8kHzWideOpen)
{
    // At 8 kHz a 16 kHz cutoff opened by the full envelope and accent aims at 18 kHz, far above half the rate.
    auto engine = makeEngineWithSamples (8000.0, 64);
    EngineSettings settings;
    settings.cutoff = 16000.0f;
    settings.envelope = settings.accent = settings.resonance = 1.0f;
    engine->setParameters (settings);
    engine->noteOn (60, 1.0f);

    juce::AudioBuffer<float> buffer (2, 64);
    double highest = 0.0;
    float loudest = 0.0f;
    for (int block = 0; block < 8000 / 64; ++block)
    {
        engine->render (buffer, 0, 64);
        loudest = std::max (loudest, buffer.getMagnitude (0, 64));
        for (int i = 0; i < 64; ++i)
            ASSERT_TRUE (std::isfinite (buffer.getSample (0, i)) && std::isfinite (buffer.getSample (1, i)));

        // The frequency filter 0 was last designed for, from its coefficients: a1 / b1 = -2 cos w / (1 - cos w).
        const auto& f = I::filters (*engine)[0];
        const double cosW = f.a1 / (f.a1 - 2.0 * f.b1);
        highest = std::max (highest, std::acos (cosW) / (2.0 * pi) * 8000.0);
        EXPECT_LT (std::abs (f.a2), 1.0) << "stable";
    }
    EXPECT_NEAR (highest, 0.499 * 8000.0, 0.01) << "held just below 4 kHz";
    EXPECT_GT (loudest, 0.05f) << "and it still sounds";
}
