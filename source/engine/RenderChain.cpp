#include "SynthEngine.h"

#include "SmallSteps.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace
{
constexpr double twoPi = 6.283185307179586476925286766559;

// The delay is tied to a fixed 132 BPM so that its colour does not change with the host's tempo.
constexpr double delayBeatsAt132Bpm = 0.75;
constexpr double delayReferenceBpm = 132.0;
constexpr float delayFeedback = 0.36f;
constexpr float delayReturn = 0.76f;
constexpr float reverbReturn = 0.72f;
constexpr double nepersPerDecibel = 2.302585092994045684 / 20.0; // 10^(x / 20) = exp (x ln 10 / 20)
constexpr double dcBlockerSilence = 1.0e-10;                     // -200 dB

double smoothToward (double value, double target, double coef) { return value + (target - value) * coef; }

// Also keeps one stray NaN from staying in the output offset filter's memory for good.
float finiteOrZero (float x) { return std::isfinite (x) ? x : 0.0f; }

float safeOutput (float x) { return std::clamp (finiteOrZero (x), -1.0f, 1.0f); }
} // namespace

void SynthEngine::settleDcBlocker (Biquad& blocker)
{
    // The offset filters ring out far longer than the rest of the chain: once their memory is far below anything
    // audible, silence is made exact again instead of trailing tiny values (and, in the end, denormals).
    for (int ch = 0; ch < 2; ++ch)
        if (std::max (std::abs (blocker.z1[ch]), std::abs (blocker.z2[ch])) < dcBlockerSilence)
            blocker.z1[ch] = blocker.z2[ch] = 0.0;
}

void SynthEngine::render (juce::AudioBuffer<float>& buffer, int startSample, int numSamples)
{
    renderStretch (buffer, startSample, numSamples);
    finishBlock (buffer);
}

void SynthEngine::renderStretch (juce::AudioBuffer<float>& buffer, int startSample, int numSamples)
{
    if (buffer.getNumChannels() == 0 || delayLineL.empty() || numSamples <= 0)
        return;

    // A stretch reaching outside the buffer is cut to it rather than written past its end.
    jassert (startSample >= 0 && startSample + numSamples <= buffer.getNumSamples());
    if (startSample < 0)
        return;
    numSamples = std::min (numSamples, buffer.getNumSamples() - startSample);

    // What is pending must belong to the samples just before this stretch, in this buffer.
    if (pendingCount > 0 && (pendingBuffer != &buffer || pendingStart + pendingCount != startSample))
        finishBlock (*pendingBuffer);

    while (numSamples > 0)
    {
        if (pendingCount == maxBlockSize)
            finishBlock (buffer);
        if (pendingCount == 0)
        {
            pendingBuffer = &buffer;
            pendingStart = startSample;
        }

        const int n = std::min (numSamples, maxBlockSize - pendingCount);
        renderVoicesAndFilters (pendingCount, n);
        pendingCount += n;
        startSample += n;
        numSamples -= n;
    }
}

void SynthEngine::finishBlock (juce::AudioBuffer<float>& buffer)
{
    if (pendingCount == 0)
        return;
    jassert (pendingBuffer == &buffer);
    renderReverbAndDynamics (buffer, pendingStart, pendingCount);
    pendingCount = 0;
    pendingBuffer = nullptr;
}

