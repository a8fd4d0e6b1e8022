#include "support/FixedTempoPlayHead.h"
#include "support/Inspectors.h"

#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <optional>

namespace
{
using I = SynthEngineInspector;

/** A decaying, slightly detuned saw pair: the two sides differ, so stereo faults show. */
SampleSlot makeTone (int frames = 40000)
{
    SampleSlot slot;
    slot.buffer.setSize (2, frames);
    for (int i = 0; i < frames; ++i)
    {
        const double t = i / 44100.0;
        const double decay = std::exp (-t * 2.0);
        const auto saw = [&] (double hz) { return 2.0 * (t * hz - std::floor (t * hz + 0.5)); };
        slot.buffer.setSample (0, i, (float) (0.7 * decay * saw (65.406)));
        slot.buffer.setSample (1, i, (float) (0.7 * decay * saw (65.9)));
    }
    return slot;
}

/** An engine prepared at a rate and block size with the tone in every slot. */
struct PreparedEngine
{
    explicit PreparedEngine (double sampleRate = 44100.0, int blockSize = 512, EngineSettings settings = {})
    {
        const auto tone = makeTone();
        for (auto& slot : I::samples (engine))
        {
            slot.buffer.makeCopyOf (tone.buffer);
            slot.rootNote = 36;
        }
        engine.setParameters (settings);
        engine.prepare (sampleRate, blockSize);
    }

    SynthEngine engine;
};

juce::AudioBuffer<float> filled (int channels, int samples, float value)
{
    juce::AudioBuffer<float> buffer (channels, samples);
    for (int ch = 0; ch < channels; ++ch)
        juce::FloatVectorOperations::fill (buffer.getWritePointer (ch), value, samples);
    return buffer;
}

bool identical (const juce::AudioBuffer<float>& a, int channelA, const juce::AudioBuffer<float>& b, int channelB)
{
    return a.getNumSamples() == b.getNumSamples() &&
           std::memcmp (a.getReadPointer (channelA), b.getReadPointer (channelB),
                        sizeof (float) * (size_t) a.getNumSamples()) == 0;
}
} // namespace

TEST (RenderChain, SilenceInGivesExactSilenceOutAndAZeroScope)
{
    PreparedEngine prepared; // every effect on
    auto buffer = filled (2, 3000, 0.5f);
    prepared.engine.render (buffer, 0, 3000);

    for (int ch = 0; ch < 2; ++ch)
        for (int i = 0; i < 3000; ++i)
            ASSERT_EQ (buffer.getSample (ch, i), 0.0f) << ch << " " << i;

    const auto scope = prepared.engine.copyScope();
    ASSERT_EQ (scope.size(), 1024);
    for (const auto& value : scope)
        EXPECT_EQ ((double) value, 0.0);
    EXPECT_EQ (prepared.engine.takePeak(), 0.0f);
}

TEST (RenderChain, WritesNothingUnpreparedOrForAnEmptyRequest)
{
    SynthEngine unprepared;
    unprepared.noteOn (48, 1.0f);
    auto buffer = filled (2, 64, 0.5f);
    unprepared.render (buffer, 0, 64);
    EXPECT_EQ (buffer.getMagnitude (0, 64), 0.5f);
    EXPECT_EQ (buffer.findMinMax (0, 0, 64).getStart(), 0.5f);

    PreparedEngine prepared;
    prepared.engine.noteOn (48, 1.0f);
    for (const int count : {0, -5})
    {
        prepared.engine.render (buffer, 10, count);
        EXPECT_EQ (buffer.findMinMax (0, 0, 64), juce::Range<float> (0.5f, 0.5f));
        EXPECT_EQ (I::scopeWritePosition (prepared.engine).load(), 0u);
    }

    juce::AudioBuffer<float> noChannels;
    prepared.engine.render (noChannels, 0, 64);
    EXPECT_EQ (I::scopeWritePosition (prepared.engine).load(), 0u);

    // Only the requested stretch is written.
    prepared.engine.render (buffer, 10, 20);
    EXPECT_EQ (buffer.findMinMax (0, 0, 10), juce::Range<float> (0.5f, 0.5f));
    EXPECT_EQ (buffer.findMinMax (1, 30, 34), juce::Range<float> (0.5f, 0.5f));
    EXPECT_EQ (I::scopeWritePosition (prepared.engine).load(), 20u);

    // A stretch running past the buffer's end is cut at it.
    prepared.engine.render (buffer, 60, 10);
    EXPECT_EQ (I::scopeWritePosition (prepared.engine).load(), 24u);
}

