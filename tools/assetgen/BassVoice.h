#pragma once

#include <vector>

namespace assetgen
{
enum class Wave
{
    none,
    saw,
    square,
    pulse,
    triangle,
    sine,
    sweptSync, // a sine at a higher, sweeping ratio, restarted and faded out by every cycle of the fundamental
    foldedSine // a sine through a sine wavefolder whose gain sweeps
};

enum class FilterType
{
    ladder24, // four-pole transistor-ladder style low-pass
    svf12     // two-pole state-variable low-pass
};

/** One oscillator of the voice. Ratio multiplies the note's frequency; it is 1 or a whole number, so the sum of
    all layers always repeats at the note's own period. */
struct Layer
{
    Wave wave = Wave::none;
    double level = 1.0;
    double ratio = 1.0;
    double shapeStart = 0.5; // pulse width, sync ratio or fold gain at the onset
    double shapeEnd = 0.5;   // ... and where it settles
    double shapeTime = 0.2;  // time constant of that movement, in seconds
};

/** Everything that makes one one-shot: an analogue-style mono voice rendered offline. */
struct Recipe
{
    const char* name = "";
    int rootNote = 36;
    int frames = 61062;

    Layer layerA, layerB;
    double subSine = 0.0; // a sine at the fundamental under the layers

    double pitchDropSemitones = 0.0; // starts this far above the note and falls onto it
    double pitchDropTime = 0.007;
    double pitchDropEnd = 0.018; // ... and is on it by then, so that the note holds its root from its first period

    double clickLevel = 0.0; // a short filtered noise burst at the onset
    double clickTime = 0.004;

    double drive = 1.0;     // saturation before the filter
    double asymmetry = 0.0; // bias of that saturation: even harmonics
    double postDrive = 0.0; // soft clip after the filter (0 = none)

    FilterType filter = FilterType::ladder24;
    double cutoffRatio = 4.0; // resting cutoff as a multiple of the fundamental
    double envOctaves = 3.0;  // how far the envelope opens the cutoff
    double envAttack = 0.0;   // seconds; 0 = the envelope starts open
    double envDecay = 0.2;    // seconds
    double resonance = 0.2;   // 0 .. 0.9

    double ampAttack = 0.0015; // seconds
    double ampDecay = 0.5;     // main decay time constant, seconds
    double ampPunch = 0.0;     // share of a fast initial decay
    double ampPunchTime = 0.06;
};

/** Frequency of a MIDI note in equal temperament, A4 = 440 Hz. */
double noteFrequency (int midiNote);

/** Renders a recipe as mono float samples at 44100 Hz, recipe.frames long, peak-normalised below full scale,
    starting at the first frame and faded to silence by the last. */
std::vector<float> renderVoice (const Recipe& recipe, unsigned int noiseSeed);
} // namespace assetgen
