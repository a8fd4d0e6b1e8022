#pragma once

#include <juce_audio_formats/juce_audio_formats.h>

#include <cstring>
#include <functional>

// Small WAV files built in memory with the framework's own writer, and a look into a file's chunks.

/** A 16-bit PCM WAV of numFrames frames; sampleAt (channel, frame) gives each value. */
inline juce::MemoryBlock makeWav (int numChannels, double sampleRate, int numFrames,
                                  const std::function<float (int, int)>& sampleAt)
{
    juce::MemoryBlock bytes;
    {
        std::unique_ptr<juce::OutputStream> stream = std::make_unique<juce::MemoryOutputStream> (bytes, false);
        const auto options = juce::AudioFormatWriterOptions{}
                                 .withSampleRate (sampleRate)
                                 .withNumChannels (numChannels)
                                 .withBitsPerSample (16);
        auto writer = juce::WavAudioFormat().createWriterFor (stream, options);
        if (writer == nullptr)
            return {};

        juce::AudioBuffer<float> audio (numChannels, numFrames);
        for (int c = 0; c < numChannels; ++c)
            for (int n = 0; n < numFrames; ++n)
                audio.setSample (c, n, sampleAt (c, n));
        writer->writeFromAudioSampleBuffer (audio, 0, numFrames);
    }
    return bytes;
}

/** Offset of the body of the first chunk with this id in a RIFF/WAVE file, and its declared size; -1 if none. */
inline std::pair<int, int> findWavChunk (const char* data, int size, const char* id)
{
    if (size < 12 || std::memcmp (data, "RIFF", 4) != 0 || std::memcmp (data + 8, "WAVE", 4) != 0)
        return {-1, 0};
    for (int pos = 12; pos + 8 <= size;)
    {
        const auto chunkSize = (int) juce::ByteOrder::littleEndianInt (data + pos + 4);
        if (std::memcmp (data + pos, id, 4) == 0)
            return {pos + 8, chunkSize};
        if (chunkSize < 0)
            break;
        pos += 8 + chunkSize + (chunkSize & 1);
    }
    return {-1, 0};
}
