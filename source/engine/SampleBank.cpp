#include "SynthEngine.h"

#include <BinaryData.h>
#include <juce_audio_formats/juce_audio_formats.h>

#include <algorithm>
#include <limits>

namespace
{
// The bank in slot order: the embedded file each slot decodes and the note at which it sounds unshifted.
constexpr std::array<const char*, SynthEngine::numSampleSlots> sampleResourceNames{
    "sample01_wav", "sample02_wav", "sample03_wav", "sample04_wav", "sample05_wav", "sample06_wav", "sample07_wav",
    "sample08_wav", "sample09_wav", "sample10_wav", "sample11_wav", "sample12_wav", "sample13_wav", "sample14_wav",
    "sample15_wav", "sample16_wav", "sample17_wav", "sample18_wav", "sample19_wav", "sample20_wav"};

constexpr std::array<int32_t, SynthEngine::numSampleSlots> sampleRootNotes{36, 36, 36, 48, 48, 36, 36, 36, 36, 36,
                                                                           36, 36, 36, 48, 36, 48, 36, 48, 36, 48};

bool decodeInto (SampleSlot& slot, juce::AudioFormatManager& formats, const char* data, int size, int32_t rootNote)
{
    if (data == nullptr || size <= 0)
        return false;

    // The stream reads the embedded bytes where they are; the reader owns and releases it.
    std::unique_ptr<juce::AudioFormatReader> reader (
        formats.createReaderFor (std::make_unique<juce::MemoryInputStream> (data, (size_t) size, false)));
    if (reader == nullptr || reader->lengthInSamples <= 0)
        return false;

    const auto frames = (int) std::min (reader->lengthInSamples, (juce::int64) std::numeric_limits<int>::max());

    slot.buffer.setSize (2, frames);
    slot.buffer.clear();
    // Frames the reader cannot deliver stay silent, so its result needs no check.
    reader->read (&slot.buffer, 0, frames, 0, true, true);
    if (reader->numChannels == 1)
        slot.buffer.copyFrom (1, 0, slot.buffer, 0, 0, frames);

    slot.sourceSampleRate = reader->sampleRate;
    slot.rootNote = rootNote;
    return true;
}
} // namespace

void SynthEngine::loadSamples() { loadSamples (&BinaryData::getNamedResource); }

void SynthEngine::loadSamples (ResourceLookup lookup)
{
    juce::AudioFormatManager formats;
    formats.registerBasicFormats();
    bool allLoaded = true;

    for (size_t i = 0; i < samples.size(); ++i)
    {
        int size = 0;
        const char* data = lookup != nullptr ? lookup (sampleResourceNames[i], size) : nullptr;
        if (!decodeInto (samples[i], formats, data, size, sampleRootNotes[i]))
            allLoaded = false;
    }

    samplesReady = allLoaded;
}
