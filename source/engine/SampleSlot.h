#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

#include <cstdint>

/** One decoded one-shot of the sample bank. An empty buffer means the slot failed to load. */
struct SampleSlot
{
    juce::AudioBuffer<float> buffer;
    double sourceSampleRate = 44100.0;
    int32_t rootNote = 36; // the note that plays at the recorded speed
};