void SynthEngine::renderVoicesAndFilters (int offset, int numSamples)
{
    const int n = numSamples;
    auto* voiceL = voiceBuffer.getWritePointer (0);
    auto* voiceR = voiceBuffer.getWritePointer (1);

    // Pass 1: voices, drive gain and the cutoff envelope.
    const double driveTarget = settings.distortion ? settings.drive / 10.0 + 1.0 : 1.0;
    const double baseCutoff = std::clamp ((double) settings.cutoff, 45.0, 16000.0);
    const double accentAmount = std::clamp (((double) accentVelocity - 0.55) / 0.45, 0.0, 1.0);
    const double peakCutoff = std::clamp (
        std::pow (2.0, (double) settings.accent * accentAmount * 0.75 + (double) settings.envelope * 4.4) * baseCutoff,
        50.0, 18000.0);
    const double perDecaySecond = 1.0 / ((double) settings.decay * 0.001); // multiplied, not divided, per sample

    renderMainVoice (voiceL, voiceR, n);
    for (auto& tail : tailVoices)
        addTailVoice (tail, voiceL, voiceR, n); // most tails are silent most of the time, and add nothing

    for (int i = 0; i < n; ++i)
    {
        driveGain = smoothToward (driveGain, driveTarget, smoothCoef18ms);
        voiceL[i] = (float) driveGain * voiceL[i];
        voiceR[i] = (float) driveGain * voiceR[i];
    }

    // The cutoff envelope on its own, so that its exponentials do not interrupt the voices. (peak / base)^e is
    // taken as exp (e log (peak / base)) with the logarithm once per chunk, and while e moves by small steps the
    // exponential follows its previous value: a general power each sample costs many times as much, for
    // differences far below the single precision that the cutoff is kept in.
    const double logPeakToBase = std::log (peakCutoff / baseCutoff);
    double lastExponent = 0.0, lastPower = 1.0;
    int sinceExactPower = SmallSteps::stepsBetweenExactValues;
    for (int i = 0; i < n; ++i)
    {
        const double t = filterEnvTime;
        const double e =
            std::clamp (t < 0.004 ? t / 0.004 : std::max (1.0 - (t - 0.004) * perDecaySecond, 0.0), 0.0, 1.0);
        // Once the envelope has run out the power is exactly 1; most of the time between notes.
        double cutoff = baseCutoff;
        if (e > 0.0)
        {
            const double exponent = e * logPeakToBase;
            const double step = exponent - lastExponent;
            if (sinceExactPower < SmallSteps::stepsBetweenExactValues && std::abs (step) < SmallSteps::limit)
            {
                lastPower *= SmallSteps::exp (step);
                ++sinceExactPower;
            }
            else
            {
                lastPower = std::exp (exponent);
                sinceExactPower = 0;
            }
            lastExponent = exponent;
            cutoff = baseCutoff * lastPower;
        }
        cutoffPerSample[(size_t) i] = (float) cutoff;
        filterEnvTime += 1.0 / sampleRate;
    }

    // Pass 2: table waveshaper at four times the rate.
    {
        juce::dsp::AudioBlock<float> block (voiceBuffer.getArrayOfWritePointers(), 2, 0, (size_t) n);
        auto up = oversampling.processSamplesUp (block);
        for (size_t ch = 0; ch < up.getNumChannels(); ++ch)
            applyShaperTable (shaperSegments, up.getChannelPointer (ch), up.getNumSamples());

        oversampling.processSamplesDown (block);
    }

    // Pass 3: resonant low-pass, tone equaliser, delay and the reverb send.
    const double delaySamples = sampleRate * 60.0 / delayReferenceBpm * delayBeatsAt132Bpm;
    const auto delayWhole = (uint64_t) delaySamples;
    const auto delayFrac = (float) (delaySamples - (double) delayWhole);
    const auto lineLength = (uint64_t) delayLineL.size();

    const double resonanceTarget = std::pow ((double) settings.resonance, 1.7) * 11.0 + 0.72;
    const double delaySendTarget = settings.delay ? 0.3 : 0.0;
    const double reverbSendTarget = settings.reverb ? 0.34 : 0.0;
    const double nyquistLimit = 0.499 * sampleRate;

    auto* mixL = mixBuffer.getWritePointer (0, offset);
    auto* mixR = mixBuffer.getWritePointer (1, offset);
    auto* sendL = reverbBuffer.getWritePointer (0, offset);
    auto* sendR = reverbBuffer.getWritePointer (1, offset);
    auto& lowPass = filters[0];

    // The low-pass is redesigned every sample, but its inputs often hold still (a settled resonance, a cutoff
    // whose envelope has ended): the transcendental parts are then taken from the previous sample, and while the
    // cutoff sweeps, its cosine and sine follow from the previous ones by the angle-sum rule. Designed for the
    // whole chunk first, so that the filter loop below runs without calls.
    double lastFrequency = -1.0, lastAngle = 0.0, lastCos = 1.0, lastSin = 0.0;
    int sinceExactAngle = SmallSteps::stepsBetweenExactValues;
    double lastResonanceDb = std::numeric_limits<double>::quiet_NaN(), halfInverseQ = 0.5;
    const double radiansPerHz = twoPi / sampleRate;

    for (int i = 0; i < n; ++i)
    {
        resonanceDb = smoothToward (resonanceDb, resonanceTarget, smoothCoef18ms);

        // Redesigned every sample so the envelope sweeps smoothly; the filter's state carries on.
        const double f = std::clamp ((double) cutoffPerSample[(size_t) i], 1.0, nyquistLimit);
        if (!juce::exactlyEqual (f, lastFrequency))
        {
            const double w = f * radiansPerHz;
            const double step = w - lastAngle;
            if (sinceExactAngle < SmallSteps::stepsBetweenExactValues && std::abs (step) < SmallSteps::limit)
            {
                const double c = SmallSteps::cos (step), sn = SmallSteps::sin (step);
                const double nextCos = lastCos * c - lastSin * sn;
                lastSin = lastSin * c + lastCos * sn;
                lastCos = nextCos;
                ++sinceExactAngle;
            }
            else
            {
                lastCos = std::cos (w);
                lastSin = std::sin (w);
                sinceExactAngle = 0;
            }
            lastFrequency = f;
            lastAngle = w;
        }
        if (!juce::exactlyEqual (resonanceDb, lastResonanceDb))
        {
            lastResonanceDb = resonanceDb;
            halfInverseQ = 0.5 / std::max (std::exp (resonanceDb * nepersPerDecibel), 0.001);
        }

        // The low-pass formulas, with one division by a0 where they have four.
        const double alpha = lastSin * halfInverseQ;
        const double inverseA0 = 1.0 / (1.0 + alpha);
        const double oneMinusCos = 1.0 - lastCos;
        lowPassPerSample[(size_t) i] = {oneMinusCos * 0.5 * inverseA0, oneMinusCos * inverseA0,
                                        -2.0 * lastCos * inverseA0, (1.0 - alpha) * inverseA0};
    }

    // The offset filter, the low-pass and the equaliser in series, over the whole chunk, left and right side by
    // side with exactly the arithmetic of one channel each; their states stay in registers for the loop. The
    // result replaces the voice signal.
    {
        auto dc = BiquadPairState::of (shaperDcBlocker);
        auto lp = BiquadPairState::of (lowPass);
        auto eq1 = BiquadPairState::of (filters[1]), eq2 = BiquadPairState::of (filters[2]);
        auto eq3 = BiquadPairState::of (filters[3]), eq4 = BiquadPairState::of (filters[4]);
        for (int i = 0; i < n; ++i)
        {
            const auto& design = lowPassPerSample[(size_t) i];
            auto e = dc.process (shaperDcBlocker, DoublePair::of (voiceL[i], voiceR[i]));
            e = lp.process (design.b0, design.b1, design.b0, design.a1, design.a2, e);
            e = eq1.process (filters[1], e);
            e = eq2.process (filters[2], e);
            e = eq3.process (filters[3], e);
            e = eq4.process (filters[4], e);
            voiceL[i] = (float) e.left();
            voiceR[i] = (float) e.right();
        }
        dc.storeInto (shaperDcBlocker);
        lp.storeInto (lowPass);
        eq1.storeInto (filters[1]);
        eq2.storeInto (filters[2]);
        eq3.storeInto (filters[3]);
        eq4.storeInto (filters[4]);

        // The low-pass keeps the design of the chunk's last sample, as a filter redesigned every sample does.
        const auto& last = lowPassPerSample[(size_t) std::max (n - 1, 0)];
        lowPass.b0 = lowPass.b2 = last.b0;
        lowPass.b1 = last.b1;
        lowPass.a1 = last.a1;
        lowPass.a2 = last.a2;
    }

    // The delay with its feedback filter, the mix and the reverb send.
    uint64_t readIndex = (delayWriteIndex + lineLength - delayWhole) % lineLength;
    auto feedback = BiquadPairState::of (filters[5]);
    auto sendFilter = BiquadPairState::of (filters[6]);

    for (int i = 0; i < n; ++i)
    {
        delaySend = smoothToward (delaySend, delaySendTarget, smoothCoef18ms);
        reverbSend = smoothToward (reverbSend, reverbSendTarget, smoothCoef22ms);

        const auto eL = voiceL[i];
        const auto eR = voiceR[i];

        // The read and write positions move together, one step a sample, wrapping at the line's end.
        const auto r = (size_t) readIndex;
        const auto r1 = (size_t) (readIndex == 0 ? lineLength - 1 : readIndex - 1);
        const auto w0 = (size_t) delayWriteIndex;
        const float tapL = delayLineL[r] + (delayLineL[r1] - delayLineL[r]) * delayFrac;
        const float tapR = delayLineR[r] + (delayLineR[r1] - delayLineR[r]) * delayFrac;
        const auto fb = feedback.process (filters[5], DoublePair::of (tapL, tapR));
        const auto fbL = (float) fb.left();
        const auto fbR = (float) fb.right();

        delayLineL[w0] = (float) (delaySend * eL) + fbL * delayFeedback;
        delayLineR[w0] = (float) (delaySend * eR) + fbR * delayFeedback;
        mixL[i] = fbL * delayReturn + eL;
        mixR[i] = fbR * delayReturn + eR;

        const auto sent = (DoublePair::both (reverbSend) * DoublePair::of (eL, eR)).roundedToFloat();
        const auto send = sendFilter.process (filters[6], sent);
        sendL[i] = (float) send.left();
        sendR[i] = (float) send.right();

        if (++delayWriteIndex == lineLength)
            delayWriteIndex = 0;
        if (++readIndex == lineLength)
            readIndex = 0;
    }
    feedback.storeInto (filters[5]);
    sendFilter.storeInto (filters[6]);

    settleDcBlocker (shaperDcBlocker);
}

