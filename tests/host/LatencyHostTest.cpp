/*
 * Checks that the latency a host reads from the plug-in equals that of a separately built
 * oversampler, so the expected number is computed rather than written down.
 */
#include "HostedZarnix.h"

#include <gtest/gtest.h>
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
    const int expected = expectedOversamplerLatency();
    // Without this, a plug-in reporting no latency could match an expected value of zero.
    EXPECT_GT (expected, 0);

    // One expected value serves both rates: the half-band filters are designed relative to the
    // sample rate, so their delay in samples does not depend on it.
    for (double sampleRate : {44100.0, 48000.0})
    {
        SCOPED_TRACE (sampleRate);
        juce::String error;
        auto plugin = HostedZarnix::create (sampleRate, 512, error);
        ASSERT_NE (plugin, nullptr) << error;

        plugin->prepareToPlay (sampleRate, 512);
        EXPECT_EQ (plugin->getLatencySamples(), expected);
        ::testing::Test::RecordProperty (sampleRate < 46000.0 ? "latency44100" : "latency48000",
                                         plugin->getLatencySamples());
        plugin->releaseResources();
    }
}
