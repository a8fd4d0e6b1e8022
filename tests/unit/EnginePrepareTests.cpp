/*
 * Checks the state SynthEngine holds after prepare and reset, and the latency it reports. Private
 * members are read, and sometimes overwritten, through the inspector aliased as I. Two helpers
 * give a biquad's gain independently, one from its coefficients and one by running a sine through
 * it, so that design and processing can be checked against each other. Several tests first put
 * wrong values into the engine, because a value that was right already could not show that prepare
 * or reset had written it.
 */
#include "EngineTestSupport.h"
#include "engine/Biquad.h"

#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <limits>
#include <numbers>

using I = SynthEngineInspector;

namespace
{
// Evaluates the transfer function on the unit circle, so it depends on the coefficients alone and
// not on z1 and z2. The leading denominator coefficient is taken as 1, which means the filter must
// hold normalised coefficients.
double magnitudeDb (const Biquad& f, double frequency, double sampleRate)
{
    // This is z to the power of minus one, hence the negative angle; b1 and a1 multiply it once,
    // b2 and a2 twice.
    const auto z = std::polar (1.0, -2.0 * std::numbers::pi * frequency / sampleRate);
    const auto h = (f.b0 + f.b1 * z + f.b2 * z * z) / (1.0 + f.a1 * z + f.a2 * z * z);
    return 20.0 * std::log10 (std::abs (h));
}

/** Runs a unit sine of a whole number of Hz through a fresh copy of the filter on the given channel, lets it
    settle for half a second, and measures the gain over the next second (whole cycles) by projection. */
double measuredGainDb (Biquad filter, int frequency, double sampleRate, int channel)
{
    // The filter came in by value, so clearing and running it leaves the engine's own state alone.
    filter.clear();
    const int settle = (int) sampleRate / 2;
    const int measure = (int) sampleRate;
    double sinSum = 0.0, cosSum = 0.0;

    for (int i = 0; i < settle + measure; ++i)
    {
        // The phase is worked out from i each time rather than accumulated, so rounding errors do
        // not add up over the run.
        const double phase = 2.0 * std::numbers::pi * frequency * i / sampleRate;
        const float y = filter.process ((float) std::sin (phase), channel);
        if (i >= settle)
        {
            sinSum += y * std::sin (phase);
            cosSum += y * std::cos (phase);
        }
    }
    // For an output A sin (phase + p), whole cycles make sinSum = A cos p * N / 2 and cosSum = A
    // sin p * N / 2. Their hypotenuse is A * N / 2, so 2 / N gives A whatever the phase shift.
    // Part cycles would leave a remainder in both sums.
    const double amplitude = 2.0 / measure * std::hypot (sinSum, cosSum);
    return 20.0 * std::log10 (amplitude);
}

// Builds the oversampler separately: two channels, an exponent of 2 (four times the rate),
// polyphase IIR half-bands, maximum quality and whole-sample latency. These arguments have to
// match the engine's own oversampler, or the latency test compares different filters.
int referenceLatency()
{
    juce::dsp::Oversampling<float> reference (2, 2, juce::dsp::Oversampling<float>::filterHalfBandPolyphaseIIR, true,
                                              true);
    reference.initProcessing (512);
    return (int) std::ceil (reference.getLatencyInSamples());
}
} // namespace

