#include "ZarnixAudioProcessorEditor.h"

#include "processor/ZarnixAudioProcessor.h"

#include <cmath>
#include <limits>

// The page's events, read defensively: a payload that is not an object is ignored, a missing key or a JSON null
// reads as its default, and every value is clamped or snapped by the processor, never rejected here.

namespace
{
// Every number is read as a double, whatever the page sent (an int, an int64, a double, a bool or a string holding a
// number), and narrowed here with saturation: the framework's own int conversion of a large double or int64
// overflows. A value that is not a number reads like a missing one.
double readNumberProperty (const juce::DynamicObject& object, const juce::Identifier& key, double defaultValue)
{
    const auto& value = object.getProperty (key);
    if (value.isVoid())
        return defaultValue;
    const auto number = static_cast<double> (value);
    return std::isnan (number) ? defaultValue : number;
}

float readFloatProperty (const juce::DynamicObject& object, const juce::Identifier& key, float defaultValue)
{
    constexpr double largest = std::numeric_limits<float>::max();
    return (float) juce::jlimit (-largest, largest, readNumberProperty (object, key, defaultValue));
}

// Truncated towards zero like the framework's int conversion, then held inside int's range, so that the
// processor's own clamps see 3e9 as large and -3e9 as small.
int readIntProperty (const juce::DynamicObject& object, const juce::Identifier& key)
{
    constexpr int lowest = std::numeric_limits<int>::min(), highest = std::numeric_limits<int>::max();
    const double number = std::trunc (readNumberProperty (object, key, 0.0));
    if (number <= (double) lowest)
        return lowest;
    return number >= (double) highest ? highest : (int) number;
}
} // namespace

void ZarnixAudioProcessorEditor::handleParameterEvent (const juce::var& payload)
{
    auto* object = payload.getDynamicObject();
    if (object == nullptr)
        return;

    const auto id = object->getProperty ("id").toString();
    const float value = readFloatProperty (*object, "value", 0.0f);
    audioProcessor.setParameterValue (id, value);
}

void ZarnixAudioProcessorEditor::handlePatternEvent (const juce::var& payload)
{
    auto* object = payload.getDynamicObject();
    if (object == nullptr)
        return;

    zarnix::PatternState pattern;
    zarnix::fillDefaultSteps (pattern.steps);
    pattern.revision = 0;
    pattern.length = readIntProperty (*object, "length");

    if (const auto* steps = object->getProperty ("steps").getArray())
    {
        const int count = juce::jmin (steps->size(), zarnix::PatternState::maxSteps);
        for (int i = 0; i < count; ++i)
        {
            auto* stepObject = steps->getReference (i).getDynamicObject();
            if (stepObject == nullptr)
                continue; // stays a rest

            auto& step = pattern.steps[(size_t) i];
            step.note = readIntProperty (*stepObject, "note"); // a step without "note" is note 0, not a rest
            step.velocity = readFloatProperty (*stepObject, "velocity", 0.8f);
            step.gate = readFloatProperty (*stepObject, "gate", 0.78f);
            step.accent = stepObject->getProperty ("accent");
            step.slide = stepObject->getProperty ("slide");
        }
    }

    audioProcessor.setPattern (pattern);
}

void ZarnixAudioProcessorEditor::handleTransportEvent (const juce::var& payload)
{
    auto* object = payload.getDynamicObject();
    if (object == nullptr)
        return;

    const bool restart = object->getProperty ("restart");
    const bool playing = object->getProperty ("playing");
    audioProcessor.setTransportPlaying (playing, restart);
}

void ZarnixAudioProcessorEditor::handleNoteEvent (const juce::var& payload)
{
    auto* object = payload.getDynamicObject();
    if (object == nullptr)
        return;

    const bool on = object->getProperty ("on");
    const float velocity = readFloatProperty (*object, "velocity", 0.85f);
    const int note = readIntProperty (*object, "note");
    audioProcessor.queuePreviewNote (note, velocity, on);
}
