/*
 * Checks the parameters a host sees against a fixed table, then follows values from a host write
 * through the processor into the engine's settings record. Each test builds its own processor, so
 * nothing carries over from one test to the next. Hosts write normalised values from 0 to 1, while
 * the raw values and the table hold plain ones such as hertz, milliseconds or a choice index. The
 * settings record is read only after an explicit parameter update, and the tests that run audio
 * blocks prepare the processor first. The last tests cover values no parameter can hold, and how
 * the host learns what was kept instead.
 */
#include "processor/ParameterIds.h"
#include "support/Inspectors.h"
#include "support/Parameters.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

namespace
{

// Pushes the current parameter values into the engine before reading, so that a test sees its
// latest writes without running a block. The record is returned by value, so one taken earlier can
// be compared with one taken after further writes.
EngineSettings engineSettingsAfterUpdate (ZarnixAudioProcessor& processor)
{
    ProcessorInspector::updateEngineParameters (processor);
    return SynthEngineInspector::settings (ProcessorInspector::engine (processor));
}

struct ParameterRow
{
    const char* id;
    const char* name;
    const char* kind; // "float", "choice" or "switch"
    // In plain units. For a choice these are indices, so "sample" with 20 entries runs from 0 to
    // 19 and its default of 7 is the entry shown as "One-shot 8".
    float start, end, defaultPlain;
    const char* label;
    // Read for choices only; floats and switches leave it at 0.
    int numChoices;
};

// The host-visible contract: order, names, kinds, ranges, defaults and units.
const ParameterRow parameterTable[] = {
    {"sample", "One-shot", "choice", 0, 19, 7, "", 20},
    {"octave", "Octave", "choice", 0, 2, 0, "", 3},
    {"cutoff", "Cutoff", "float", 35, 16000, 3600, "Hz", 0},
    {"resonance", "Resonance", "float", 0, 1, 0.81f, "", 0},
    {"envelope", "Envelope", "float", 0, 1, 0.62f, "", 0},
    {"decay", "Decay", "float", 40, 1800, 280, "ms", 0},
    {"accent", "Accent", "float", 0, 1, 0.72f, "", 0},
    {"glide", "Glide", "float", 0, 500, 85, "ms", 0},
    {"drive", "Drive", "float", 0, 30, 8, "dB", 0},
    {"output", "Output", "float", -24, 6, -3, "dB", 0},
    {"distortion", "Distortion", "switch", 0, 1, 1, "", 0},
    {"delay", "Delay", "switch", 0, 1, 1, "", 0},
    {"reverb", "Reverb", "switch", 0, 1, 1, "", 0},
    {"patternStyle", "Pattern style", "choice", 0, 5, 3, "", 6},
    {"patternLength", "Pattern length", "choice", 0, 1, 0, "", 2},
};
} // namespace

TEST (Parameters, LayoutMatchesTheHostContractInOrder)
{
    ZarnixAudioProcessor processor;
    const auto& parameters = processor.getParameters();
    // Must stop the test on a mismatch, because the loop below uses one index for both the
    // parameter list and the table, and a longer list would read past the table's end.
    ASSERT_EQ (parameters.size(), (int) std::size (parameterTable));

    for (int i = 0; i < parameters.size(); ++i)
    {
        const auto& row = parameterTable[i];
        SCOPED_TRACE (row.id);
        auto* ranged = dynamic_cast<juce::RangedAudioParameter*> (parameters[i]);
        ASSERT_NE (ranged, nullptr);
        EXPECT_EQ (ranged->getParameterID(), juce::String (row.id));
        EXPECT_EQ (ranged->getName (100), juce::String (row.name));
        EXPECT_EQ (ranged->getLabel(), juce::String (row.label));
        EXPECT_EQ (ranged->getVersionHint(), 1);
        EXPECT_TRUE (ranged->isAutomatable());
        EXPECT_FLOAT_EQ (ranged->getNormalisableRange().start, row.start);
        EXPECT_FLOAT_EQ (ranged->getNormalisableRange().end, row.end);
        // The default is stored normalised, so it is converted back to plain units before it meets
        // the table.
        EXPECT_FLOAT_EQ (ranged->convertFrom0to1 (ranged->getDefaultValue()), row.defaultPlain);
        // The raw value is already plain, so a new processor must hold the default here with no
        // conversion.
        EXPECT_FLOAT_EQ (processor.apvts.getRawParameterValue (row.id)->load(), row.defaultPlain);

        const juce::String kind (row.kind);
        if (kind == "float")
            EXPECT_NE (dynamic_cast<juce::AudioParameterFloat*> (ranged), nullptr);
        else if (kind == "switch")
        {
            // Shown to hosts as the framework shows a boolean parameter: two steps, "Off" and "On".
            EXPECT_TRUE (ranged->isBoolean());
            EXPECT_TRUE (ranged->isDiscrete());
            EXPECT_EQ (ranged->getNumSteps(), 2);
            EXPECT_EQ (ranged->getText (0.0f, 10), "Off");
            EXPECT_EQ (ranged->getText (1.0f, 10), "On");
            EXPECT_FLOAT_EQ (ranged->getValueForText ("on"), 1.0f);
            EXPECT_FLOAT_EQ (ranged->getValueForText ("Off"), 0.0f);
        }
        else
        {
            // Every kind other than "float" and "switch" lands here, so a misspelt kind in the
            // table is tested as a choice.
            auto* choice = dynamic_cast<juce::AudioParameterChoice*> (ranged);
            ASSERT_NE (choice, nullptr);
            EXPECT_EQ (choice->choices.size(), row.numChoices);
        }
        // The shared list of ids must keep the same order as the layout, since it is indexed by
        // the same position.
        EXPECT_EQ (juce::String (ParameterIds::all[i]), juce::String (row.id));
    }
}