// One engine goes through all the cases, so the buffers have to shrink as well as grow when
// prepare is called again.
TEST (EnginePrepare, RateBlockSizeAndBufferSizes)
{
    struct Case
    {
        double sampleRate;
        int blockSize;
        double expectedRate;
        int expectedBlock;
        size_t delayLength;
    };
    // The delay length is twice the accepted rate plus 2: 22050.5 Hz gives 44101 + 2 = 44103.
    // Rates of zero, below zero, NaN and infinity all become 8000 Hz, and block sizes of zero or
    // less become 1, so no buffer ends up empty.
    const Case cases[] = {
        {0.0, 0, 8000.0, 1, 16002},
        {44100.0, 512, 44100.0, 512, 88202},
        {48000.0, 256, 48000.0, 256, 96002},
        {-44100.0, -64, 8000.0, 1, 16002},
        {std::numeric_limits<double>::quiet_NaN(), 128, 8000.0, 128, 16002},
        {std::numeric_limits<double>::infinity(), 128, 8000.0, 128, 16002},
        {22050.5, 100, 22050.5, 100, 44103},
    };

    SynthEngine engine;
    for (const auto& c : cases)
    {
        SCOPED_TRACE (::testing::Message() << c.sampleRate << " Hz, block " << c.blockSize);
        engine.prepare (c.sampleRate, c.blockSize);

        EXPECT_EQ (I::sampleRate (engine), c.expectedRate);
        EXPECT_EQ (I::maxBlockSize (engine), c.expectedBlock);
        EXPECT_EQ (I::delayLineL (engine).size(), c.delayLength);
        EXPECT_EQ (I::delayLineR (engine).size(), c.delayLength);
        EXPECT_EQ (I::cutoffPerSample (engine).size(), (size_t) c.expectedBlock);
        for (auto* buffer : {&I::voiceBuffer (engine), &I::reverbBuffer (engine), &I::mixBuffer (engine)})
        {
            EXPECT_EQ (buffer->getNumChannels(), 2);
            EXPECT_EQ (buffer->getNumSamples(), c.expectedBlock);
        }
    }
}

// The response lasts 2.25 seconds: 2.25 * 44100 = 99225 and 2.25 * 48000 = 108000 samples. The
// size is read straight after prepare without waiting, so the new response must be in place when
// prepare returns.
TEST (EnginePrepare, LoadsTheImpulseResponseForTheRate)
{
    SynthEngine engine;
    engine.prepare (44100.0, 512);
    EXPECT_EQ (I::reverb (engine).getCurrentIRSize(), 99225);
    engine.prepare (48000.0, 512);
    EXPECT_EQ (I::reverb (engine).getCurrentIRSize(), 108000);
}

TEST (EnginePrepare, SetsUpBothCompressors)
{
    SynthEngine engine;
    engine.prepare (44100.0, 512);

    const auto& glue = I::glueCompressor (engine);
    EXPECT_EQ (glue.threshold, -14.0);
    EXPECT_EQ (glue.kneeWidth, 8.0);
    EXPECT_EQ (glue.ratio, 2.6);
    EXPECT_NEAR (glue.attackCoef, 0.0056529, 1e-7);
    EXPECT_NEAR (glue.releaseCoef, 1.0 - std::exp (-1.0 / (0.105 * 44100.0)), 1e-12);
    // The make-up matches 0.6 of the reduction at 0 dB: 14 * (1 - 1 / 2.6) = 8.615 dB, of which
    // 0.6 is 5.169 dB, a factor of 1.8133.
    EXPECT_NEAR (glue.makeupGain, 1.8133, 1e-4);

    // The limiter follows the same rule: 1.2 * (1 - 1 / 20) = 1.14 dB, of which 0.6 is 0.684 dB, a
    // factor of 1.0819. Its attack is 1 ms, hence the 44.1 samples.
    const auto& limiter = I::limiter (engine);
    EXPECT_EQ (limiter.threshold, -1.2);
    EXPECT_EQ (limiter.kneeWidth, 1.4);
    EXPECT_EQ (limiter.ratio, 20.0);
    EXPECT_NEAR (limiter.attackCoef, 1.0 - std::exp (-1.0 / 44.1), 1e-12);
    EXPECT_NEAR (limiter.releaseCoef, 1.0 - std::exp (-1.0 / (0.055 * 44100.0)), 1e-12);
    EXPECT_NEAR (limiter.makeupGain, 1.0819, 1e-4);
}

