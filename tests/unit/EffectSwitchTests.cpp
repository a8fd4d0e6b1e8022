#include "EngineTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>

// Switching the delay or the reverb off stops what is sent into it, not what it already holds: the echoes and the
// tail of what was played before keep sounding and fade as they would have.

namespace
{
using I = SynthEngineInspector;

constexpr double rate = 44100.0;
constexpr int pulseFrame = 1000;                        // where the one-shot's pulse sits in it
constexpr int secondNoteFrame = 17640;                  // 0.4 s, when the switched send has long reached 0
constexpr double delaySpacing = rate * 60 / 132 * 0.75; // 15034.09 frames

enum class Effect
{
    delay,
    reverb
};

/** Renders 2.6 s of the left output: a note at frame 0 and, if asked, a second at 0.4 s, each sounding one short
    pulse, quiet enough to keep the compressor and limiter at rest; the effect is on at first and switched off at
    0.1 s if asked. The distortion is off and the other effect too, so the chain is linear. */
std::vector<float> render (Effect effect, bool secondNote, bool switchOff)
{
    SynthEngine engine;
    for (auto& slot : I::samples (engine))
    {
        fillSlot (slot, 2, 4000, 0.0f);
        for (int ch = 0; ch < 2; ++ch)
            for (int i = pulseFrame; i < pulseFrame + 4; ++i)
                slot.buffer.setSample (ch, i, 0.05f);
    }
    EngineSettings settings;
    settings.distortion = false;
    settings.delay = effect == Effect::delay;
    settings.reverb = effect == Effect::reverb;
    engine.setParameters (settings);
    engine.prepare (rate, 441);

    // The offset filters' long, signed ringing would blur the echoes' areas that the test compares; they are
    // common to every path and have a test of their own.
    I::shaperDcBlocker (engine) = Biquad{};
    I::outputDcBlocker (engine) = Biquad{};

    std::vector<float> out;
    juce::AudioBuffer<float> block (2, 441);
    for (int b = 0; b < 260; ++b) // blocks of 10 ms
    {
        if (b == 10 && switchOff)
        {
            settings.delay = settings.reverb = false;
            engine.setParameters (settings);
        }
        // Rate 1, so the pulse plays as recorded; the voice stops at the end of its one-shot.
        if (b == 0 || (b == 40 && secondNote))
            engine.noteOn (48, 0.8f);
        engine.render (block, 0, 441);
        out.insert (out.end(), block.getReadPointer (0), block.getReadPointer (0) + 441);
    }
    return out;
}

double areaAround (const std::vector<float>& x, double centre, int half = 1500)
{
    double sum = 0.0;
    for (int i = std::max ((int) centre - half, 0); i < (int) centre + half; ++i)
        sum += x[(size_t) i];
    return sum;
}

float largestDifference (const std::vector<float>& a, const std::vector<float>& b, int from)
{
    float largest = 0.0f;
    for (size_t i = (size_t) from; i < a.size(); ++i)
        largest = std::max (largest, std::abs (a[i] - b[i]));
    return largest;
}
} // namespace

TEST (EffectSwitch, DelayOffLetsTheEchoesAlreadySentRingOut)
{
    const auto firstOnly = render (Effect::delay, false, false);
    const auto switchedOff = render (Effect::delay, true, true);
    const auto neverOn = render (Effect::delay, true, false);

    // Each repeat is 0.36 of the one before (its low-pass passes the pulse's area whole); the first is the send
    // of 0.3 returned at 0.76.
    const double dry = areaAround (firstOnly, pulseFrame);
    ASSERT_GT (dry, 0.01);
    const double first = pulseFrame + delaySpacing;
    EXPECT_NEAR (areaAround (firstOnly, first) / dry, 0.3 * 0.76, 0.003);
    for (int repeat = 2; repeat <= 4; ++repeat)
        EXPECT_NEAR (areaAround (firstOnly, first + (repeat - 1) * delaySpacing) /
                         areaAround (firstOnly, first + (repeat - 2) * delaySpacing),
                     0.36, 0.004)
            << "repeat " << repeat;

    // Switched off between the two notes: the first note's echoes sound on exactly as before, the second note
    // (sent after the switch) leaves none, once its own dry sound is over.
    EXPECT_LT (largestDifference (firstOnly, switchedOff, secondNoteFrame + 3000), 1.0e-7f);
    EXPECT_GT (std::abs (areaAround (neverOn, secondNoteFrame + pulseFrame + delaySpacing)), 0.1 * dry)
        << "with the delay left on, the second note echoes";
}

TEST (EffectSwitch, ReverbOffLetsTheTailAlreadySentRingOut)
{
    const auto firstOnly = render (Effect::reverb, false, false);
    const auto switchedOff = render (Effect::reverb, true, true);

    // The tail of the first note rings for the length of the response (2.25 s), then ends.
    float tailPeak = 0.0f;
    for (size_t i = (size_t) (0.5 * rate); i < (size_t) (2.0 * rate); ++i)
        tailPeak = std::max (tailPeak, std::abs (firstOnly[i]));
    EXPECT_GT (tailPeak, 1.0e-5f);
    for (size_t i = (size_t) (2.3 * rate); i < firstOnly.size(); ++i)
        ASSERT_LT (std::abs (firstOnly[i]), 1.0e-6f) << i;

    // Switched off between the two notes: the first note's tail is untouched, the second note adds none.
    EXPECT_LT (largestDifference (firstOnly, switchedOff, secondNoteFrame + 3000), 1.0e-7f);
}
