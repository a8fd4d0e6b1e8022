#pragma once

#include <juce_graphics/juce_graphics.h>

// Where the page places its live controls, in panel pixels (one pixel per design unit of the skin): the
// panel image prints each control's resting plate exactly there.
namespace artgen::layout
{
using Rect = juce::Rectangle<float>;

constexpr int panelSize = 1254;

inline const Rect logo{25, 7, 152, 122};
inline const Rect title{217, 30, 340, 92};
inline const Rect generate{568, 0, 139, 137};
inline const Rect generateHint{713, 26, 144, 78};
inline const Rect midiDrop{876, 29, 229, 74};
inline const Rect stop{1119, 29, 129, 74};

inline const Rect rackTitle{20, 198, 248, 48};
inline const Rect presetBrowser{289, 191, 531, 58};
inline const Rect presetPrevious{299, 200, 46, 42};
inline const Rect presetDisplay{355, 200, 285, 42};
inline const Rect presetNext{649, 200, 45, 42};
inline const Rect shuffle{707, 200, 104, 42};
inline const Rect patternStyleLabel{835, 184, 240, 72};
inline const Rect patternStyle{835, 209, 240, 46};
inline const Rect octaveCaption{1091, 180, 160, 18};
inline const Rect octave{1090, 205, 164, 57};

inline const Rect sampleBank{31, 318, 1210, 42};
constexpr int sampleCount = 20;
constexpr float sampleGap = 7.0f;

inline const Rect screen{493, 465, 283, 283};

inline const Rect effectsCopy{38, 858, 170, 46};
inline const Rect distortion{231, 855, 176, 50};
inline const Rect delay{417, 855, 120, 50};
inline const Rect reverb{547, 855, 135, 50};

inline const Rect patternLength{50, 978, 177, 70};
inline const Rect patternCopy{50, 1065, 177, 70};
inline const Rect patternStatus{50, 1093, 177, 50};
constexpr float statusSourceOffset = -83.0f; // the status patch shows the metal this far above itself
inline const Rect patternGrid{239, 965, 790, 243};
inline const Rect togglePiano{1050, 1024, 189, 75};
inline const Rect coverPatch{1042, 1102, 204, 62};
constexpr float coverSourceOffset = 56.0f; // the cover patch shows the metal this far below itself

struct Knob
{
    const char* id;
    const char* caption;
    float kx, ky;
    float minimum, maximum, artworkValue;
    const char* lowLegend;
    const char* highLegend;

    Rect box() const { return {kx, ky, 124, 167}; }
    Rect dial() const { return {kx + 14, ky + 28, 99, 99}; }
    Rect cap() const { return {kx + 27, ky + 44, 73, 73}; }
    Rect readout() const { return {kx + 21, ky + 133, 82, 25}; }
    juce::Point<float> centre() const { return cap().getCentre(); }

    // The pointer's angle at the artwork value, in degrees clockwise from straight up.
    float artworkAngle() const { return -135.0f + 270.0f * (artworkValue - minimum) / (maximum - minimum); }
};

inline const Knob knobs[] = {
    {"cutoff", "Cutoff", 78, 431, 35, 16000, 420, "35", "16k"},
    {"resonance", "Resonance", 293, 431, 0, 100, 72, "0", "100"},
    {"envelope", "Envelope", 78, 621, 0, 100, 62, "0", "100"},
    {"decay", "Decay", 293, 621, 40, 1800, 280, "40", "1.8s"},
    {"accent", "Accent", 854, 431, 0, 100, 72, "0", "100"},
    {"glide", "Glide", 1069, 431, 0, 500, 85, "0", "500"},
    {"drive", "Drive", 854, 621, 0, 30, 8, "0", "30"},
    {"output", "Output", 1069, 621, -24, 6, -6, "-24", "+6"},
};

constexpr float capRadius = 36.5f;
} // namespace artgen::layout
