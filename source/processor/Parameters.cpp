/*
 * Defines the plugin's parameters and carries their values to the engine. createParameterLayout
 * builds the list from one helper for each kind of parameter; updateEngineParameters, which
 * processBlock calls at the start of a block, reads the plain values back and passes them on as
 * one EngineSettings. The pattern style and length are not part of those settings;
 * getPatternSnapshot reads the length instead.
 */
#include "ParameterIds.h"
#include "ParameterRanges.h"
#include "StoredText.h"
#include "ZarnixAudioProcessor.h"

#include <cmath>

namespace
{
// The default goes in twice: to the range, whose snap returns it for NaN, and to the parameter as
// its initial value. Both have to agree, or a NaN would reset to something else.
std::unique_ptr<juce::AudioParameterFloat> makeFloat (const char* id, const char* name, float start, float end,
                                                      float skew, float defaultValue, const char* label = nullptr)
{
    auto attributes = juce::AudioParameterFloatAttributes();
    if (label != nullptr)
        attributes = attributes.withLabel (label);
    return std::make_unique<juce::AudioParameterFloat> (juce::ParameterID{id, 1}, name,
                                                        ParameterRanges::continuous (start, end, skew, defaultValue),
                                                        defaultValue, attributes);
}

std::unique_ptr<juce::AudioParameterChoice> makeChoice (const char* id, const char* name,
                                                        const juce::StringArray& choices, int defaultIndex)
{
    return std::make_unique<juce::AudioParameterChoice> (juce::ParameterID{id, 1}, name, choices, defaultIndex);
}

// What a host's typed text means for a switch, read as the framework's boolean parameter reads it.
float switchValueForText (const juce::String& text)
{
    const auto lower = text.toLowerCase();
    for (const auto* on : {"on", "yes", "true"})
        if (lower == TRANS (on))
            return 1.0f;
    for (const auto* off : {"off", "no", "false"})
        if (lower == TRANS (off))
            return 0.0f;
    // Text that is none of the known words is read as a whole number, and anything but zero means
    // on.
    return StoredText::readInt (text) != 0 ? 1.0f : 0.0f;
}

// A switch holds exactly 0 or 1, whatever a host writes: the framework's own boolean parameter would keep an
// unquantised 0.52 and report it back, while acting on 1.
std::unique_ptr<juce::AudioProcessorValueTreeState::Parameter> makeSwitch (const char* id, const char* name,
                                                                           bool defaultValue)
{
    // The text shown turns to On at 0.5, the same threshold the range's snap and
    // updateEngineParameters use, so display and sound agree.
    const auto attributes =
        juce::AudioProcessorValueTreeStateParameterAttributes()
            .withStringFromValueFunction ([] (float value, int)
                                          { return value >= 0.5f ? TRANS ("On") : TRANS ("Off"); })
            .withValueFromStringFunction ([] (const juce::String& text) { return switchValueForText (text); })
            .withBoolean (true)
            .withDiscrete (true);
    return std::make_unique<juce::AudioProcessorValueTreeState::Parameter> (
        juce::ParameterID{id, 1}, name, ParameterRanges::onOff(), defaultValue ? 1.0f : 0.0f, attributes);
}

// Choice parameters report their index as a float. A plain cast would cut an index that arrives as
// 6.9999995 down to 6; rounding gives 7.
int32_t nearestWhole (float value)
{
    return (int32_t) std::round (value); // halves away from zero
}
} // namespace

