#include "HostStateBytes.h"
#include "HostedZarnix.h"
#include "PluginStateChecks.h"

#include <gtest/gtest.h>

#include <limits>

// What a host sees of the parameters through the VST3 layer, whatever it wrote to them.

namespace
{
void processBlocks (juce::AudioPluginInstance& plugin, int count)
{
    juce::AudioBuffer<float> buffer (2, 256);
    for (int i = 0; i < count; ++i)
    {
        juce::MidiBuffer midi;
        plugin.processBlock (buffer, midi);
    }
}

bool isSwitch (int index) { return index >= 10 && index <= 12; }
bool isChoice (int index) { return index <= 1 || index >= 13; }

void scramble (const juce::Array<juce::AudioProcessorParameter*>& parameters, juce::Random& random)
{
    for (auto* parameter : parameters)
        parameter->setValue (random.nextFloat());
}
} // namespace

TEST (HostParameters, AValueReadBeforeSavingIsReadAgainAfterScramblingAndRestoring)
{
    // A validator's round: the host writes any values, reads them, saves, writes others and restores.
    juce::String error;
    auto plugin = HostedZarnix::create (44100.0, 256, error);
    ASSERT_NE (plugin, nullptr) << error;
    plugin->prepareToPlay (44100.0, 256);
    const auto parameters = HostedZarnix::ownParameters (*plugin);
    ASSERT_EQ (parameters.size(), 15);

    juce::Random random (0x5a1);
    for (int round = 0; round < 12; ++round)
    {
        SCOPED_TRACE (round);
        scramble (parameters, random);
        if (round % 2 == 0)
            processBlocks (*plugin, 1); // with and without a block in between

        const auto saved = hostStateOf (*plugin);
        std::vector<float> read;
        juce::StringArray readText;
        for (auto* parameter : parameters)
        {
            read.push_back (parameter->getValue());
            readText.add (parameter->getCurrentValueAsText());
        }

        scramble (parameters, random);
        plugin->setStateInformation (saved.getData(), (int) saved.getSize());
        for (int i = 0; i < parameters.size(); ++i)
        {
            auto* parameter = parameters[i];
            SCOPED_TRACE (parameter->getName (64));
            EXPECT_EQ (parameter->getCurrentValueAsText(), readText[i]);
            if (isSwitch (i))
                EXPECT_EQ (parameter->getValue(), read[(size_t) i]);
            // A float reads back as the nearest value its plain float can hold: near the bottom of a steeply
            // skewed range that is a few 1e-5 away in normalised terms. (A choice keeps the host's own
            // unquantised value until a restore, as the framework's choice parameter does; its text is what
            // counts.)
            else if (!isChoice (i))
                EXPECT_NEAR (parameter->getValue(), read[(size_t) i], 1.0e-4f);
        }
    }
    plugin->releaseResources();
}

TEST (HostParameters, ASwitchReadsBackTheValueItActsOnAfterTheNextBlock)
{
    juce::String error;
    auto plugin = HostedZarnix::create (44100.0, 256, error);
    ASSERT_NE (plugin, nullptr) << error;
    plugin->prepareToPlay (44100.0, 256);
    const auto parameters = HostedZarnix::ownParameters (*plugin);

    const struct
    {
        int index;
        float written, held;
    } cases[] = {{10, 0.5248f, 1.0f}, {11, 0.3f, 0.0f}, {12, 0.9f, 1.0f}, {10, 0.01f, 0.0f}};
    for (const auto& c : cases)
    {
        auto* parameter = parameters[c.index];
        parameter->setValue (c.written);
        processBlocks (*plugin, 2);
        EXPECT_EQ (parameter->getValue(), c.held) << parameter->getName (64) << " written " << c.written;
        EXPECT_EQ (parameter->getCurrentValueAsText(), c.held > 0.5f ? "On" : "Off");
    }
    plugin->releaseResources();
}

TEST (HostParameters, NotANumberFromTheHostNeverReachesAStateOrAnotherHost)
{
    juce::String error;
    auto plugin = HostedZarnix::create (44100.0, 256, error);
    ASSERT_NE (plugin, nullptr) << error;
    plugin->prepareToPlay (44100.0, 256);

    for (const float written : {std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity(),
                                -std::numeric_limits<float>::infinity(), -3.0f, 7.0f})
    {
        SCOPED_TRACE (written);
        for (auto* parameter : HostedZarnix::ownParameters (*plugin))
            parameter->setValue (written);
        processBlocks (*plugin, 2);

        // Saved finite and in range, and so a host restoring it sees only values in range.
        const auto saved = hostStateOf (*plugin);
        const auto xml = HostStateBytes (saved).pluginXml();
        ASSERT_NE (xml, nullptr);
        auto restored = HostedZarnix::create (44100.0, 256, error);
        ASSERT_NE (restored, nullptr) << error;
        restored->setStateInformation (saved.getData(), (int) saved.getSize());
        expectSaneState (*restored, *xml);
    }
    plugin->releaseResources();
}