TEST (Parameters, ChoiceTexts)
{
    ZarnixAudioProcessor processor;
    // The id must name a choice parameter, because the cast result is used directly. The list
    // comes back as a copy.
    auto choicesOf = [&] (const char* id)
    { return dynamic_cast<juce::AudioParameterChoice*> (processor.apvts.getParameter (id))->choices; };
    EXPECT_EQ (choicesOf ("sample")[0], "One-shot 1");
    EXPECT_EQ (choicesOf ("sample")[7], "One-shot 8");
    EXPECT_EQ (choicesOf ("sample")[19], "One-shot 20");
    EXPECT_EQ (choicesOf ("octave").joinIntoString (","), "-1,0,+1");
    EXPECT_EQ (choicesOf ("patternStyle").joinIntoString (","), "Mixed,Classic 303,Hard Acid,Hypnotic,Rave,Dark");
    EXPECT_EQ (choicesOf ("patternLength").joinIntoString (","), "16,32");
}

// Without skew the middle of the cutoff knob would be (35 + 16000) / 2 = 8017.5 Hz; the skew puts
// it near 924 Hz and gives the low end more travel. The two ends must still land on the range
// limits.
TEST (Parameters, SkewedRangesMapTheKnobMiddle)
{
    ZarnixAudioProcessor processor;
    const struct
    {
        const char* id;
        float middle;
    } cases[] = {{"cutoff", 924.0f}, {"decay", 283.0f}, {"glide", 88.0f}};

    for (const auto& c : cases)
    {
        auto* parameter = processor.apvts.getParameter (c.id);
        EXPECT_NEAR (parameter->convertFrom0to1 (0.5f), c.middle, 1.0f) << c.id;
        EXPECT_FLOAT_EQ (parameter->convertFrom0to1 (0.0f), parameter->getNormalisableRange().start) << c.id;
        EXPECT_FLOAT_EQ (parameter->convertFrom0to1 (1.0f), parameter->getNormalisableRange().end) << c.id;
    }
}

TEST (Parameters, DefaultsGiveTheDefaultEngineSettings)
{
    ZarnixAudioProcessor processor;
    const auto settings = engineSettingsAfterUpdate (processor);
    // Holds the record's own member defaults, which must agree with what the parameter defaults
    // convert to.
    const EngineSettings expected;

    // The framework keeps a skewed default as the round trip through its normalised float, so the cutoff
    // arrives a few ten-thousandths of a hertz away from 3600; everything else is exact.
    EXPECT_EQ (settings.sampleIndex, expected.sampleIndex);
    EXPECT_EQ (settings.octave, expected.octave);
    // Floats near 3600 lie about 0.00024 apart, so this allows roughly eight steps, where
    // EXPECT_FLOAT_EQ would allow four.
    EXPECT_NEAR (settings.cutoff, expected.cutoff, 0.002f);
    EXPECT_FLOAT_EQ (settings.resonance, expected.resonance);
    EXPECT_FLOAT_EQ (settings.envelope, expected.envelope);
    EXPECT_NEAR (settings.decay, expected.decay, 0.0005f);
    EXPECT_FLOAT_EQ (settings.accent, expected.accent);
    EXPECT_NEAR (settings.glide, expected.glide, 0.0005f);
    EXPECT_FLOAT_EQ (settings.drive, expected.drive);
    EXPECT_FLOAT_EQ (settings.output, expected.output);
    EXPECT_EQ (settings.distortion, expected.distortion);
    EXPECT_EQ (settings.delay, expected.delay);
    EXPECT_EQ (settings.reverb, expected.reverb);
    // Pins the record's defaults to literal numbers, so that the record and the parameter layout
    // cannot drift together unnoticed. Octave index 0 appears here as -1.
    EXPECT_EQ (EngineSettings{}, (EngineSettings{7, -1, 3600, 0.81f, 0.62f, 280, 0.72f, 85, 8, -3, true, true, true}));
}

