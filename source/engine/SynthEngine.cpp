#include "SynthEngine.h"

#include "ImpulseResponse.h"
#include "SafeLimit.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace
{
constexpr double minimumSampleRate = 8000.0;
constexpr double dcBlockerHz = 3.0;
constexpr double butterworthResonanceDb = -3.0102999566398; // Q = 1 / sqrt (2)

struct FixedFilter
{
    int type;
    double frequency, q, gainDb;
};

// Filters 1 to 7: the tone equaliser, the delay's feedback low-pass, and the reverb's send and return filters.
constexpr FixedFilter fixedFilters[] = {
    {BiquadType::lowShelf, 135.0, 0.7, 3.2},  {BiquadType::peaking, 480.0, 0.72, 1.8},
    {BiquadType::peaking, 2450.0, 0.86, 0.5}, {BiquadType::lowPass, 10800.0, 0.64, 0.0},
    {BiquadType::lowPass, 4200.0, 0.62, 0.0}, {BiquadType::highPass, 260.0, 0.66, 0.0},
    {BiquadType::lowPass, 7200.0, 0.62, 0.0},
};
} // namespace

SynthEngine::SynthEngine() : oversampling (2, 2, juce::dsp::Oversampling<float>::filterHalfBandPolyphaseIIR, true, true)
{
    updateVoiceRateConstants();
}

SynthEngine::~SynthEngine() = default;

void SynthEngine::setParameters (const EngineSettings& newSettings)
{
    const int previousSampleIndex = settings.sampleIndex;
    const int previousOctave = settings.octave;

    settings = newSettings;
    settings.sampleIndex = std::clamp (settings.sampleIndex, 0, numSampleSlots - 1);
    settings.octave = std::clamp (settings.octave, -1, 1);
    settings.cutoff = limitToRange (settings.cutoff, 35.0f, 16000.0f);
    settings.resonance = limitToRange (settings.resonance, 0.0f, 1.0f);
    settings.envelope = limitToRange (settings.envelope, 0.0f, 1.0f);
    settings.decay = limitToRange (settings.decay, 40.0f, 1800.0f);
    settings.accent = limitToRange (settings.accent, 0.0f, 1.0f);
    settings.glide = limitToRange (settings.glide, 0.0f, 500.0f);
    settings.drive = limitToRange (settings.drive, 0.0f, 30.0f);
    settings.output = limitToRange (settings.output, -24.0f, 6.0f);

    // The glide time is where the pitch has covered 99 % of the way (4.6 time constants); 1 ms at the least.
    const double tau = std::max ((double) settings.glide / 1000.0 / 4.6, 0.001);
    glideCoef = 1.0 - std::exp (-1.0 / (tau * sampleRate));

    if (settings.sampleIndex != previousSampleIndex)
    {
        // The held keys belong to the old sample; the new one sounds from the next note-on.
        allNotesOff();
    }
    else if (settings.octave != previousOctave && currentNote >= 0)
    {
        mainVoice.targetRate = noteToRate (currentNote);
    }

    if (!juce::exactlyEqual (settings.drive, shaperTableDrive) || settings.distortion != shaperTableDistortion)
    {
        shaperTableDrive = settings.drive;
        shaperTableDistortion = settings.distortion;
        rebuildShaperTable();
    }
}

