#include "SynthEngine.h"

void SynthEngine::render (juce::AudioBuffer<float>&, int, int) {}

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