void SynthEngine::renderReverbAndDynamics (juce::AudioBuffer<float>& buffer, int start, int numSamples)
{
    const int n = numSamples;
    auto* mixL = mixBuffer.getWritePointer (0);
    auto* mixR = mixBuffer.getWritePointer (1);
    const auto* sendL = reverbBuffer.getReadPointer (0);
    const auto* sendR = reverbBuffer.getReadPointer (1);

    // Pass 4: the convolution reverb, in place on the send. Its transforms spread rounding over all the samples
    // they take in at once, so a send that starts from silence goes in two pieces: what comes before the first
    // sound stays exact silence.
    {
        int firstSound = 0;
        while (firstSound < n && juce::exactlyEqual (sendL[firstSound], 0.0f) &&
               juce::exactlyEqual (sendR[firstSound], 0.0f))
            ++firstSound;

        juce::dsp::AudioBlock<float> block (reverbBuffer.getArrayOfWritePointers(), 2, 0, (size_t) n);
        if (firstSound > 0 && firstSound < n)
        {
            auto silence = block.getSubBlock (0, (size_t) firstSound);
            reverb.process (juce::dsp::ProcessContextReplacing<float> (silence));
            auto sound = block.getSubBlock ((size_t) firstSound);
            reverb.process (juce::dsp::ProcessContextReplacing<float> (sound));
        }
        else
        {
            reverb.process (juce::dsp::ProcessContextReplacing<float> (block));
        }
    }

    // Pass 5: reverb return, glue compressor, output gain, limiter, safety clamp, meters.
    const double outputTarget = std::pow (10.0, (double) settings.output / 20.0);
    const bool monoOutput = buffer.getNumChannels() == 1;
    auto* outL = buffer.getWritePointer (0);
    auto* outR = monoOutput ? nullptr : buffer.getWritePointer (1);
    float chunkPeak = 0.0f;
    auto scopePos = scopeWritePosition.load (std::memory_order_relaxed);

    // The reverb's return joins the mix, in place. Its filter's state stays in registers for the loop.
    {
        auto wetReturn = BiquadPairState::of (filters[7]);
        for (int i = 0; i < n; ++i)
        {
            const auto wet = wetReturn.process (filters[7], DoublePair::of (sendL[i], sendR[i]));
            mixL[i] = (float) wet.left() * reverbReturn + mixL[i];
            mixR[i] = (float) wet.right() * reverbReturn + mixR[i];
        }
        wetReturn.storeInto (filters[7]);
    }

    // The glue compressor's levels, whose logarithms are the one call left per sample, in a loop of their own so
    // that the loop below keeps its state in registers.
    for (int i = 0; i < n; ++i)
        glueLevels[(size_t) i] = glueCompressor.levelForMagnitude (std::max (std::abs (mixR[i]), std::abs (mixL[i])));

    // The compressors, the output filter and the output gain are worked on as local copies for the loop.
    auto centring = BiquadPairState::of (outputDcBlocker);
    const auto centringCoefficients = BiquadPairCoefficients::of (outputDcBlocker);
    auto glue = glueCompressor;
    auto limit = limiter;
    double gain = outputGain;

    for (int i = 0; i < n; ++i)
    {
        const float aL = mixL[i];
        const float aR = mixR[i];
        const auto gg = (float) glue.gainStep (glueLevels[(size_t) i]);

        gain = smoothToward (gain, outputTarget, smoothCoef18ms);
        const auto og = (float) gain;

        const float l1 = gg * aL * og;
        const float r1 = gg * aR * og;

        const auto gl = (float) limit.gainStepForMagnitude (std::max (std::abs (r1), std::abs (l1)));
        const auto centred =
            centring.process (centringCoefficients, DoublePair::of (finiteOrZero (gl * l1), finiteOrZero (gl * r1)));
        const float oL = safeOutput ((float) centred.left());
        const float oR = safeOutput ((float) centred.right());
        const float mono = (oR + oL) * 0.5f;

        if (monoOutput)
        {
            outL[start + i] = mono;
        }
        else
        {
            outL[start + i] = oL;
            outR[start + i] = oR;
        }
        chunkPeak = std::max ({chunkPeak, std::abs (oL), std::abs (oR)});
    }

    // Only the chunk's last 1024 samples stay in the scope's ring: the earlier ones would be overwritten within the
    // chunk anyway. Written after the loop, the ring's atomic stores do not keep the loop's state out of registers.
    const int firstForScope = std::max (n - scopeSize, 0);
    scopePos += (uint32_t) firstForScope;
    for (int i = firstForScope; i < n; ++i)
    {
        const float mono = monoOutput ? outL[start + i] : (outR[start + i] + outL[start + i]) * 0.5f;
        scopeBuffer[scopePos & (scopeSize - 1)].store (mono, std::memory_order_relaxed);
        ++scopePos;
    }

    centring.storeInto (outputDcBlocker);
    glueCompressor = glue;
    limiter = limit;
    outputGain = gain;
    scopeWritePosition.store (scopePos, std::memory_order_relaxed);
    settleDcBlocker (outputDcBlocker);

    // Raised, never lowered: the editor's exchange with 0 is the only thing that lowers it.
    auto previous = peakLevel.load();
    while (chunkPeak > previous && !peakLevel.compare_exchange_weak (previous, chunkPeak))
    {
    }
}

float SynthEngine::takePeak() { return peakLevel.exchange (0.0f); }

juce::Array<juce::var> SynthEngine::copyScope() const
{
    const auto pos = scopeWritePosition.load (std::memory_order_relaxed);
    juce::Array<juce::var> values;
    values.ensureStorageAllocated (scopeSize);
    for (uint32_t k = 0; k < (uint32_t) scopeSize; ++k)
        values.add ((double) scopeBuffer[(k + pos) & (scopeSize - 1)].load (std::memory_order_relaxed));
    return values;
}