juce::AudioProcessorValueTreeState::ParameterLayout ZarnixAudioProcessor::createParameterLayout()
{
    namespace id = ParameterIds;

    juce::StringArray sampleChoices;
    // Labels count from 1 but the stored index counts from 0, so the default of 7 below shows as
    // "One-shot 8".
    for (int i = 1; i <= SynthEngine::numSampleSlots; ++i)
        sampleChoices.add ("One-shot " + juce::String (i));

    juce::AudioProcessorValueTreeState::ParameterLayout layout;
    // Keep this order in step with ParameterIds::all. Choices are saved by index, so reordering a
    // list would change what saved states mean. Other code also relies on positions:
    // updateEngineParameters subtracts 1 from the octave index, and getPatternSnapshot takes
    // length index 0 as 16 steps.
    layout.add (makeChoice (id::sample, "One-shot", sampleChoices, 7),
                makeChoice (id::octave, "Octave", {"-1", "0", "+1"}, 0),
                makeFloat (id::cutoff, "Cutoff", 35.0f, 16000.0f, 0.24f, 3600.0f, "Hz"),
                makeFloat (id::resonance, "Resonance", 0.0f, 1.0f, 1.0f, 0.81f),
                makeFloat (id::envelope, "Envelope", 0.0f, 1.0f, 1.0f, 0.62f),
                makeFloat (id::decay, "Decay", 40.0f, 1800.0f, 0.35f, 280.0f, "ms"),
                makeFloat (id::accent, "Accent", 0.0f, 1.0f, 1.0f, 0.72f),
                makeFloat (id::glide, "Glide", 0.0f, 500.0f, 0.4f, 85.0f, "ms"),
                makeFloat (id::drive, "Drive", 0.0f, 30.0f, 1.0f, 8.0f, "dB"),
                makeFloat (id::output, "Output", -24.0f, 6.0f, 1.0f, -3.0f, "dB"),
                makeSwitch (id::distortion, "Distortion", true), makeSwitch (id::delay, "Delay", true),
                makeSwitch (id::reverb, "Reverb", true),
                makeChoice (id::patternStyle, "Pattern style",
                            {"Mixed", "Classic 303", "Hard Acid", "Hypnotic", "Rave", "Dark"}, 3),
                makeChoice (id::patternLength, "Pattern length", {"16", "32"}, 0));
    return layout;
}

// Returns the plain value, such as 3600 for the cutoff, not the normalised one. The id has to be
// one from the layout, because the lookup gives a null pointer for an unknown id and the result is
// dereferenced directly.
float ZarnixAudioProcessor::rawParameterValue (const char* parameterId) const
{
    return apvts.getRawParameterValue (parameterId)->load();
}

void ZarnixAudioProcessor::updateEngineParameters()
{
    namespace id = ParameterIds;

    EngineSettings settings;
    settings.sampleIndex = nearestWhole (rawParameterValue (id::sample));
    // Indexes 0, 1 and 2 become octave shifts of -1, 0 and +1, so the default index 0 plays an
    // octave down.
    settings.octave = nearestWhole (rawParameterValue (id::octave)) - 1;
    settings.cutoff = rawParameterValue (id::cutoff);
    settings.resonance = rawParameterValue (id::resonance);
    settings.envelope = rawParameterValue (id::envelope);
    settings.decay = rawParameterValue (id::decay);
    settings.accent = rawParameterValue (id::accent);
    settings.glide = rawParameterValue (id::glide);
    settings.drive = rawParameterValue (id::drive);
    settings.output = rawParameterValue (id::output);
    settings.distortion = rawParameterValue (id::distortion) >= 0.5f;
    settings.delay = rawParameterValue (id::delay) >= 0.5f;
    settings.reverb = rawParameterValue (id::reverb) >= 0.5f;
    engine.setParameters (settings);
}

// Runs both in processBlock and when the state is saved. The exchange reads and clears a flag in
// one step, so a raised flag is reported by just one of them. Flag i belongs to
// ParameterIds::switches[i], so the two orders must match.
void ZarnixAudioProcessor::reportQuantisedSwitches()
{
    // Setting the value it already holds tells the host (through the wrapper) what the switch took; the
    // wrapper does not pass on a change while it is itself writing the host's value.
    for (size_t i = 0; i < switchWritesToReport.size(); ++i)
        if (switchWritesToReport[i].exchange (false, std::memory_order_relaxed))
            if (auto* parameter = apvts.getParameter (ParameterIds::switches[i]))
                parameter->setValueNotifyingHost (parameter->getValue());
}