TEST (RenderChain, LongRequestsRunInChunksOfTheLargestBlock)
{
    PreparedEngine whole, split;
    whole.engine.noteOn (48, 0.9f);
    split.engine.noteOn (48, 0.9f);

    juce::AudioBuffer<float> a (2, 1000), b (2, 1000);
    whole.engine.render (a, 0, 1000);
    split.engine.render (b, 0, 512);
    const auto firstChunkCutoffs = I::cutoffPerSample (split.engine);
    split.engine.render (b, 512, 488);

    EXPECT_TRUE (identical (a, 0, b, 0));
    EXPECT_TRUE (identical (a, 1, b, 1));
    EXPECT_GT (a.getMagnitude (0, 1000), 0.01f);

    // The work array holds the second chunk's 488 values followed by the first chunk's last 24.
    const auto& cutoffs = I::cutoffPerSample (whole.engine);
    ASSERT_EQ (cutoffs.size(), 512u);
    EXPECT_EQ (cutoffs, I::cutoffPerSample (split.engine));
    for (size_t i = 488; i < 512; ++i)
        EXPECT_EQ (cutoffs[i], firstChunkCutoffs[i]) << i;
    EXPECT_NE (cutoffs[0], firstChunkCutoffs[0]);
}

TEST (RenderChain, OneChannelGetsTheAverageAndAThirdChannelIsNeverWritten)
{
    PreparedEngine stereoEngine, monoEngine, threeEngine;
    juce::AudioBuffer<float> stereo (2, 4000), mono (1, 4000);
    auto three = filled (3, 4000, 0.25f);

    for (auto* e : {&stereoEngine.engine, &monoEngine.engine, &threeEngine.engine})
        e->noteOn (45, 0.7f);
    stereoEngine.engine.render (stereo, 0, 4000);
    monoEngine.engine.render (mono, 0, 4000);
    threeEngine.engine.render (three, 0, 4000);

    bool sidesDiffer = false;
    for (int i = 0; i < 4000; ++i)
    {
        const float l = stereo.getSample (0, i), r = stereo.getSample (1, i);
        sidesDiffer = sidesDiffer || !juce::exactlyEqual (l, r);
        ASSERT_EQ (mono.getSample (0, i), (r + l) * 0.5f) << i;
    }
    EXPECT_TRUE (sidesDiffer) << "the fixture must tell the sides apart";

    EXPECT_TRUE (identical (three, 0, stereo, 0));
    EXPECT_TRUE (identical (three, 1, stereo, 1));
    EXPECT_EQ (three.findMinMax (2, 0, 4000), juce::Range<float> (0.25f, 0.25f));
}

TEST (RenderChain, PeakIsTheLargestOutputMagnitudeAndIsTakenOnce)
{
    // Chunks shorter than the scope's ring, and one longer than it.
    for (const int blockSize : {512, 2048})
    {
        PreparedEngine prepared (44100.0, blockSize);
        prepared.engine.noteOn (48, 1.0f);
        juce::AudioBuffer<float> buffer (2, 3000);
        prepared.engine.render (buffer, 0, 3000);

        const float expected = std::max (buffer.getMagnitude (0, 0, 3000), buffer.getMagnitude (1, 0, 3000));
        EXPECT_GT (expected, 0.05f);
        EXPECT_EQ (prepared.engine.takePeak(), expected);
        EXPECT_EQ (prepared.engine.takePeak(), 0.0f);

        // The scope holds the last 1024 mono values, oldest first.
        EXPECT_EQ (I::scopeWritePosition (prepared.engine).load(), 3000u);
        const auto scope = prepared.engine.copyScope();
        for (int k = 0; k < 1024; ++k)
        {
            const int i = 3000 - 1024 + k;
            ASSERT_EQ ((float) (double) scope[k], (buffer.getSample (1, i) + buffer.getSample (0, i)) * 0.5f)
                << k << " with blocks of " << blockSize;
        }
    }
}

