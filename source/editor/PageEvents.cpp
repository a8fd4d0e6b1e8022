#include "ZarnixAudioProcessorEditor.h"

#include "processor/ZarnixAudioProcessor.h"

// The page's events, read defensively: a payload that is not an object is ignored, a missing key or a JSON null
// reads as its default, and every value is clamped or snapped by the processor, never rejected here.

namespace
{
float readFloatProperty (const juce::DynamicObject& object, const juce::Identifier& key, float defaultValue)
{
    const auto& value = object.getProperty (key);
    return value.isVoid() ? defaultValue : (float) static_cast<double> (value);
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
    pattern.length = (int) object->getProperty ("length");

    if (const auto* steps = object->getProperty ("steps").getArray())
    {
        const int count = juce::jmin (steps->size(), zarnix::PatternState::maxSteps);
        for (int i = 0; i < count; ++i)
        {
            auto* stepObject = steps->getReference (i).getDynamicObject();
            if (stepObject == nullptr)
                continue; // stays a rest

            auto& step = pattern.steps[(size_t) i];
            step.note = (int) stepObject->getProperty ("note"); // a step without "note" is note 0, not a rest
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
    const int note = object->getProperty ("note");
    audioProcessor.queuePreviewNote (note, velocity, on);
}
