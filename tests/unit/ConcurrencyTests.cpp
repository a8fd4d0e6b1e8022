#include "support/FixedTempoPlayHead.h"
#include "support/Parameters.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

// Hosts save and restore state, and the page publishes patterns and moves parameters, while the audio thread is
// processing blocks. Nothing here may crash, tear a pattern or make the output leave full scale.
TEST (Concurrency, StateAndPatternChangesWhileBlocksAreProcessed)
{
    ZarnixAudioProcessor processor;
    FixedTempoPlayHead tempo (160.0);
    processor.setPlayHead (&tempo);
    processor.prepareToPlay (44100.0, 256);
    processor.setTransportPlaying (true, false);

    juce::MemoryBlock saved;
    processor.getStateInformation (saved);

    std::atomic<bool> stop{false};
    std::atomic<int> blocks{0};
    std::atomic<bool> outOfRange{false};

    std::thread audio (
        [&]
        {
            juce::AudioBuffer<float> buffer (2, 256);
            juce::MidiBuffer midi;
            while (!stop.load())
            {
                midi.clear();
                processor.processBlock (buffer, midi);
                for (int ch = 0; ch < 2; ++ch)
                    for (int i = 0; i < buffer.getNumSamples(); ++i)
                        if (!(std::abs (buffer.getSample (ch, i)) <= 1.0f))
                            outOfRange = true;
                ++blocks;
            }
        });

    juce::Random random (5);
    for (int round = 0; round < 300; ++round)
    {
        zarnix::PatternState pattern;
        pattern.length = random.nextBool() ? 16 : 32;
        const int note = 30 + random.nextInt (40);
        for (auto& step : pattern.steps)
            step = {note, 0.9f, 0.5f, round % 2 == 0, round % 3 == 0}; // every step alike: a torn copy would show
        processor.setPattern (pattern);

        const auto snapshot = processor.getPatternSnapshot();
        for (const auto& step : snapshot.steps)
            ASSERT_EQ (step.note, snapshot.steps[0].note);

        setPlainValue (processor, "cutoff", 100.0f + random.nextFloat() * 5000.0f);
        setPlainValue (processor, "patternLength", (float) random.nextInt (2));
        if (round % 10 == 0)
            processor.setStateInformation (saved.getData(), (int) saved.getSize());
        if (round % 10 == 5)
            processor.getStateInformation (saved);
        processor.setTransportPlaying (true, round % 25 == 0);
        std::this_thread::sleep_for (std::chrono::microseconds (200));
    }

    stop = true;
    audio.join();
    EXPECT_GT (blocks.load(), 0);
    EXPECT_FALSE (outOfRange.load());

    // The last saved state is still a whole one.
    ZarnixAudioProcessor copy;
    copy.setStateInformation (saved.getData(), (int) saved.getSize());
    EXPECT_GT (copy.getPatternSnapshot().revision, 0);
}
