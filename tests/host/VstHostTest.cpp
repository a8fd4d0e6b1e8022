/*
 * Checks the plug-in from a host's side, reaching it through HostedZarnix: first the description
 * found by a format manager, then loaded instances with their buses, parameters and audio. The
 * three tests that load the plug-in each create an instance of their own, so a layout changed in
 * one does not carry into another through it. An ASSERT guards each pointer or count that later
 * lines rely on, while EXPECT lets the remaining checks run on.
 */
#include "HostedZarnix.h"

#include <gtest/gtest.h>

TEST (VstHost, DescribesAnInstrumentWithMidiInput)
{
    juce::AudioPluginFormatManager manager;
    juce::addDefaultFormatsToManager (manager);
    const auto description = HostedZarnix::describe (manager);
    // The checks below dereference the description, so a null one ends the test here and the
    // message shows which bundle was tried.
    ASSERT_NE (description, nullptr) << HostedZarnix::bundle().getFullPathName();

    EXPECT_EQ (description->name, "Zarnix");
    EXPECT_EQ (description->manufacturerName, "Tolvane");
    EXPECT_EQ (description->version, "1.0.2");
    EXPECT_EQ (description->category, "Instrument|Synth");
    EXPECT_TRUE (description->isInstrument);
    EXPECT_EQ (description->pluginFormatName, "VST3");
}

TEST (VstHost, InstanceShowsTheProcessorContract)
{
    juce::String error;
    auto plugin = HostedZarnix::create (44100.0, 512, error);
    ASSERT_NE (plugin, nullptr) << error;

    EXPECT_EQ (plugin->getName(), "Zarnix");
    EXPECT_TRUE (plugin->acceptsMidi());
    EXPECT_FALSE (plugin->producesMidi());
    EXPECT_DOUBLE_EQ (plugin->getTailLengthSeconds(), 2.5);
    // The framework's VST3 wrapper publishes a program-change parameter only for more than one program, so
    // hosts see a single program as none to switch between.
    EXPECT_LE (plugin->getNumPrograms(), 1);
    EXPECT_EQ (plugin->getCurrentProgram(), 0);
    EXPECT_EQ (plugin->getPluginDescription().numInputChannels, 0);
    EXPECT_EQ (plugin->getPluginDescription().numOutputChannels, 2);

    EXPECT_EQ (plugin->getBusCount (true), 0);
    ASSERT_EQ (plugin->getBusCount (false), 1);
    EXPECT_EQ (plugin->getBus (false, 0)->getName(), "Output");
    EXPECT_EQ (plugin->getBus (false, 0)->getCurrentLayout(), juce::AudioChannelSet::stereo());

    // The layout is a local copy, so editing it changes nothing until setBusesLayout accepts it.
    // Mono has to be taken and become current, while 5.1 has to be refused.
    auto layout = plugin->getBusesLayout();
    layout.outputBuses.getReference (0) = juce::AudioChannelSet::mono();
    EXPECT_TRUE (plugin->setBusesLayout (layout));
    EXPECT_EQ (plugin->getBus (false, 0)->getCurrentLayout(), juce::AudioChannelSet::mono());
    layout.outputBuses.getReference (0) = juce::AudioChannelSet::create5point1();
    EXPECT_FALSE (plugin->setBusesLayout (layout));
}