void SynthEngine::prepare (double newSampleRate, int maximumBlockSize)
{
    // A rate that is not finite would size the delay lines from garbage; treat it like a missing one.
    sampleRate = std::isfinite (newSampleRate) ? std::max (newSampleRate, minimumSampleRate) : minimumSampleRate;
    maxBlockSize = std::max (maximumBlockSize, 1);

    for (auto* buffer : {&voiceBuffer, &reverbBuffer, &mixBuffer})
    {
        buffer->setSize (2, maxBlockSize);
        buffer->clear();
    }
    cutoffPerSample.resize ((size_t) maxBlockSize);
    lowPassPerSample.resize ((size_t) maxBlockSize);
    glueLevels.resize ((size_t) maxBlockSize);

    oversampling.initProcessing ((size_t) maxBlockSize);

    {
        const auto response = generateImpulseResponse (sampleRate);
        juce::AudioBuffer<float> responseBuffer (2, (int) response.left.size());
        std::copy (response.left.begin(), response.left.end(), responseBuffer.getWritePointer (0));
        std::copy (response.right.begin(), response.right.end(), responseBuffer.getWritePointer (1));
        // The response is already normalised; loading before prepare lets prepare install it at once.
        reverb.loadImpulseResponse (std::move (responseBuffer), sampleRate, juce::dsp::Convolution::Stereo::yes,
                                    juce::dsp::Convolution::Trim::no, juce::dsp::Convolution::Normalise::no);
    }
    reverb.prepare ({sampleRate, (juce::uint32) std::max (maxBlockSize, smallestReverbPartition), 2});

    // Two seconds, plus room for the interpolated read one sample behind the tap.
    const auto delayLength = (size_t) ((uint64_t) std::ceil (2.0 * sampleRate) + 2);
    delayLineL.assign (delayLength, 0.0f);
    delayLineR.assign (delayLength, 0.0f);

    updateVoiceRateConstants();
    smoothCoef18ms = 1.0 - std::exp (-1.0 / (sampleRate * 0.018));
    smoothCoef22ms = 1.0 - std::exp (-1.0 / (sampleRate * 0.022));

    for (size_t i = 0; i < std::size (fixedFilters); ++i)
    {
        const auto& design = fixedFilters[i];
        designBiquad (filters[i + 1], design.type, design.frequency, design.q, design.gainDb, sampleRate);
    }

    // Butterworth high-passes far below the lowest note: no offset, and within 0.003 dB from 20 Hz up.
    for (auto* blocker : {&shaperDcBlocker, &outputDcBlocker})
        designBiquad (*blocker, BiquadType::highPass, dcBlockerHz, butterworthResonanceDb, 0.0, sampleRate);

    glueCompressor.setup (sampleRate, -14.0, 8.0, 2.6, 0.004, 0.105);
    limiter.setup (sampleRate, -1.2, 1.4, 20.0, 0.001, 0.055);

    reset();

    // Recomputes the glide for the new rate and builds the shaper table if it is stale; the sample and octave
    // are unchanged, so nothing is released or re-pitched.
    const auto current = settings;
    setParameters (current);

    resetSmoothersToTargets();
}

void SynthEngine::updateVoiceRateConstants()
{
    samplePeriod = 1.0 / sampleRate;
    settleCoef = 1.0 - std::exp (-1.0 / (sampleRate * 0.006));
}

void SynthEngine::resetSmoothersToTargets()
{
    driveGain = settings.distortion ? (double) settings.drive / 10.0 + 1.0 : 1.0;
    outputGain = std::pow (10.0, (double) settings.output / 20.0);
    delaySend = settings.delay ? 0.3 : 0.0;
    reverbSend = settings.reverb ? 0.34 : 0.0;
    resonanceDb = std::pow ((double) settings.resonance, 1.7) * 11.0 + 0.72;
}

void SynthEngine::reset()
{
    mainVoice = Voice{};
    tailVoices.fill (Voice{});
    tailWriteIndex = 0;
    currentNote = -1;

    heldNoteCount = 0;

    filterEnvTime = 10.0;
    pitchBend = 0.0;

    resetSmoothersToTargets();

    for (auto& filter : filters)
        filter.clear();
    shaperDcBlocker.clear();
    outputDcBlocker.clear();

    reverb.reset();
    oversampling.reset();

    glueCompressor.envelope = 0.0;
    limiter.envelope = 0.0;

    std::fill (delayLineL.begin(), delayLineL.end(), 0.0f);
    std::fill (delayLineR.begin(), delayLineR.end(), 0.0f);
    delayWriteIndex = 0;
    pendingBuffer = nullptr;
    pendingCount = 0;

    peakLevel.store (0.0f);
    for (auto& value : scopeBuffer)
        value.store (0.0f, std::memory_order_relaxed);
    scopeWritePosition.store (0, std::memory_order_relaxed);
}

int SynthEngine::latencySamples() const { return (int) std::ceil (oversampling.getLatencyInSamples()); }
