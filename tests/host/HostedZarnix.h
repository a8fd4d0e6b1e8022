/*
 * Finds the plug-in bundle, creates instances of it through JUCE's VST3 hosting and picks out the
 * parameters that tests address by index. Creation goes through a temporary format manager, which
 * first describes the bundle and then instantiates that description; a failure at either step
 * comes back as null with a message.
 */
#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <memory>

/** Loads the built Zarnix.vst3 bundle the way a VST3 host does. */
struct HostedZarnix
{
    /* ZARNIX_VST3_BUNDLE has to be defined by the build as a path string; juce::File expects an
       absolute path. */
    static juce::File bundle() { return juce::File (ZARNIX_VST3_BUNDLE); }

    static std::unique_ptr<juce::PluginDescription> describe (juce::AudioPluginFormatManager& manager)
    {
        for (auto* format : manager.getFormats())
        {
            if (format->getName() != "VST3")
                continue;
            /* The array owns the descriptions and deletes them on return, so the first one is
               copied out. */
            juce::OwnedArray<juce::PluginDescription> found;
            format->findAllTypesForFile (found, bundle().getFullPathName());
            if (!found.isEmpty())
                return std::make_unique<juce::PluginDescription> (*found[0]);
        }
        return nullptr;
    }

    /** A fresh instance, or null with the host's error in errorMessage. */
    static std::unique_ptr<juce::AudioPluginInstance> create (double sampleRate, int blockSize,
                                                              juce::String& errorMessage)
    {
        juce::AudioPluginFormatManager manager;
        juce::addDefaultFormatsToManager (manager);
        const auto description = describe (manager);
        if (description == nullptr)
        {
            errorMessage = "no VST3 plug-in found in " + bundle().getFullPathName();
            return nullptr;
        }
        return manager.createPluginInstance (*description, sampleRate, blockSize, errorMessage);
    }

    /** Automatable parameters other than the wrapper's own bypass and MIDI-controller ones. */
    static juce::Array<juce::AudioProcessorParameter*> ownParameters (juce::AudioProcessor& processor)
    {
        /* Keeps the processor's own order, so an index means the same parameter in every instance.
           The pointers still belong to the processor and must not outlive it. */
        juce::Array<juce::AudioProcessorParameter*> result;
        for (auto* parameter : processor.getParameters())
            if (parameter->isAutomatable() && !parameter->isMetaParameter() &&
                parameter != processor.getBypassParameter() && !parameter->getName (64).startsWith ("MIDI CC"))
                result.add (parameter);
        return result;
    }
};
