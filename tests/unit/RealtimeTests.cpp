/*
 * Runs the block callback under a dense mix of pattern steps, page notes, host MIDI, restarts and
 * changing block sizes, and requires that it never touches the heap. Blocks run uncounted first,
 * until background work has settled, and then again with a counter around processBlock alone. A
 * second test checks the counter itself: it must see allocations on its own thread and leave out
 * those made by another.
 */
#include "support/AllocationCounter.h"
#include "support/FixedTempoPlayHead.h"
#include "support/Inspectors.h"

#include <gtest/gtest.h>

#include <thread>

namespace
{
zarnix::PatternState busyPattern()
{
    zarnix::PatternState pattern;
    pattern.length = 32;
    // Uneven periods mix rests, accents and slides in many combinations. Step 6 is a rest (6 % 7
    // == 6); step 7 plays 36 + 35 % 24 = 47 with neither accent nor slide; step 9 has both.
    for (int i = 0; i < 32; ++i)
        pattern.steps[(size_t) i] = {i % 7 == 6 ? -1 : 36 + (i * 5) % 24, 0.4f + 0.02f * (float) i,
                                     0.3f + 0.02f * (float) i, i % 3 == 0, i % 4 == 1};
    return pattern;
}

void queuePageNote (ZarnixAudioProcessor& processor, int note, bool on)
{
    auto message = on ? juce::MidiMessage::noteOn (1, note, 0.85f) : juce::MidiMessage::noteOff (1, note);
    // The collector places messages by this clock, in seconds, so a message left at the default
    // timestamp of 0 could not be placed in a block.
    message.setTimeStamp (juce::Time::getMillisecondCounterHiRes() * 0.001);
    ProcessorInspector::midiCollector (processor).addMessageToQueue (message);
}
} // namespace

TEST (Realtime, BlockCallbackDoesNotAllocate)
{
    ZarnixAudioProcessor processor;
    FixedTempoPlayHead tempo (174.0);
    processor.setPlayHead (&tempo);
    constexpr int maxBlock = 512;
    processor.prepareToPlay (44100.0, maxBlock);
    processor.setPattern (busyPattern());
    // Normalised 1.0 is the last choice, 32 steps, so the whole pattern above is played.
    processor.apvts.getParameter ("patternLength")->setValueNotifyingHost (1.0f);
    ProcessorInspector::transportPlaying (processor) = true;

    juce::AudioBuffer<float> buffer (2, maxBlock);
    juce::MidiBuffer midi;
    // Reserves room up front, so events added to this buffer during the callback do not have to
    // grow it.
    midi.ensureSize (4096);
    juce::Random random (7);

    const auto runBlocks = [&] (int count, bool countAllocations) -> size_t
    {
        size_t allocations = 0;
        for (int b = 0; b < count; ++b)
        {
            if (b % 5 == 0)
                queuePageNote (processor, 40 + b % 12, b % 10 == 0);
            midi.clear();
            if (b % 3 == 0)
            {
                midi.addEvent (juce::MidiMessage::noteOn (1, 30 + b % 30, (juce::uint8) 100), b % 64);
                midi.addEvent (juce::MidiMessage::pitchWheel (1, random.nextInt (16384)), 100);
                midi.addEvent (juce::MidiMessage::noteOff (1, 30 + b % 30), 300);
            }
            // Restarts come at blocks 25, 75, 125 and so on. The ten-block warm-up runs never get
            // that far, so all 40 restarts fall in the counted run.
            if (b % 50 == 25)
                ProcessorInspector::restartRequested (processor) = true;
            // Every seventh block has the full size; the others have 1 to 512 samples.
            const int n = b % 7 == 0 ? maxBlock : 1 + random.nextInt (maxBlock);
            // The last argument keeps the existing memory when the size changes.
            buffer.setSize (2, n, false, false, true);
            if (countAllocations)
            {
                // The counter lives only around the callback, because queueing and adding events
                // in this loop may allocate.
                AllocationCounter counter;
                processor.processBlock (buffer, midi);
                allocations += counter.count();
            }
            else
            {
                processor.processBlock (buffer, midi);
            }
        }
        return allocations;
    };

    // Let the reverb's background loader hand over its engine before counting.
    for (int i = 0; i < 20; ++i)
    {
        runBlocks (10, false);
        std::this_thread::sleep_for (std::chrono::milliseconds (10));
    }
    EXPECT_EQ (runBlocks (2000, true), 0u);
}

TEST (Realtime, CounterSeesAllocationsOnItsThreadOnly)
{
    AllocationCounter counter;
    std::vector<int> values;
    // The range excludes its end, so the size is 10 to 19, and growing an empty vector to that
    // must allocate.
    values.resize ((size_t) juce::Random::getSystemRandom().nextInt ({10, 20}));
    EXPECT_GE (counter.count(), 1u);

    const auto before = counter.count();
    std::thread other ([] { std::vector<int> elsewhere (100); });
    // Joining first makes sure the other thread's allocation has happened before the count is
    // read.
    other.join();
    EXPECT_LE (counter.count(),
               before + 2); // starting the thread itself may allocate here; its own work does not count
}
