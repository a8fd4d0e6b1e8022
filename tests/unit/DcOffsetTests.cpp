#include "render/OfflineRender.h"

#include <gtest/gtest.h>

#include <cmath>

// The asymmetric waveshaper (and notes gated in the middle of their waveforms) must not leave the output sitting
// off zero: a DC offset takes headroom from one side and reaches the safety clamp first.

namespace
{
double meanOf (const juce::AudioBuffer<float>& audio, int channel)
{
    double sum = 0.0;
    for (int i = 0; i < audio.getNumSamples(); ++i)
        sum += audio.getSample (channel, i);
    return sum / audio.getNumSamples();
}

class EveryOneShot : public ::testing::TestWithParam<int>
{
};
} // namespace

TEST_P (EveryOneShot, AveragesToZeroInTheDemoAndAsAHeldNote)
{
    RenderRequest demo; // the sequencer's demo line, 8 s, default sound
    demo.sampleSlot = GetParam();
    RenderRequest held = demo; // one long note and its tail
    held.note = 48;
    held.holdSeconds = 1.5;

    for (const auto& request : {demo, held})
    {
        SCOPED_TRACE (request.note < 0 ? "demo" : "held note");
        const auto result = renderOffline (request);
        ASSERT_TRUE (result.error.isEmpty());
        ASSERT_GT (result.audio.getMagnitude (0, result.audio.getNumSamples()), 0.1f);
        for (int ch = 0; ch < 2; ++ch)
            EXPECT_LT (std::abs (meanOf (result.audio, ch)), 0.001) << "channel " << ch;
    }
}

INSTANTIATE_TEST_SUITE_P (Slots, EveryOneShot, ::testing::Range (0, 20));