TEST (EnginePrepare, ReappliesTheSettingsAndSettlesTheSmoothers)
{
    SynthEngine engine;
    EngineSettings s;
    s.drive = 12.0f;
    s.output = -6.0f;
    s.resonance = 0.5f;
    s.delay = false;
    engine.setParameters (s);

    // None of the targets is 9, so a smoother that prepare left alone, or merely started moving,
    // would fail below.
    I::driveGain (engine) = 9.0;
    I::outputGain (engine) = 9.0;
    I::delaySend (engine) = 9.0;
    I::reverbSend (engine) = 9.0;
    I::resonanceDb (engine) = 9.0;
    engine.prepare (48000.0, 512);

    // The glide was left at its default of 85 ms, giving a time constant of 85 / 4600 s, about
    // 18.5 ms or 887 samples at 48 kHz.
    EXPECT_NEAR (I::glideCoef (engine), 1.0 - std::exp (-1.0 / (85.0 / 4600.0 * 48000.0)), 1e-12);
    EXPECT_NEAR (I::smoothCoef18ms (engine), 1.0 - std::exp (-1.0 / (48000.0 * 0.018)), 1e-15);
    EXPECT_NEAR (I::smoothCoef22ms (engine), 1.0 - std::exp (-1.0 / (48000.0 * 0.022)), 1e-15);
    EXPECT_EQ (I::shaperTableDrive (engine), 12.0f);
    EXPECT_TRUE (I::shaperTableDistortion (engine));

    // The drive gain is 1 + drive / 10, here 1 + 12 / 10.
    EXPECT_NEAR (I::driveGain (engine), 2.2, 1e-6);
    EXPECT_NEAR (I::outputGain (engine), std::pow (10.0, -6.0 / 20.0), 1e-9);
    EXPECT_EQ (I::delaySend (engine), 0.0);
    EXPECT_EQ (I::reverbSend (engine), 0.34);
    EXPECT_NEAR (I::resonanceDb (engine), std::pow (0.5, 1.7) * 11.0 + 0.72, 1e-9);

    EXPECT_EQ (I::settings (engine), s); // already in range, so unchanged
}

TEST (EnginePrepare, SmootherTargetsFollowTheSwitches)
{
    SynthEngine engine;
    EngineSettings s;
    s.distortion = false;
    s.reverb = false;
    s.output = 6.0f;
    s.resonance = 0.0f;
    engine.setParameters (s);
    engine.prepare (44100.0, 512);

    EXPECT_EQ (I::driveGain (engine), 1.0);
    EXPECT_EQ (I::delaySend (engine), 0.3);
    EXPECT_EQ (I::reverbSend (engine), 0.0);
    EXPECT_NEAR (I::outputGain (engine), std::pow (10.0, 0.3), 1e-9);
    EXPECT_NEAR (I::resonanceDb (engine), 0.72, 1e-12);
}

TEST (EnginePrepare, FixedFiltersMatchTheirCoefficientsWhenRun)
{
    SynthEngine engine;
    engine.prepare (44100.0, 512);
    auto& filters = I::filters (engine);

    // Starts at 1 because filter 0 is the resonant low-pass, whose coefficients change with the
    // cutoff. Both channels are run since each has its own z1 and z2.
    for (size_t index = 1; index <= 7; ++index)
        for (int frequency : {50, 135, 480, 1000, 2450, 4200, 7200, 10800, 16000})
            for (int channel : {0, 1})
                EXPECT_NEAR (measuredGainDb (filters[index], frequency, 44100.0, channel),
                             magnitudeDb (filters[index], frequency, 44100.0), 0.1)
                    << "filter " << index << " at " << frequency << " Hz, channel " << channel;
}

