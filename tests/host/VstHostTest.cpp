#include <gtest/gtest.h>
#include <juce_audio_processors/juce_audio_processors.h>

TEST (VstHost, Loads)
{
    juce::AudioPluginFormatManager manager;
    juce::addDefaultFormatsToManager (manager);
    EXPECT_GT (manager.getNumFormats(), 0);
}
