#include "PluginState.h"
#include "ZarnixAudioProcessor.h"

namespace
{
const juce::Identifier savedPatternLength{"savedPatternLength"};
const juce::Identifier savedPatternRevision{"savedPatternRevision"};
} // namespace

juce::String stepPropertyName (int stepIndex, const juce::String& suffix)
{
    return "patternStep" + juce::String (stepIndex) + suffix;
}

void ZarnixAudioProcessor::getStateInformation (juce::MemoryBlock& destData)
{
    auto state = apvts.copyState();
    savePatternToTree (state);
    if (const auto xml = state.createXml())
        copyXmlToBinary (*xml, destData);
}

void ZarnixAudioProcessor::setStateInformation (const void* data, int sizeInBytes)
{
    const auto xml = getXmlFromBinary (data, sizeInBytes);
    if (xml == nullptr)
        return;

    const auto state = juce::ValueTree::fromXml (*xml);
    if (!state.hasType (apvts.state.getType()))
        return;

    apvts.replaceState (state);
    loadPatternFromTree (state);
}

void ZarnixAudioProcessor::savePatternToTree (juce::ValueTree& state) const
{
    const auto pattern = getPatternSnapshot();
    state.setProperty (savedPatternLength, (int) pattern.length, nullptr);
    state.setProperty (savedPatternRevision, (juce::int64) pattern.revision, nullptr);
    for (int i = 0; i < zarnix::PatternState::maxSteps; ++i)
    {
        const auto& step = pattern.steps[(size_t) i];
        state.setProperty (stepPropertyName (i, "Note"), (int) step.note, nullptr);
        state.setProperty (stepPropertyName (i, "Velocity"), (double) step.velocity, nullptr);
        state.setProperty (stepPropertyName (i, "Gate"), (double) step.gate, nullptr);
        state.setProperty (stepPropertyName (i, "Accent"), step.accent, nullptr);
        state.setProperty (stepPropertyName (i, "Slide"), step.slide, nullptr);
    }
}

void ZarnixAudioProcessor::loadPatternFromTree (const juce::ValueTree& state)
{
    zarnix::PatternState pattern;
    zarnix::fillDefaultSteps (pattern.steps);
    pattern.length = (int) state.getProperty (savedPatternLength, 32);

    const zarnix::PatternStep defaults;
    for (int i = 0; i < zarnix::PatternState::maxSteps; ++i)
    {
        auto& step = pattern.steps[(size_t) i];
        step.note = (int) state.getProperty (stepPropertyName (i, "Note"), defaults.note);
        step.velocity =
            (float) (double) state.getProperty (stepPropertyName (i, "Velocity"), (double) defaults.velocity);
        step.gate = (float) (double) state.getProperty (stepPropertyName (i, "Gate"), (double) defaults.gate);
        step.accent = (bool) state.getProperty (stepPropertyName (i, "Accent"), false);
        step.slide = (bool) state.getProperty (stepPropertyName (i, "Slide"), false);
    }
    setPattern (pattern);
}