TEST (EnginePrepare, FixedFiltersHaveTheirVoicing)
{
    // Each filter's gain at its own frequency: half the shelf's gain, the peaks' gains, and for the low- and
    // high-passes their resonance in dB.
    struct Case
    {
        size_t index;
        double frequency, gainDb;
    };
    const Case cases[] = {{1, 135.0, 1.6},   {2, 480.0, 1.8},  {3, 2450.0, 0.5}, {4, 10800.0, 0.64},
                          {5, 4200.0, 0.62}, {6, 260.0, 0.66}, {7, 7200.0, 0.62}};

    SynthEngine engine;
    // The loop ends with the engine prepared at 48 kHz, and the checks after it rely on that rate.
    for (double rate : {44100.0, 48000.0})
    {
        engine.prepare (rate, 512);
        for (const auto& c : cases)
            EXPECT_NEAR (magnitudeDb (I::filters (engine)[c.index], c.frequency, rate), c.gainDb, 1e-9)
                << "filter " << c.index << " at " << rate << " Hz";
    }

    // The peaks' width: for a peaking filter a2 = (1 - alpha / A) / (1 + alpha / A), with alpha = sin w0 / 2Q.
    struct Peak
    {
        size_t index;
        double frequency, gainDb, q;
    };
    // A peak's gain at its centre is the same for any Q, so the loop above would miss a wrong
    // width.
    for (const auto& p : {Peak{2, 480.0, 1.8, 0.72}, Peak{3, 2450.0, 0.5, 0.86}})
    {
        const auto& f = I::filters (engine)[p.index];
        // Solves the a2 formula for alpha / A; multiplying by A then gives alpha, and sin w0 / (2
        // alpha) gives Q.
        const double alphaOverA = (1.0 - f.a2) / (1.0 + f.a2);
        const double A = std::pow (10.0, p.gainDb / 40.0);
        const double q = std::sin (2.0 * std::numbers::pi * p.frequency / 48000.0) / (2.0 * A * alphaOverA);
        EXPECT_NEAR (q, p.q, 1e-9) << "filter " << p.index;
    }

    EXPECT_NEAR (magnitudeDb (I::filters (engine)[1], 5.0, 48000.0), 3.2, 1e-3); // shelf's full lift
    EXPECT_LT (magnitudeDb (I::filters (engine)[6], 30.0, 48000.0), -30.0);      // send high-pass
    EXPECT_LT (magnitudeDb (I::filters (engine)[5], 20000.0, 48000.0), -30.0);   // feedback low-pass
}

