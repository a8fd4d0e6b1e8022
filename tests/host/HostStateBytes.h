#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <cstring>
#include <memory>

/** A JUCE host keeps a VST3 plug-in's state as XML holding the component's own bytes in base64; the component's
    bytes are the plug-in's state blob followed by the wrapper's private trailer (a zero int64, the private data,
    its size as an int64 and "JUCEPrivateData"). */
struct HostStateBytes
{
    explicit HostStateBytes (const juce::MemoryBlock& hostBlob)
        : head (juce::AudioProcessor::getXmlFromBinary (hostBlob.getData(), (int) hostBlob.getSize()))
    {
        if (head != nullptr)
            if (auto* component = head->getChildByName ("IComponent"))
                componentBytes.fromBase64Encoding (component->getAllSubText());
    }

    /** The part of some component bytes that the wrapper hands to the plug-in: everything before a trailer whose
        stated size fits inside the bytes, or all of them when there is no such trailer. */
    static juce::MemoryBlock pluginPartOf (const juce::MemoryBlock& component)
    {
        constexpr size_t identifierSize = 15, overhead = identifierSize + 2 * sizeof (juce::uint64);
        const auto* bytes = static_cast<const char*> (component.getData());
        const auto size = component.getSize();
        if (size >= overhead && std::memcmp (bytes + size - identifierSize, "JUCEPrivateData", identifierSize) == 0)
        {
            juce::uint64 privateSize = 0;
            std::memcpy (&privateSize, bytes + size - identifierSize - sizeof (juce::uint64), sizeof (privateSize));
            if (privateSize <= size - overhead)
                return {bytes, (size_t) (size - overhead - privateSize)};
        }
        return component;
    }

    std::unique_ptr<juce::XmlElement> pluginXml() const
    {
        const auto part = pluginPartOf (componentBytes);
        return juce::AudioProcessor::getXmlFromBinary (part.getData(), (int) part.getSize());
    }

    /** The host blob with other component bytes in place of these. */
    juce::MemoryBlock withComponentBytes (const juce::MemoryBlock& bytes) const
    {
        juce::XmlElement newHead (*head);
        auto* component = newHead.getChildByName ("IComponent");
        component->deleteAllChildElements();
        component->addTextElement (bytes.toBase64Encoding());
        juce::MemoryBlock result;
        juce::AudioProcessor::copyXmlToBinary (newHead, result);
        return result;
    }

    /** The host blob with the plug-in's part replaced by the given XML, the wrapper's trailer kept. */
    juce::MemoryBlock withPluginXml (const juce::XmlElement& xml) const
    {
        juce::MemoryBlock bytes;
        juce::AudioProcessor::copyXmlToBinary (xml, bytes);
        return withPluginPart (bytes);
    }

    /** The host blob with the plug-in's part replaced by the given bytes, the wrapper's trailer kept. */
    juce::MemoryBlock withPluginPart (juce::MemoryBlock bytes) const
    {
        const auto trailerStart = pluginPartOf (componentBytes).getSize();
        bytes.append (componentBytes.begin() + trailerStart, componentBytes.getSize() - trailerStart);
        return withComponentBytes (bytes);
    }

    /** The host blob with the wrapper's private data replaced by the given bytes, in a trailer as the wrapper
        writes it, behind this blob's plug-in part. */
    juce::MemoryBlock withPrivateData (const juce::MemoryBlock& privateData) const
    {
        auto bytes = pluginPartOf (componentBytes);
        const juce::int64 zero = 0, size = (juce::int64) privateData.getSize();
        bytes.append (&zero, sizeof (zero));
        bytes.append (privateData.getData(), privateData.getSize());
        bytes.append (&size, sizeof (size));
        bytes.append ("JUCEPrivateData", 15);
        return withComponentBytes (bytes);
    }

    /** The wrapper's private data in these bytes, empty when there is none. */
    juce::MemoryBlock privateData() const
    {
        const auto part = pluginPartOf (componentBytes).getSize();
        constexpr size_t overhead = 15 + 2 * sizeof (juce::uint64);
        if (part == componentBytes.getSize())
            return {};
        return {componentBytes.begin() + part + sizeof (juce::uint64), componentBytes.getSize() - part - overhead};
    }

    /** XML text in the framework's binary wrapper as its writer frames it, whatever the text is. */
    static juce::MemoryBlock wrapText (const juce::String& text)
    {
        juce::MemoryBlock bytes;
        const juce::uint32 magic = 0x21324356, length = (juce::uint32) text.getNumBytesAsUTF8();
        bytes.append (&magic, sizeof (magic));
        bytes.append (&length, sizeof (length));
        bytes.append (text.toRawUTF8(), length + 1);
        return bytes;
    }

    std::unique_ptr<juce::XmlElement> head;
    juce::MemoryBlock componentBytes;
};

inline juce::MemoryBlock hostStateOf (juce::AudioPluginInstance& plugin)
{
    juce::MemoryBlock block;
    plugin.getStateInformation (block);
    return block;
}
