#include "SynthEngine.h"

#include <algorithm>
#include <cmath>

SynthEngine::SynthEngine() : oversampling (2, 2, juce::dsp::Oversampling<float>::filterHalfBandPolyphaseIIR, true, true)
{
}

SynthEngine::~SynthEngine() = default;

void SynthEngine::setParameters (const EngineSettings& newSettings)
{
    settings = newSettings;
    settings.sampleIndex = std::clamp (settings.sampleIndex, 0, numSampleSlots - 1);
    settings.octave = std::clamp (settings.octave, -1, 1);
}

void SynthEngine::prepare (double newSampleRate, int maximumBlockSize)
{
    sampleRate = std::max (newSampleRate, 8000.0);
    maxBlockSize = std::max (maximumBlockSize, 1);
    oversampling.initProcessing ((size_t) maxBlockSize);
}

void SynthEngine::reset() { oversampling.reset(); }

int SynthEngine::latencySamples() const { return (int) std::ceil (oversampling.getLatencyInSamples()); }
