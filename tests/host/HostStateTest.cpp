#include "HostedZarnix.h"

#include <gtest/gtest.h>

namespace
{
// A JUCE host keeps a VST3 plug-in's state as XML holding the component's own bytes in base64; the component's
// bytes start with the plug-in's state blob, followed by the wrapper's private trailer.
struct HostState
{
    explicit HostState (const juce::MemoryBlock& hostBlob)
        : head (juce::AudioProcessor::getXmlFromBinary (hostBlob.getData(), (int) hostBlob.getSize()))
    {
        if (head != nullptr)
            if (auto* component = head->getChildByName ("IComponent"))
                componentBytes.fromBase64Encoding (component->getAllSubText());
    }

    std::unique_ptr<juce::XmlElement> pluginXml() const
    {
        return juce::AudioProcessor::getXmlFromBinary (componentBytes.getData(), (int) pluginBlobSize());
    }

    size_t pluginBlobSize() const
    {
        if (componentBytes.getSize() < 8)
            return 0;
        juce::uint32 textLength = 0;
        componentBytes.copyTo (&textLength, 4, 4);
        return juce::jmin (componentBytes.getSize(), (size_t) textLength + 8);
    }

    juce::MemoryBlock withPluginXml (const juce::XmlElement& xml) const
    {
        juce::MemoryBlock pluginBlob;
        juce::AudioProcessor::copyXmlToBinary (xml, pluginBlob);
        const auto trailerStart = pluginBlobSize();
        pluginBlob.append (componentBytes.begin() + trailerStart, componentBytes.getSize() - trailerStart);

        juce::XmlElement newHead (*head);
        auto* component = newHead.getChildByName ("IComponent");
        component->deleteAllChildElements();
        component->addTextElement (pluginBlob.toBase64Encoding());
        juce::MemoryBlock result;
        juce::AudioProcessor::copyXmlToBinary (newHead, result);
        return result;
    }

    std::unique_ptr<juce::XmlElement> head;
    juce::MemoryBlock componentBytes;
};

juce::MemoryBlock stateOf (juce::AudioPluginInstance& plugin)
{
    juce::MemoryBlock block;
    plugin.getStateInformation (block);
    return block;
}
} // namespace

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
    HostState initial (stateOf (*first));
    auto xml = initial.pluginXml();
    ASSERT_NE (xml, nullptr);
    EXPECT_EQ (xml->getTagName(), "ZARNIX_STATE");
    for (int i = 0; i < 32; ++i)
    {
        const auto prefix = "patternStep" + juce::String (i);
        xml->setAttribute (prefix + "Note", i % 4 == 3 ? -1 : 36 + i);
        xml->setAttribute (prefix + "Velocity", 0.05 + 0.025 * i);
        xml->setAttribute (prefix + "Gate", 0.2 + 0.02 * i);
        xml->setAttribute (prefix + "Accent", i % 4 == 0);
        xml->setAttribute (prefix + "Slide", i % 4 == 1);
    }
    const auto edited = initial.withPluginXml (*xml);
    first->setStateInformation (edited.getData(), (int) edited.getSize());

    const auto saved = stateOf (*first);
    auto second = HostedZarnix::create (44100.0, 512, error);
    ASSERT_NE (second, nullptr) << error;
    second->setStateInformation (saved.getData(), (int) saved.getSize());

    const auto secondParameters = HostedZarnix::ownParameters (*second);
    ASSERT_EQ (secondParameters.size(), 15);
    for (int i = 0; i < 15; ++i)
        EXPECT_NEAR (secondParameters[i]->getValue(), firstParameters[i]->getValue(), 1.0e-5f) << i;

    const auto restoredXml = HostState (stateOf (*second)).pluginXml();
    const auto savedXml = HostState (saved).pluginXml();
    ASSERT_NE (restoredXml, nullptr);
    ASSERT_NE (savedXml, nullptr);
    EXPECT_EQ (restoredXml->getIntAttribute ("savedPatternLength"), 32); // "patternLength" was set to 32
    for (int i = 0; i < 32; ++i)
    {
        const auto prefix = "patternStep" + juce::String (i);
        SCOPED_TRACE (prefix);
        EXPECT_EQ (restoredXml->getIntAttribute (prefix + "Note"), i % 4 == 3 ? -1 : 36 + i);
        EXPECT_EQ ((float) restoredXml->getDoubleAttribute (prefix + "Velocity"), (float) (0.05 + 0.025 * i));
        EXPECT_EQ ((float) restoredXml->getDoubleAttribute (prefix + "Gate"), (float) (0.2 + 0.02 * i));
        EXPECT_EQ (restoredXml->getBoolAttribute (prefix + "Accent"), i % 4 == 0);
        EXPECT_EQ (restoredXml->getBoolAttribute (prefix + "Slide"), i % 4 == 1 && i % 4 != 3);
        for (const auto* suffix : {"Note", "Velocity", "Gate", "Accent", "Slide"})
            EXPECT_EQ (restoredXml->getStringAttribute (prefix + suffix),
                       savedXml->getStringAttribute (prefix + suffix));
    }
}
