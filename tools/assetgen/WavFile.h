#pragma once

#include <juce_core/juce_core.h>

#include <vector>

namespace assetgen
{
/** A canonical RIFF/WAVE file: a 16-byte PCM format chunk and the data chunk, nothing else. Both channels carry
    the same mono signal, rounded to 16 bits. */
juce::MemoryBlock makeStereoWav16 (const std::vector<float>& mono, int sampleRate);
} // namespace assetgen
