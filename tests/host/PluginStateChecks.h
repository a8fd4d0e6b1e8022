#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <gtest/gtest.h>

#include <cmath>

/** The plain ranges of the fifteen parameters, as the plug-in saves them. */
struct PlainRange
{
    const char* id;
    double start, end;
    bool whole; // a choice or a switch
};

inline constexpr PlainRange plainRanges[] = {
    {"sample", 0, 19, true},   {"octave", 0, 2, true},       {"cutoff", 35, 16000, false},  {"resonance", 0, 1, false},
    {"envelope", 0, 1, false}, {"decay", 40, 1800, false},   {"accent", 0, 1, false},       {"glide", 0, 500, false},
    {"drive", 0, 30, false},   {"output", -24, 6, false},    {"distortion", 0, 1, true},    {"delay", 0, 1, true},
    {"reverb", 0, 1, true},    {"patternStyle", 0, 5, true}, {"patternLength", 0, 1, true},
};

/** Every parameter the host sees lies in 0..1, and the plug-in's saved state holds each of the fifteen once, as a
    finite number in its range (a whole one for the choices and switches), with a legal pattern. */
inline void expectSaneState (juce::AudioProcessor& plugin, const juce::XmlElement& saved)
{
    for (auto* parameter : plugin.getParameters())
    {
        const float value = parameter->getValue();
        EXPECT_TRUE (std::isfinite (value) && value >= 0.0f && value <= 1.0f)
            << parameter->getName (64) << " reads " << value;
    }

    for (const auto& range : plainRanges)
    {
        int found = 0;
        for (auto* param : saved.getChildWithTagNameIterator ("PARAM"))
        {
            if (param->getStringAttribute ("id") != range.id)
                continue;
            ++found;
            const double value = param->getDoubleAttribute ("value", std::nan (""));
            EXPECT_TRUE (std::isfinite (value) && value >= range.start && value <= range.end)
                << range.id << " = " << param->getStringAttribute ("value");
            if (range.whole)
                EXPECT_EQ (value, std::round (value)) << range.id;
        }
        EXPECT_EQ (found, 1) << range.id;
    }

    for (int i = 0; i < 32; ++i)
    {
        const auto prefix = "patternStep" + juce::String (i);
        const int note = saved.getIntAttribute (prefix + "Note");
        const double velocity = saved.getDoubleAttribute (prefix + "Velocity");
        const double gate = saved.getDoubleAttribute (prefix + "Gate");
        EXPECT_TRUE (note >= -1 && note <= 127) << prefix;
        EXPECT_TRUE (velocity >= 0.01 - 1e-7 && velocity <= 1.0) << prefix;
        EXPECT_TRUE (gate >= 0.1 - 1e-7 && gate <= 1.0) << prefix;
    }
}