TEST (RenderChain, AccentOpensTheFilterOnlyAboveVelocity055)
{
    EngineSettings settings;
    settings.cutoff = 200.0f;
    settings.envelope = 0.0f; // only the accent moves the cutoff
    settings.accent = 1.0f;
    settings.decay = 1800.0f;
    PreparedEngine prepared (44100.0, 512, settings);
    auto& engine = prepared.engine;

    struct Case
    {
        float velocity;
        double accentShare; // of the full 0.75 octave
    };
    for (const auto c : {Case{0.3f, 0.0}, Case{0.55f, 0.0}, Case{0.96f, 0.9111}, Case{1.0f, 1.0}})
    {
        SCOPED_TRACE (c.velocity);
        engine.noteOff (48);
        engine.noteOn (48, c.velocity);
        juce::AudioBuffer<float> buffer (2, 512);
        engine.render (buffer, 0, 512);

        const auto& cutoffs = I::cutoffPerSample (engine);
        EXPECT_EQ (cutoffs[0], 200.0f) << "the envelope starts at the base cutoff";
        const float peak = *std::max_element (cutoffs.begin(), cutoffs.end());
        EXPECT_NEAR (std::log2 (peak / 200.0) / 0.75, c.accentShare, 1e-3);
    }

    // Full envelope and accent at full velocity: the peak is held at 18 kHz.
    settings.cutoff = 16000.0f;
    settings.envelope = 1.0f;
    engine.setParameters (settings);
    engine.noteOff (48);
    engine.noteOn (48, 1.0f);
    juce::AudioBuffer<float> buffer (2, 512);
    engine.render (buffer, 0, 512);
    const auto& cutoffs = I::cutoffPerSample (engine);
    EXPECT_NEAR (*std::max_element (cutoffs.begin(), cutoffs.end()), 18000.0f, 1.0f);
}

TEST (RenderChain, OutputIsClampedAndNaNBecomesZero)
{
    PreparedEngine prepared;
    auto& engine = prepared.engine;

    // Far more gain than the limiter's attack can catch at once: the first samples are held at full scale.
    I::outputGain (engine) = 1000.0;
    engine.noteOn (48, 1.0f);
    juce::AudioBuffer<float> buffer (2, 2000);
    engine.render (buffer, 0, 2000);
    EXPECT_EQ (buffer.findMinMax (0, 0, 2000).getEnd(), 1.0f);
    EXPECT_GE (buffer.findMinMax (0, 0, 2000).getStart(), -1.0f);

    // A poisoned left delay line silences the left side only, once the output's offset filter has rung out what
    // came before; nothing that is not a number comes out.
    std::fill (I::delayLineL (engine).begin(), I::delayLineL (engine).end(), std::nanf (""));
    std::vector<float> left;
    for (int b = 0; b < 45; ++b)
    {
        engine.render (buffer, 0, 2000);
        for (int i = 0; i < 2000; ++i)
        {
            ASSERT_TRUE (std::isfinite (buffer.getSample (0, i)) && std::isfinite (buffer.getSample (1, i)));
            left.push_back (buffer.getSample (0, i));
        }
        if (b == 0)
        {
            EXPECT_GT (buffer.getMagnitude (1, 0, 2000), 0.01f);
        }
    }
    for (size_t i = left.size() - 11025; i < left.size(); ++i)
        ASSERT_EQ (left[i], 0.0f) << i;
    EXPECT_TRUE (std::isfinite (engine.takePeak()));
}

namespace
{
/** The group delay at 0 Hz of a biquad: the centroid of its impulse response. */
double groupDelayAtDc (const Biquad& f)
{
    return (f.b1 + 2.0 * f.b2) / (f.b0 + f.b1 + f.b2) - (f.a1 + 2.0 * f.a2) / (1.0 + f.a1 + f.a2);
}

/** Centroid (first moment of the signed signal) of a stretch; delays add up under it exactly. */
double centroid (const std::vector<float>& x, int from, int to)
{
    double sum = 0.0, moment = 0.0;
    for (int i = std::max (from, 0); i < std::min (to, (int) x.size()); ++i)
    {
        sum += x[(size_t) i];
        moment += (double) i * x[(size_t) i];
    }
    return moment / sum;
}
} // namespace

