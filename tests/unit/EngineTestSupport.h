#pragma once

#include "support/Inspectors.h"

#include <memory>

/** Fills a slot with a constant one-shot (so that a voice's output is its amplitude times the value), root note 36
    recorded at 44.1 kHz. */
inline void fillSlot (SampleSlot& slot, int channels, int frames, float value)
{
    slot.buffer.setSize (channels, frames);
    for (int ch = 0; ch < channels; ++ch)
        juce::FloatVectorOperations::fill (slot.buffer.getWritePointer (ch), value, frames);
    slot.sourceSampleRate = 44100.0;
    slot.rootNote = 36;
}

/** An engine whose twenty slots hold a short constant one-shot, so that notes really sound. */
inline std::unique_ptr<SynthEngine> makeEngineWithSamples (double sampleRate = 44100.0, int blockSize = 512)
{
    auto engine = std::make_unique<SynthEngine>();
    for (auto& slot : SynthEngineInspector::samples (*engine))
        fillSlot (slot, 1, 22050, 0.5f);
    engine->prepare (sampleRate, blockSize);
    return engine;
}