TEST (Parameters, PlainValuesConvertIntoTheRecord)
{
    ZarnixAudioProcessor processor;

    // The octave reaches the engine as its index minus one: index 2 gives +1 and, further down,
    // index 1 gives 0. The sample index passes through unchanged.
    setPlainValue (processor, "octave", 2);
    setPlainValue (processor, "sample", 19);
    setPlainValue (processor, "delay", 0);
    setPlainValue (processor, "cutoff", 1234.5f);
    setPlainValue (processor, "output", 6);
    auto settings = engineSettingsAfterUpdate (processor);
    EXPECT_EQ (settings.octave, 1);
    EXPECT_EQ (settings.sampleIndex, 19);
    EXPECT_FALSE (settings.delay);
    // Was not written, so it must keep its default while its neighbour is switched off.
    EXPECT_TRUE (settings.reverb);
    EXPECT_NEAR (settings.cutoff, 1234.5f, 0.01f);
    EXPECT_FLOAT_EQ (settings.output, 6.0f);

    setPlainValue (processor, "octave", 1);
    setPlainValue (processor, "delay", 1);
    settings = engineSettingsAfterUpdate (processor);
    EXPECT_EQ (settings.octave, 0);
    EXPECT_TRUE (settings.delay);
}

// Both values differ from their defaults of 3 and 0, and the whole record is compared, so a leak
// into any compared setting would show.
TEST (Parameters, PatternParametersDoNotReachTheEngine)
{
    ZarnixAudioProcessor processor;
    const auto before = engineSettingsAfterUpdate (processor);
    setPlainValue (processor, "patternStyle", 5);
    setPlainValue (processor, "patternLength", 1);
    EXPECT_EQ (engineSettingsAfterUpdate (processor), before);
}

namespace
{
/** Records the values hosts are told of for one parameter. */
struct ValueRecorder : juce::AudioProcessorListener
{
    explicit ValueRecorder (int index) : watched (index) {}

    void audioProcessorParameterChanged (juce::AudioProcessor*, int index, float value) override
    {
        // Callbacks arrive for all parameters and identify them by index only. The value is the
        // normalised one.
        if (index == watched)
            values.push_back (value);
    }
    void audioProcessorChanged (juce::AudioProcessor*, const ChangeDetails&) override {}

    int watched;
    std::vector<float> values;
};

void processOneBlock (ZarnixAudioProcessor& processor)
{
    juce::AudioBuffer<float> buffer (2, 64);
    juce::MidiBuffer midi;
    processor.processBlock (buffer, midi);
}
} // namespace

