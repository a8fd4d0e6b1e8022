#include "PluginState.h"
#include "ParameterIds.h"
#include "StateTextCheck.h"
#include "StoredText.h"
#include "UnknownStateContent.h"
#include "ZarnixAudioProcessor.h"

#include <cmath>
#include <limits>

namespace
{
const juce::Identifier savedPatternLength{"savedPatternLength"};
const juce::Identifier savedPatternRevision{"savedPatternRevision"};
const juce::Identifier parameterIdProperty{"id"};
const juce::Identifier parameterValueProperty{"value"};

constexpr size_t numParameters = std::size (ParameterIds::all);

/** The plain value a parameter takes from a stored number: its default when the text held no number, else the
    number limited to the range (an infinite one to its end) and snapped as the parameter snaps, so that it is a
    value the parameter can hold exactly. */
float plainValueFor (const juce::RangedAudioParameter& parameter, std::optional<double> stored)
{
    if (!stored.has_value() || std::isnan (*stored))
        return parameter.convertFrom0to1 (parameter.getDefaultValue());

    const auto& range = parameter.getNormalisableRange();
    const double limited = juce::jlimit ((double) range.start, (double) range.end, *stored);
    return parameter.convertFrom0to1 (parameter.convertTo0to1 ((float) limited));
}

/** A stored double as a float; one beyond the float range becomes infinite instead of undefined. */
float narrowToFloat (double value)
{
    constexpr double largest = std::numeric_limits<float>::max();
    if (value > largest)
        return std::numeric_limits<float>::infinity();
    if (value < -largest)
        return -std::numeric_limits<float>::infinity();
    return (float) value;
}
} // namespace

juce::String stepPropertyName (int stepIndex, const juce::String& suffix)
{
    return "patternStep" + juce::String (stepIndex) + suffix;
}

void ZarnixAudioProcessor::getStateInformation (juce::MemoryBlock& destData)
{
    reportQuantisedSwitches(); // the host then reads back what is saved here

    auto state = apvts.copyState();
    savePatternToTree (state);
    if (const auto xml = state.createXml())
        copyXmlToBinary (*xml, destData);
}

void ZarnixAudioProcessor::setStateInformation (const void* data, int sizeInBytes)
{
    // The framework's parser and trees trust the text's shape; a state beyond what any version could write is
    // ignored before they see it, and unknown content is kept only up to a bound.
    if (!StateTextCheck::isAcceptableState (data, sizeInBytes))
        return;
    const auto xml = getXmlFromBinary (data, sizeInBytes);
    if (xml == nullptr)
        return;
    UnknownStateContent::dropExcess (*xml);

    auto state = juce::ValueTree::fromXml (*xml);
    if (!state.hasType (apvts.state.getType()))
        return;

    // The framework's tree loader reads every child that names a parameter, with a number parser that overflows
    // on long exponents, and keeps the current value of a parameter the state lacks. So every such child gets
    // the finished number here, and a missing parameter its default, before the tree is handed over.
    std::array<float, numParameters> restored{};
    std::array<bool, numParameters> present{};
    for (auto child : state)
    {
        const int index = ParameterIds::indexOf (child.getProperty (parameterIdProperty).toString());
        if (index < 0)
            continue;

        const auto* parameter = apvts.getParameter (ParameterIds::all[index]);
        const auto stored = child.hasProperty (parameterValueProperty)
                                ? StoredText::readNumber (child.getProperty (parameterValueProperty).toString())
                                : std::nullopt;
        restored[(size_t) index] = plainValueFor (*parameter, stored);
        present[(size_t) index] = true; // the framework adopts the last child naming a parameter
        child.setProperty (parameterValueProperty, (double) restored[(size_t) index], nullptr);
    }
    for (size_t i = 0; i < numParameters; ++i)
    {
        if (present[i])
            continue;
        restored[i] = plainValueFor (*apvts.getParameter (ParameterIds::all[i]), std::nullopt);
        juce::ValueTree child ("PARAM");
        child.setProperty (parameterIdProperty, ParameterIds::all[i], nullptr);
        child.setProperty (parameterValueProperty, (double) restored[i], nullptr);
        state.appendChild (child, nullptr);
    }

    apvts.replaceState (state);

    // The framework skips a value that is approximately the current one, so a parameter could keep what a host
    // wrote before (an unquantised switch, a float a few units in the last place away). Set each exactly.
    for (size_t i = 0; i < numParameters; ++i)
    {
        auto* parameter = apvts.getParameter (ParameterIds::all[i]);
        const float normalised = parameter->convertTo0to1 (restored[i]);
        if (!juce::exactlyEqual (parameter->getValue(), normalised))
            parameter->setValueNotifyingHost (normalised);
        // The tree's copy of the plain value follows only changes beyond its tolerance; it must be exact too.
        auto* plain = apvts.getRawParameterValue (ParameterIds::all[i]);
        if (!juce::exactlyEqual (plain->load(), restored[i]))
            plain->store (restored[i]);
    }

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
    // Properties are read as the framework's var would read them, without its number parser.
    const auto readInt = [&state] (const juce::Identifier& name, int fallback)
    {
        const auto* value = state.getPropertyPointer (name);
        return value == nullptr ? fallback : value->isString() ? StoredText::readInt (value->toString()) : (int) *value;
    };
    const auto readDouble = [&state] (const juce::Identifier& name, double fallback)
    {
        const auto* value = state.getPropertyPointer (name);
        return value == nullptr    ? fallback
               : value->isString() ? StoredText::readDouble (value->toString())
                                   : (double) *value;
    };
    const auto readBool = [&state] (const juce::Identifier& name)
    {
        const auto* value = state.getPropertyPointer (name);
        return value != nullptr && (value->isString() ? StoredText::readBool (value->toString()) : (bool) *value);
    };

    zarnix::PatternState pattern;
    zarnix::fillDefaultSteps (pattern.steps);
    pattern.length = readInt (savedPatternLength, 32);

    const zarnix::PatternStep defaults;
    for (int i = 0; i < zarnix::PatternState::maxSteps; ++i)
    {
        auto& step = pattern.steps[(size_t) i];
        step.note = readInt (stepPropertyName (i, "Note"), defaults.note);
        step.velocity = narrowToFloat (readDouble (stepPropertyName (i, "Velocity"), (double) defaults.velocity));
        step.gate = narrowToFloat (readDouble (stepPropertyName (i, "Gate"), (double) defaults.gate));
        step.accent = readBool (stepPropertyName (i, "Accent"));
        step.slide = readBool (stepPropertyName (i, "Slide"));
    }
    setPattern (pattern);
}