TEST (RenderChain, DelayRepeatsEvery075BeatsAt132BpmWhateverTheHostTempo)
{
    struct Case
    {
        double sampleRate;
        std::optional<double> hostTempo;
        double expectedSpacing;
    };
    const Case cases[] = {
        {44100.0, 60.0, 15034.0909},
        {44100.0, std::nullopt, 15034.0909},
        {48000.0, 240.0, 16363.6364},
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.sampleRate);
        ZarnixAudioProcessor processor;
        FixedTempoPlayHead tempo (c.hostTempo);
        processor.setPlayHead (&tempo);
        processor.apvts.getParameter ("distortion")->setValueNotifyingHost (0.0f);
        processor.apvts.getParameter ("reverb")->setValueNotifyingHost (0.0f);
        processor.setTransportPlaying (true, false); // the sequencer runs, an empty pattern

        // An impulse-like one-shot, quiet enough to keep the compressor and limiter at rest.
        auto& engine = ProcessorInspector::engine (processor);
        auto& slot = I::samples (engine)[7];
        slot.buffer.setSize (2, 4000);
        slot.buffer.clear();
        for (int ch = 0; ch < 2; ++ch)
            for (int i = 1000; i < 1004; ++i)
                slot.buffer.setSample (ch, i, 0.05f);
        slot.sourceSampleRate = 44100.0;
        slot.rootNote = 36;

        processor.prepareToPlay (c.sampleRate, 512);
        // The offset filters' long, signed ringing would distort the centroids; they are common to the dry
        // signal and every echo and have a test of their own.
        I::shaperDcBlocker (engine) = Biquad{};
        I::outputDcBlocker (engine) = Biquad{};
        juce::AudioBuffer<float> block (2, 512);
        juce::MidiBuffer midi;
        for (int b = 0; b < 50; ++b) // let the smoothers reach the new settings
            processor.processBlock (block, midi);

        std::vector<float> out;
        const int total = (int) (c.sampleRate * 1.1);
        for (int done = 0; done < total; done += 512)
        {
            midi.clear();
            if (done == 0)
                midi.addEvent (juce::MidiMessage::noteOn (1, 48, (juce::uint8) 100), 0);
            processor.processBlock (block, midi);
            out.insert (out.end(), block.getReadPointer (0), block.getReadPointer (0) + 512);
        }

        const auto dry = (int) (std::max_element (out.begin(), out.begin() + 8000,
                                                  [] (float a, float b) { return std::abs (a) < std::abs (b); }) -
                                out.begin());
        const int half = 1500;
        const auto spacing = [&] (int repeat)
        {
            const int near = dry + (int) std::lround (repeat * c.expectedSpacing);
            const int previous = dry + (int) std::lround ((repeat - 1) * c.expectedSpacing);
            return centroid (out, near - half, near + half) - centroid (out, previous - half, previous + half);
        };

        // Each repeat passes the feedback low-pass once more, which adds its own small delay.
        const double feedbackFilterDelay = groupDelayAtDc (I::filters (engine)[5]);
        EXPECT_NEAR (spacing (1) - feedbackFilterDelay, c.expectedSpacing, 0.01);
        EXPECT_NEAR (spacing (2) - feedbackFilterDelay, c.expectedSpacing, 0.01);
    }
}

TEST (RenderChain, StretchesOfABlockSoundAsTheBlockInOnePiece)
{
    // The block callback renders up to the reverb stretch by stretch and the rest once per block; without events
    // in between, that must be exactly the block rendered at once, also past the largest block size and in mono.
    for (const int channels : {2, 1})
    {
        PreparedEngine whole (44100.0, 256), split (44100.0, 256);
        whole.engine.noteOn (45, 0.95f);
        split.engine.noteOn (45, 0.95f);

        juce::AudioBuffer<float> a = filled (channels, 1000, 7.0f), b = filled (channels, 1000, 7.0f);
        whole.engine.render (a, 0, 1000);
        int start = 0;
        for (const int length : {1, 37, 200, 19, 256, 300, 187})
        {
            split.engine.renderStretch (b, start, length);
            start += length;
        }
        ASSERT_EQ (start, 1000);
        split.engine.finishBlock (b);

        for (int ch = 0; ch < channels; ++ch)
            EXPECT_TRUE (identical (a, ch, b, ch)) << channels << " channels, channel " << ch;
        EXPECT_GT (a.getMagnitude (0, 1000), 0.01f);
        EXPECT_EQ (I::scopeWritePosition (whole.engine).load(), I::scopeWritePosition (split.engine).load());
    }
}

