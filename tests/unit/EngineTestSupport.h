#pragma once

#include "support/Inspectors.h"

#include <memory>

/** An engine whose twenty slots hold a short constant one-shot, so that notes really sound. */
inline std::unique_ptr<SynthEngine> makeEngineWithSamples (double sampleRate = 44100.0, int blockSize = 512)
{
    auto engine = std::make_unique<SynthEngine>();
    for (auto& slot : SynthEngineInspector::samples (*engine))
    {
        slot.buffer.setSize (1, 22050);
        slot.buffer.clear();
        for (int i = 0; i < slot.buffer.getNumSamples(); ++i)
            slot.buffer.setSample (0, i, 0.5f);
    }
    engine->prepare (sampleRate, blockSize);
    return engine;
}
