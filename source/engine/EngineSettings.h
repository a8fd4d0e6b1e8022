#pragma once

#include <cstdint>

/** The engine's copy of the sound parameters, in their plain units. The defaults equal the parameters' defaults. */
struct EngineSettings
{
    int32_t sampleIndex = 7; // one-shot 0..19
    int32_t octave = -1;     // -1, 0 or +1
    float cutoff = 3600.0f;  // Hz
    float resonance = 0.81f;
    float envelope = 0.62f;
    float decay = 280.0f; // ms
    float accent = 0.72f;
    float glide = 85.0f;  // ms
    float drive = 8.0f;   // 0..30, shown as dB
    float output = -3.0f; // dB
    bool distortion = true;
    bool delay = true;
    bool reverb = true;

    bool operator== (const EngineSettings&) const = default;
};