TEST (RenderChain, AStretchElsewhereFinishesWhatIsPendingFirst)
{
    PreparedEngine reference, engine;
    reference.engine.noteOn (50, 0.7f);
    engine.engine.noteOn (50, 0.7f);

    juce::AudioBuffer<float> expected = filled (2, 400, 3.0f), first = filled (2, 400, 3.0f),
                             second = filled (2, 400, 3.0f);
    reference.engine.render (expected, 0, 100);
    reference.engine.render (expected, 300, 100);

    engine.engine.renderStretch (first, 0, 100);
    engine.engine.renderStretch (first, 300, 100); // not contiguous: the first 100 go out before
    engine.engine.finishBlock (first);
    engine.engine.renderStretch (second, 0, 50);
    engine.engine.finishBlock (second);

    EXPECT_TRUE (identical (expected, 0, first, 0));
    EXPECT_TRUE (identical (expected, 1, first, 1));
    EXPECT_NE (second.getSample (0, 49), 3.0f);
    EXPECT_EQ (second.getSample (0, 50), 3.0f); // nothing past the stretch
}

TEST (RenderChain, SilenceAfterANoteBecomesExactAgain)
{
    // Without echoes and reverb the chain rings out within a fraction of a second; its offset filters must not
    // trail tiny values (or denormals) for long after that.
    EngineSettings settings;
    settings.delay = settings.reverb = false;
    PreparedEngine prepared (44100.0, 512, settings);
    auto& engine = prepared.engine;

    engine.noteOn (40, 1.0f);
    juce::AudioBuffer<float> buffer (2, 512);
    std::vector<float> out;
    for (int block = 0; block < 44100 * 4 / 512; ++block)
    {
        if (block == 20)
            engine.noteOff (40);
        engine.render (buffer, 0, 512);
        for (int i = 0; i < 512; ++i)
            out.push_back (std::max (std::abs (buffer.getSample (0, i)), std::abs (buffer.getSample (1, i))));
    }

    int lastSound = -1;
    for (size_t i = 0; i < out.size(); ++i)
    {
        ASSERT_NE (std::fpclassify (out[i]), FP_SUBNORMAL) << "at " << i;
        if (out[i] > 0.0f)
            lastSound = (int) i;
    }
    EXPECT_GT (lastSound, 20 * 512) << "the note must sound";
    EXPECT_LT (lastSound, 44100 * 2) << "silent again within 2 s of the note";
}

TEST (RenderChain, OffsetFiltersTakeOutDcAndLeaveEverythingFrom20HzAlone)
{
    for (const double sampleRate : {8000.0, 44100.0, 96000.0})
    {
        SCOPED_TRACE (sampleRate);
        PreparedEngine prepared (sampleRate);
        for (const auto* blocker : {&I::shaperDcBlocker (prepared.engine), &I::outputDcBlocker (prepared.engine)})
        {
            const auto gainDb = [&] (double hz)
            {
                const auto z = std::polar (1.0, -juce::MathConstants<double>::twoPi * hz / sampleRate); // z^-1
                const auto h = (blocker->b0 + blocker->b1 * z + blocker->b2 * z * z) /
                               (1.0 + blocker->a1 * z + blocker->a2 * z * z);
                return 20.0 * std::log10 (std::abs (h));
            };
            EXPECT_NEAR (blocker->b0 + blocker->b1 + blocker->b2, 0.0, 1e-12) << "no gain at all at 0 Hz";
            EXPECT_LT (gainDb (0.3), -35.0);
            EXPECT_NEAR (gainDb (3.0), -3.0103, 0.01) << "a Butterworth corner at 3 Hz";
            for (const double hz : {20.0, 30.0, 65.4, 1000.0, 0.45 * sampleRate})
                EXPECT_NEAR (gainDb (hz), 0.0, 0.003) << hz << " Hz";
        }
    }
}
