#include <gtest/gtest.h>
#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_dsp/juce_dsp.h>

#include <cmath>

namespace
{
/** The latency of an oversampler built like the plug-in's own: two 2x half-band polyphase IIR stages, maximum
    quality, integer latency. */
int expectedOversamplerLatency()
{
    juce::dsp::Oversampling<float> oversampling (2, 2, juce::dsp::Oversampling<float>::filterHalfBandPolyphaseIIR, true,
                                                 true);
    oversampling.initProcessing (512);
    return (int) std::ceil (oversampling.getLatencyInSamples());
}
} // namespace

TEST (VstHostLatency, HostIsToldTheOversamplersLatency)
{
    juce::AudioPluginFormatManager manager;
    juce::addDefaultFormatsToManager (manager);

    juce::AudioPluginFormat* vst3 = nullptr;
    for (int i = 0; i < manager.getNumFormats(); ++i)
        if (manager.getFormat (i)->getName() == juce::VST3PluginFormat::getFormatName())
            vst3 = manager.getFormat (i);
    ASSERT_NE (vst3, nullptr);

    juce::OwnedArray<juce::PluginDescription> types;
    vst3->findAllTypesForFile (types, ZARNIX_VST3_BUNDLE);
    ASSERT_FALSE (types.isEmpty()) << ZARNIX_VST3_BUNDLE;

    const int expected = expectedOversamplerLatency();
    EXPECT_GT (expected, 0);

    for (double sampleRate : {44100.0, 48000.0})
    {
        SCOPED_TRACE (sampleRate);
        juce::String error;
        auto plugin = manager.createPluginInstance (*types[0], sampleRate, 512, error);
        ASSERT_NE (plugin, nullptr) << error;

        plugin->prepareToPlay (sampleRate, 512);
        EXPECT_EQ (plugin->getLatencySamples(), expected);
        ::testing::Test::RecordProperty (sampleRate < 46000.0 ? "latency44100" : "latency48000",
                                         plugin->getLatencySamples());
        plugin->releaseResources();
    }
}
