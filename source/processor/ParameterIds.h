#pragma once

#include <juce_core/juce_core.h>

#include <iterator>

/** The parameters' identifiers: in the parameter tree, the saved state, the page's events and the state push. */
namespace ParameterIds
{
inline constexpr const char* sample = "sample";
inline constexpr const char* octave = "octave";
inline constexpr const char* cutoff = "cutoff";
inline constexpr const char* resonance = "resonance";
inline constexpr const char* envelope = "envelope";
inline constexpr const char* decay = "decay";
inline constexpr const char* accent = "accent";
inline constexpr const char* glide = "glide";
inline constexpr const char* drive = "drive";
inline constexpr const char* output = "output";
inline constexpr const char* distortion = "distortion";
inline constexpr const char* delay = "delay";
inline constexpr const char* reverb = "reverb";
inline constexpr const char* patternStyle = "patternStyle";
inline constexpr const char* patternLength = "patternLength";

/** All fifteen, in the order the layout adds them (and hosts list them). */
inline constexpr const char* all[] = {sample,     octave, cutoff, resonance,    envelope,
                                      decay,      accent, glide,  drive,        output,
                                      distortion, delay,  reverb, patternStyle, patternLength};

/** The position of an identifier in `all`, or -1 for a name that is none of them. */
inline int indexOf (const juce::String& id)
{
    for (size_t i = 0; i < std::size (all); ++i)
        if (id == all[i])
            return (int) i;
    return -1;
}

/** The three effect switches, which hold exactly 0 or 1. */
inline constexpr const char* switches[] = {distortion, delay, reverb};
} // namespace ParameterIds