// Plays legato notes, then marks the remaining state by hand, so that each value expected after
// reset differs from the one before it.
TEST (EngineReset, ReturnsEverythingToSilence)
{
    auto engine = makeEngineWithSamples();
    auto& e = *engine;
    EngineSettings s;
    s.cutoff = 900.0f;
    e.setParameters (s);
    e.noteOn (40, 0.9f);
    e.noteOn (52, 0.6f);
    e.noteOff (52);
    e.noteOn (60, 1.0f);
    e.setPitchBend (0.5f);

    // Copies taken before the reset, to show that it clears the filters' memory but keeps their
    // design and the shaper table.
    const auto coefficients = I::filters (e)[3];
    const auto table = I::shaperTable (e);
    I::tailVoices (e)[2].active = true;
    I::tailWriteIndex (e) = 5;
    I::filterEnvTime (e) = 0.2;
    I::driveGain (e) = 0.0;
    I::outputGain (e) = 0.0;
    I::delaySend (e) = 0.0;
    I::reverbSend (e) = 0.0;
    I::resonanceDb (e) = 0.0;
    for (auto& f : I::filters (e))
        f.z1[0] = f.z1[1] = f.z2[0] = f.z2[1] = 0.25;
    I::glueCompressor (e).envelope = -3.0;
    I::limiter (e).envelope = -1.0;
    I::delayLineL (e)[10] = 0.5f;
    I::delayLineR (e)[20] = -0.5f;
    I::delayWriteIndex (e) = 123;
    I::peakLevel (e) = 0.8f;
    I::scopeBuffer (e)[7] = 0.3f;
    I::scopeBuffer (e)[1023] = -0.6f;
    I::scopeWritePosition (e) = 4097;

    e.reset();

    EXPECT_FALSE (I::mainVoice (e).active);
    EXPECT_EQ (I::mainVoice (e).position, 0.0);
    for (const auto& v : I::tailVoices (e))
        EXPECT_FALSE (v.active);
    EXPECT_EQ (I::tailWriteIndex (e), 0u);
    EXPECT_EQ (I::currentNote (e), -1);
    EXPECT_EQ (I::heldNoteCount (e), 0);
    // Ten seconds lies far beyond the envelope's 4 ms rise and longest decay of 1.8 s, so the
    // filter rests at its base cutoff until a note-on restarts the time.
    EXPECT_EQ (I::filterEnvTime (e), 10.0);
    EXPECT_EQ (I::pitchBend (e), 0.0);

    // The smoothers land on the targets of the current settings, not on zero: the default drive of
    // 8 gives 1 + 8 / 10.
    EXPECT_NEAR (I::driveGain (e), 1.8, 1e-6);
    EXPECT_NEAR (I::outputGain (e), std::pow (10.0, -3.0 / 20.0), 1e-9);
    EXPECT_EQ (I::delaySend (e), 0.3);
    EXPECT_EQ (I::reverbSend (e), 0.34);
    // Starts from the float 0.81f because the setting is stored as one; the double 0.81 would
    // differ by more than the tolerance.
    EXPECT_NEAR (I::resonanceDb (e), std::pow ((double) 0.81f, 1.7) * 11.0 + 0.72, 1e-12);

    for (const auto& f : I::filters (e))
    {
        EXPECT_EQ (f.z1[0], 0.0);
        EXPECT_EQ (f.z1[1], 0.0);
        EXPECT_EQ (f.z2[0], 0.0);
        EXPECT_EQ (f.z2[1], 0.0);
    }
    EXPECT_EQ (I::filters (e)[3].b0, coefficients.b0);
    EXPECT_EQ (I::filters (e)[3].a2, coefficients.a2);
    EXPECT_EQ (I::glueCompressor (e).envelope, 0.0);
    EXPECT_EQ (I::limiter (e).envelope, 0.0);

    // The delay lines are zeroed but keep their length of 2 * 44100 + 2.
    EXPECT_EQ (I::delayLineL (e).size(), 88202u);
    EXPECT_EQ (I::delayLineR (e).size(), 88202u);
    EXPECT_EQ (I::delayLineL (e)[10], 0.0f);
    EXPECT_EQ (I::delayLineR (e)[20], 0.0f);
    EXPECT_EQ (I::delayWriteIndex (e), 0u);

    EXPECT_EQ (e.takePeak(), 0.0f);
    EXPECT_EQ (I::scopeWritePosition (e), 0u);
    const auto scope = e.copyScope();
    ASSERT_EQ (scope.size(), 1024);
    for (const auto& value : scope)
        EXPECT_EQ ((double) value, 0.0);

    // What reset does not touch.
    EXPECT_EQ (I::lastVelocity (e), 1.0f);
    EXPECT_EQ (I::accentVelocity (e), 0.9f); // the later notes were legato
    EXPECT_EQ (I::settings (e).cutoff, 900.0f);
    EXPECT_EQ (I::shaperTable (e), table);
}

TEST (EngineLatency, IsTheOversamplersLatencyRoundedUp)
{
    const int expected = referenceLatency();
    // Without this, an engine reporting no latency would pass if the reference were zero too.
    EXPECT_GT (expected, 0);

    // The latency is counted in samples, so the same number is expected at each rate.
    for (double rate : {44100.0, 48000.0, 96000.0})
    {
        SynthEngine engine;
        engine.prepare (rate, 512);
        EXPECT_EQ (engine.latencySamples(), expected) << rate;
    }
}