TEST (Parameters, WhateverAHostWritesEveryParameterStaysFiniteAndInRange)
{
    ZarnixAudioProcessor processor;
    // Needed before the blocks run below; 64 matches the block length that processOneBlock uses.
    processor.prepareToPlay (44100.0, 64);
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();

    // Every parameter receives the same bad value before a single block runs, so the block, the
    // page state and the saved state all meet them together.
    for (const float written : {nan, -nan, inf, -inf, -0.5f, 1.5f, 0.5248f, 0.4999f})
    {
        for (int i = 0; i < (int) std::size (parameterTable); ++i)
        {
            const auto& row = parameterTable[i];
            SCOPED_TRACE (juce::String (row.id) + " written " + juce::String (written));
            auto* parameter = processor.apvts.getParameter (row.id);
            parameter->setValueNotifyingHost (written);

            const float normalised = parameter->getValue();
            const float plain = plainValue (processor, row.id);
            // Comparisons with NaN are false, so this range check rejects NaN as well.
            EXPECT_TRUE (normalised >= 0.0f && normalised <= 1.0f) << normalised;
            EXPECT_TRUE (plain >= row.start && plain <= row.end) << plain;
            EXPECT_FLOAT_EQ (parameter->convertFrom0to1 (normalised), plain);
            if (juce::String (row.kind) != "float")
                EXPECT_EQ (plain, std::round (plain));
            // Switches are left out because they take NaN as off, although their default is on.
            if (std::isnan (written) && juce::String (row.kind) == "float")
                EXPECT_FLOAT_EQ (plain, row.defaultPlain); // not a number: the default
        }

        processOneBlock (processor);
        const auto parameters = processor.buildUiState()["parameters"];
        for (const auto& row : parameterTable)
            EXPECT_TRUE (std::isfinite ((double) parameters[row.id])) << row.id;

        juce::MemoryBlock saved;
        processor.getStateInformation (saved);
        const auto xml = juce::AudioProcessor::getXmlFromBinary (saved.getData(), (int) saved.getSize());
        ASSERT_NE (xml, nullptr);
        // A missing value attribute reads as NaN here and so fails too, instead of passing as
        // zero.
        for (auto* param : xml->getChildWithTagNameIterator ("PARAM"))
            EXPECT_TRUE (std::isfinite (param->getDoubleAttribute ("value", (double) nan)))
                << param->getStringAttribute ("id") << " saved as " << param->getStringAttribute ("value");
    }

    // The page's services snap in the same way.
    for (const auto& row : parameterTable)
    {
        processor.setParameterValue (row.id, nan);
        const float plain = plainValue (processor, row.id);
        EXPECT_TRUE (plain >= row.start && plain <= row.end) << row.id;
    }
}

TEST (Parameters, ASwitchHoldsTheValueItActsOnAsSoonAsItIsWritten)
{
    ZarnixAudioProcessor processor;
    auto* distortion = processor.apvts.getParameter ("distortion");
    // The threshold is 0.5 and belongs to the on side: 0.5 holds 1 and 0.4999 holds 0. Each value
    // is read back straight after the write, with no block in between.
    const struct
    {
        float written, held;
    } cases[] = {{0.5248f, 1.0f}, {0.4999f, 0.0f}, {0.5f, 1.0f},
                 {1.7f, 1.0f},    {-2.0f, 0.0f},   {std::numeric_limits<float>::quiet_NaN(), 0.0f},
                 {1.0f, 1.0f},    {0.0f, 0.0f}};

    for (const auto& c : cases)
    {
        distortion->setValueNotifyingHost (c.written);
        EXPECT_EQ (distortion->getValue(), c.held) << c.written;
        EXPECT_EQ (plainValue (processor, "distortion"), c.held) << c.written;
        EXPECT_EQ (engineSettingsAfterUpdate (processor).distortion, c.held > 0.5f) << c.written;
        distortion->setValue (c.written); // some hosts set without notification
        EXPECT_EQ (distortion->getValue(), c.held) << c.written;
    }
}

// The listener first hears the raw value as written, then one correction with the value the switch
// took: 0.3 is followed by 0. Comparing whole vectors checks the order and the number of reports
// together.
TEST (Parameters, ASwitchTellsTheHostTheValueItTookFromAnUnquantisedWrite)
{
    ZarnixAudioProcessor processor;
    processor.prepareToPlay (44100.0, 64);
    auto* delay = processor.apvts.getParameter ("delay");
    ValueRecorder host (delay->getParameterIndex());
    processor.addListener (&host);

    delay->setValueNotifyingHost (0.3f);
    processOneBlock (processor); // the next block tells the host 0
    processOneBlock (processor); // and only once
    EXPECT_EQ (host.values, (std::vector<float>{0.3f, 0.0f}));

    host.values.clear();
    delay->setValueNotifyingHost (0.8f);
    juce::MemoryBlock state;
    // The save sends the correction, so the block after it must not send a second one.
    processor.getStateInformation (state); // a save before any block tells it as well
    processOneBlock (processor);
    EXPECT_EQ (host.values, (std::vector<float>{0.8f, 1.0f}));

    host.values.clear();
    delay->setValueNotifyingHost (0.0f); // a value it can hold needs no report
    processOneBlock (processor);
    EXPECT_EQ (host.values, (std::vector<float>{0.0f}));
    // The recorder is declared after the processor and is destroyed first, so it must be
    // unregistered before the test ends.
    processor.removeListener (&host);
}
