/*
 * Builds a WAV image in memory: header fields sized from the sample count, then each mono sample
 * rounded once and written to both channels.
 */
#include "WavFile.h"

#include <algorithm>
#include <cmath>

namespace assetgen
{
juce::MemoryBlock makeStereoWav16 (const std::vector<float>& mono, int sampleRate)
{
    constexpr int channels = 2;
    constexpr int bytesPerFrame = channels * 2;
    const auto dataBytes = (int) mono.size() * bytesPerFrame;

    juce::MemoryOutputStream out;
    out.write ("RIFF", 4);
    // The RIFF size excludes its own first 8 bytes, so two samples give 36 + 8 = 44.
    out.writeInt (36 + dataBytes);
    out.write ("WAVE", 4);
    out.write ("fmt ", 4);
    out.writeInt (16);
    out.writeShort (1); // integer PCM
    out.writeShort ((short) channels);
    out.writeInt (sampleRate);
    out.writeInt (sampleRate * bytesPerFrame);
    out.writeShort ((short) bytesPerFrame);
    out.writeShort (16);
    out.write ("data", 4);
    out.writeInt (dataBytes);

    for (float x : mono)
    {
        // Clamping precedes the narrowing, so 2.0 becomes 32767 instead of wrapping.
        const auto value = (short) std::clamp (std::lround (x * 32767.0f), -32767L, 32767L);
        for (int c = 0; c < channels; ++c)
            out.writeShort (value);
    }
    return out.getMemoryBlock();
}
} // namespace assetgen