TEST (VstHost, ParametersInOrderWithRangesDefaultsAndUnits)
{
    juce::String error;
    auto plugin = HostedZarnix::create (44100.0, 512, error);
    ASSERT_NE (plugin, nullptr) << error;

    // Rows stand in the plug-in's parameter order, because the loop below pairs them by index. A
    // parameter that is added, removed or moved needs the same change here.
    const struct
    {
        const char* name;
        const char* label;
        const char* textAtMinimum;
        const char* textAtMaximum;
        const char* textAtDefault;
    } expected[] = {
        {"One-shot", "", "One-shot 1", "One-shot 20", "One-shot 8"},
        {"Octave", "", "-1", "+1", "-1"},
        {"Cutoff", "Hz", "35", "16000", "3600"},
        {"Resonance", "", "0", "1", "0.81"},
        {"Envelope", "", "0", "1", "0.62"},
        {"Decay", "ms", "40", "1800", "280"},
        {"Accent", "", "0", "1", "0.72"},
        {"Glide", "ms", "0", "500", "85"},
        {"Drive", "dB", "0", "30", "8"},
        {"Output", "dB", "-24", "6", "-3"},
        {"Distortion", "", "Off", "On", "On"},
        {"Delay", "", "Off", "On", "On"},
        {"Reverb", "", "Off", "On", "On"},
        {"Pattern style", "", "Mixed", "Dark", "Hypnotic"},
        {"Pattern length", "", "16", "32", "16"},
    };

    // Plain numbers may carry trailing zeros ("35.0", "0.810"); compare them as numbers.
    const auto sameText = [] (const juce::String& shown, const juce::String& wanted)
    {
        // The tolerance is 0.005 for wanted values up to 1 and 0.5 percent above that: 0.81
        // accepts 0.810, and 16000 accepts anything less than 80 away. "-1" and "+1" are left out
        // so that Octave must show its sign exactly, since "1" and "+1" are equal as numbers.
        // Words such as "Off" are compared as text.
        if (wanted.containsOnly ("-+0123456789.") && wanted.isNotEmpty() && wanted != "-1" && wanted != "+1")
            return std::abs (shown.getDoubleValue() - wanted.getDoubleValue()) <
                   0.005 * std::max (1.0, std::abs (wanted.getDoubleValue()));
        return shown == wanted;
    };

    const auto parameters = HostedZarnix::ownParameters (*plugin);
    // Equal counts keep expected[i] inside the table for every parameter.
    ASSERT_EQ (parameters.size(), (int) std::size (expected));
    for (int i = 0; i < parameters.size(); ++i)
    {
        auto* parameter = parameters[i];
        const auto& row = expected[i];
        SCOPED_TRACE (row.name);
        EXPECT_EQ (parameter->getName (100), row.name);
        EXPECT_EQ (parameter->getLabel(), row.label);
        // getText takes a normalised value, so 0 and 1 are the ends of the range whatever its
        // unit; 100 is the longest text allowed.
        EXPECT_TRUE (sameText (parameter->getText (0.0f, 100), row.textAtMinimum)) << parameter->getText (0.0f, 100);
        EXPECT_TRUE (sameText (parameter->getText (1.0f, 100), row.textAtMaximum)) << parameter->getText (1.0f, 100);
        EXPECT_TRUE (sameText (parameter->getText (parameter->getDefaultValue(), 100), row.textAtDefault))
            << parameter->getText (parameter->getDefaultValue(), 100);
        // Nothing has been set since the instance was created, so each parameter must still be at
        // its default.
        EXPECT_FLOAT_EQ (parameter->getValue(), parameter->getDefaultValue());
    }
}

TEST (VstHost, ProcessesBlocksOfAnySize)
{
    juce::String error;
    auto plugin = HostedZarnix::create (44100.0, 4096, error);
    ASSERT_NE (plugin, nullptr) << error;

    for (const int channels : {2, 1})
    {
        auto layout = plugin->getBusesLayout();
        layout.outputBuses.getReference (0) =
            channels == 2 ? juce::AudioChannelSet::stereo() : juce::AudioChannelSet::mono();
        // The layout is set before prepareToPlay, so that the plug-in prepares for the channel
        // count that the buffers below will have.
        ASSERT_TRUE (plugin->setBusesLayout (layout));
        plugin->prepareToPlay (44100.0, 4096);

        // No size exceeds the 4096 samples announced to prepareToPlay. With 0 there are no samples
        // to check, so that round only shows that the call returns.
        for (const int blockSize : {0, 1, 7, 64, 512, 4096})
        {
            juce::AudioBuffer<float> buffer (channels, blockSize);
            buffer.clear();
            juce::MidiBuffer midi;
            midi.addEvent (juce::MidiMessage::noteOn (1, 48, (juce::uint8) 100), 0);
            plugin->processBlock (buffer, midi);
            // ASSERT stops at the first sample that is NaN, infinite or beyond full scale, rather
            // than reporting thousands of them.
            for (int ch = 0; ch < channels; ++ch)
                for (int i = 0; i < blockSize; ++i)
                    ASSERT_TRUE (std::isfinite (buffer.getSample (ch, i)) &&
                                 std::abs (buffer.getSample (ch, i)) <= 1.0f);
        }
        plugin->releaseResources();
    }
}
