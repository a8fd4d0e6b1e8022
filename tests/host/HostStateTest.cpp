/*
 * Carries a state from one hosted instance to another and checks that nothing is lost. The first
 * instance gets known parameter values, then a pattern written into its own saved XML; its host
 * blob is loaded into the second, whose live parameters and re-saved XML are compared. The
 * parameters must be set before the XML is taken, because the edited blob brings back the values
 * it was saved with.
 */
#include "HostStateBytes.h"
#include "HostedZarnix.h"

#include <gtest/gtest.h>

TEST (HostState, SavedByTheHostAndRestoredIntoASecondInstance)
{
    juce::String error;
    auto first = HostedZarnix::create (44100.0, 512, error);
    ASSERT_NE (first, nullptr) << error;

    const auto firstParameters = HostedZarnix::ownParameters (*first);
    ASSERT_EQ (firstParameters.size(), 15);
    const float normalised[] = {0.9f, 1.0f, 0.25f, 0.5f, 0.1f, 0.75f, 0.33f, 0.6f,
                                0.2f, 0.8f, 0.0f,  1.0f, 0.0f, 0.4f,  1.0f};
    for (int i = 0; i < 15; ++i)
        firstParameters[i]->setValueNotifyingHost (normalised[i]);

    // Give the first instance a pattern through its own state, as a project reload would.
    HostStateBytes initial (hostStateOf (*first));
    auto xml = initial.pluginXml();
    ASSERT_NE (xml, nullptr);
    EXPECT_EQ (xml->getTagName(), "ZARNIX_STATE");
    for (int i = 0; i < 32; ++i)
    {
        const auto prefix = "patternStep" + juce::String (i);
        // Every fourth step holds -1, the others their own note, so a shifted or swapped step
        // shows up. Velocity runs from 0.05 to 0.825 and gate from 0.2 to 0.82, inside the ranges
        // that expectSaneState accepts.
        xml->setAttribute (prefix + "Note", i % 4 == 3 ? -1 : 36 + i);
        xml->setAttribute (prefix + "Velocity", 0.05 + 0.025 * i);
        xml->setAttribute (prefix + "Gate", 0.2 + 0.02 * i);
        xml->setAttribute (prefix + "Accent", i % 4 == 0);
        xml->setAttribute (prefix + "Slide", i % 4 == 1);
    }
    const auto edited = initial.withPluginXml (*xml);
    first->setStateInformation (edited.getData(), (int) edited.getSize());

    const auto saved = hostStateOf (*first);
    auto second = HostedZarnix::create (44100.0, 512, error);
    ASSERT_NE (second, nullptr) << error;
    second->setStateInformation (saved.getData(), (int) saved.getSize());

    const auto secondParameters = HostedZarnix::ownParameters (*second);
    ASSERT_EQ (secondParameters.size(), 15);
    // Compared with the first instance's reading, not with the values written: a choice is saved
    // as a whole number, so 0.9 on a 0 to 19 scale is 17.1, saved as 17, and reads back as about
    // 0.895.
    for (int i = 0; i < 15; ++i)
        EXPECT_NEAR (secondParameters[i]->getValue(), firstParameters[i]->getValue(), 1.0e-5f) << i;

    const auto restoredXml = HostStateBytes (hostStateOf (*second)).pluginXml();
    const auto savedXml = HostStateBytes (saved).pluginXml();
    ASSERT_NE (restoredXml, nullptr);
    ASSERT_NE (savedXml, nullptr);
    EXPECT_EQ (restoredXml->getIntAttribute ("savedPatternLength"), 32); // "patternLength" was set to 32
    for (int i = 0; i < 32; ++i)
    {
        const auto prefix = "patternStep" + juce::String (i);
        SCOPED_TRACE (prefix);
        EXPECT_EQ (restoredXml->getIntAttribute (prefix + "Note"), i % 4 == 3 ? -1 : 36 + i);
        // Both sides are narrowed to float, since a value that has passed through a float no
        // longer equals the double it came from.
        EXPECT_EQ ((float) restoredXml->getDoubleAttribute (prefix + "Velocity"), (float) (0.05 + 0.025 * i));
        EXPECT_EQ ((float) restoredXml->getDoubleAttribute (prefix + "Gate"), (float) (0.2 + 0.02 * i));
        EXPECT_EQ (restoredXml->getBoolAttribute (prefix + "Accent"), i % 4 == 0);
        EXPECT_EQ (restoredXml->getBoolAttribute (prefix + "Slide"), i % 4 == 1 && i % 4 != 3);
        for (const auto* suffix : {"Note", "Velocity", "Gate", "Accent", "Slide"})
            EXPECT_EQ (restoredXml->getStringAttribute (prefix + suffix),
                       savedXml->getStringAttribute (prefix + suffix));
    }
}
