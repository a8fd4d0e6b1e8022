#include "HostStateBytes.h"
#include "HostedZarnix.h"
#include "PluginStateChecks.h"

#include <gtest/gtest.h>

// A damaged project hands the plug-in damaged component bytes. Whatever they are, the host must survive, a state
// the plug-in cannot read must change nothing, and every value must stay in range.

namespace
{
juce::String pluginStateText (juce::AudioPluginInstance& plugin)
{
    const auto xml = HostStateBytes (hostStateOf (plugin)).pluginXml();
    return xml == nullptr ? juce::String() : xml->toString();
}

void writeSize (juce::MemoryBlock& bytes, juce::uint64 size)
{
    if (bytes.getSize() >= 23)
        bytes.copyFrom (&size, (int) bytes.getSize() - 23, sizeof (size));
}

/** One damaged version of a component's bytes: truncated, flipped, with a lying trailer, or a new trailer on
    any of these. */
juce::MemoryBlock damaged (const juce::MemoryBlock& good, juce::Random& random)
{
    juce::MemoryBlock bytes (good);
    const auto total = (juce::uint64) good.getSize();
    const juce::uint64 lies[] = {0,
                                 1,
                                 total - 31,
                                 total - 30,
                                 total - 23,
                                 total - 22,
                                 total,
                                 total + 1,
                                 (juce::uint64) 1 << 63,
                                 ~(juce::uint64) 0,
                                 (juce::uint64) random.nextInt64(),
                                 (juce::uint64) random.nextInt ((int) total + 64)};

    switch (random.nextInt (5))
    {
        case 0: // truncated anywhere, also inside the trailer
            bytes.setSize ((size_t) random.nextInt ((int) total + 1));
            break;
        case 1: // a few bytes changed anywhere
            for (int flips = 1 + random.nextInt (6); --flips >= 0;)
                bytes[(size_t) random.nextInt ((int) total)] = (char) random.nextInt (256);
            break;
        case 2: // the trailer states a wrong size
            writeSize (bytes, lies[random.nextInt ((int) std::size (lies))]);
            break;
        case 3: // cut short, then given a trailer of its own with any size
        {
            bytes.setSize ((size_t) random.nextInt ((int) total + 1));
            const juce::uint64 zero = 0;
            bytes.append (&zero, sizeof (zero));
            bytes.append (&lies[random.nextInt ((int) std::size (lies))], sizeof (juce::uint64));
            bytes.append ("JUCEPrivateData", 15);
            break;
        }
        default: // noise, sometimes ending like a trailer
        {
            bytes.setSize ((size_t) random.nextInt (96));
            random.fillBitsRandomly (bytes.getData(), bytes.getSize());
            if (random.nextBool())
                bytes.append ("JUCEPrivateData", 15);
            break;
        }
    }
    return bytes;
}
} // namespace

TEST (HostStateFuzz, DamagedStatesNeitherCrashNorChangeWhatTheyCannotRead)
{
    juce::String error;
    auto plugin = HostedZarnix::create (44100.0, 512, error);
    ASSERT_NE (plugin, nullptr) << error;

    // A state with a pattern and parameters away from their defaults, as a real project would hold.
    const HostStateBytes initial (hostStateOf (*plugin));
    auto xml = initial.pluginXml();
    ASSERT_NE (xml, nullptr);
    for (int i = 0; i < 32; ++i)
    {
        const auto prefix = "patternStep" + juce::String (i);
        xml->setAttribute (prefix + "Note", i % 3 == 2 ? -1 : 30 + i);
        xml->setAttribute (prefix + "Velocity", 0.1 + 0.02 * i);
        xml->setAttribute (prefix + "Accent", i % 4 == 0);
    }
    for (auto* param : xml->getChildWithTagNameIterator ("PARAM"))
        if (param->getStringAttribute ("id") == "cutoff")
            param->setAttribute ("value", 432.1);
    const auto start = initial.withPluginXml (*xml);
    plugin->setStateInformation (start.getData(), (int) start.getSize());

    const HostStateBytes good (hostStateOf (*plugin));
    ASSERT_GT (good.componentBytes.getSize(), 31u);
    ASSERT_NE (HostStateBytes::pluginPartOf (good.componentBytes).getSize(), good.componentBytes.getSize())
        << "the wrapper writes a trailer";

    juce::Random random (0x5eed);
    int unreadable = 0, readable = 0;
    for (int round = 0; round < 2500; ++round)
    {
        const auto bytes = damaged (good.componentBytes, random);
        const auto part = HostStateBytes::pluginPartOf (bytes);
        const auto partXml = juce::AudioProcessor::getXmlFromBinary (part.getData(), (int) part.getSize());
        const bool canBeRead = partXml != nullptr && partXml->hasTagName ("ZARNIX_STATE");

        const auto before = pluginStateText (*plugin);
        const auto hostBlob = good.withComponentBytes (bytes);
        plugin->setStateInformation (hostBlob.getData(), (int) hostBlob.getSize());

        const auto after = HostStateBytes (hostStateOf (*plugin)).pluginXml();
        ASSERT_NE (after, nullptr) << "round " << round;
        if (canBeRead)
        {
            ++readable;
        }
        else
        {
            ++unreadable;
            ASSERT_EQ (after->toString(), before) << "round " << round << " changed the state";
        }
        expectSaneState (*plugin, *after);
        if (::testing::Test::HasFailure())
            FAIL() << "round " << round;
    }

    // Both kinds must have been tried many times for the run to mean anything.
    EXPECT_GT (readable, 200);
    EXPECT_GT (unreadable, 200);
}
