#pragma once

#include <juce_audio_basics/juce_audio_basics.h>
#include <juce_core/juce_core.h>

/** What to play and how. The defaults render the demo pattern with the default sound. */
struct RenderRequest
{
    int sampleSlot = -1; // 0..19; -1 keeps the processor's default
    double sampleRate = 44100.0;
    int blockSize = 512;
    double bpm = 132.0;
    double seconds = -1.0; // < 0: a length that suits the material
    juce::File midiFile;   // plays this file instead of the demo pattern
    int note = -1;         // >= 0: one note held for holdSeconds instead
    double holdSeconds = 1.0;
    float velocity = 0.8f;
};

struct RenderResult
{
    juce::AudioBuffer<float> audio;
    juce::String error; // empty on success
};

/** Runs a fresh processor block by block: the sequencer with its transport on, or the MIDI events of a file or
    of a single note. */
RenderResult renderOffline (const RenderRequest& request);

/** 24-bit stereo WAV; false when the file cannot be written. */
bool writeWavFile (const juce::AudioBuffer<float>& audio, double sampleRate, const juce::File& file);
