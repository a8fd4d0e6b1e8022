/*
 * Plays random patterns, MIDI, tempos and parameter values through the processor's block callback.
 * One test checks each output sample over several sample rates, block sizes and channel counts;
 * the other counts allocations made inside the callback. Both prepare the processor, publish a
 * pattern and start the transport before the first block, and both require an audible peak,
 * because silence would pass the other checks. The generators draw from a seeded random source
 * passed in by the test.
 */
#include "support/AllocationCounter.h"
#include "support/FixedTempoPlayHead.h"
#include "support/Inspectors.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <thread>

// The whole chain through the processor's block callback, with the real samples: random material, extreme
// settings, any rate and block size, and the audio thread's promise not to allocate while it plays.

namespace
{
// About one step in five is a rest and one in three slides. Braced initialisers are evaluated left
// to right, so a given state of the random source yields the same pattern.
zarnix::PatternState randomPattern (juce::Random& random)
{
    zarnix::PatternState pattern;
    pattern.length = random.nextBool() ? 16 : 32;
    for (auto& step : pattern.steps)
        step = {random.nextInt (5) == 0 ? -1 : random.nextInt (128), random.nextFloat(),
                0.1f + 0.9f * random.nextFloat(), random.nextBool(), random.nextInt (3) == 0};
    return pattern;
}

/** Every parameter at a random value, half the time at one end of its range. */
void randomiseParameters (ZarnixAudioProcessor& processor, juce::Random& random)
{
    for (auto* parameter : processor.getParameters())
    {
        const float value = random.nextBool() ? (float) random.nextInt (2) : random.nextFloat();
        parameter->setValueNotifyingHost (value);
    }
}

// One call in three picks an odd case: no tempo, NaN, infinity or an extreme number. The others
// lie from 40 up to 300 BPM.
std::optional<double> randomTempo (juce::Random& random)
{
    const std::optional<double> odd[] = {std::nullopt, std::numeric_limits<double>::quiet_NaN(),
                                         std::numeric_limits<double>::infinity(), 20.0, 1000.0};
    return random.nextInt (3) == 0 ? odd[random.nextInt (5)]
                                   : std::optional<double> (40.0 + 260.0 * random.nextDouble());
}

// Adds none to three events at positions inside the block. numSamples must be at least 1, as the
// random position needs a positive bound.
void addRandomMidi (juce::MidiBuffer& midi, int numSamples, juce::Random& random)
{
    for (int e = random.nextInt (4); --e >= 0;)
    {
        const int position = random.nextInt (numSamples);
        switch (random.nextInt (6))
        {
            case 0:
            case 1:
                // Velocity starts at 1 because a note-on with velocity 0 counts as a note-off in
                // MIDI.
                midi.addEvent (
                    juce::MidiMessage::noteOn (1, random.nextInt (128), (juce::uint8) (1 + random.nextInt (127))),
                    position);
                break;
            case 2:
            case 3:
                midi.addEvent (juce::MidiMessage::noteOff (1, random.nextInt (128)), position);
                break;
            case 4:
                midi.addEvent (juce::MidiMessage::pitchWheel (1, random.nextInt (16384)), position);
                break;
            default:
                // Controller 123 is all notes off and 120 is all sound off.
                midi.addEvent (juce::MidiMessage::controllerEvent (1, random.nextBool() ? 123 : 120, 0), position);
                break;
        }
    }
}
} // namespace

TEST (PlayingEngine, EveryOutputSampleIsFiniteAndWithinFullScaleUnderStress)
{
    struct Config
    {
        double sampleRate;
        int maxBlock;
        int channels;
        double seconds;
    };
    // The first row feeds single samples, 8000 * 0.4 = 3200 of them; others pair mono with an odd
    // block size or run blocks of 4096.
    const Config configs[] = {
        {8000.0, 1, 2, 0.4},    {11025.0, 37, 1, 0.5},   {44100.0, 4096, 2, 1.0},
        {48000.0, 256, 1, 0.6}, {96000.0, 1024, 2, 0.4}, {192000.0, 4096, 2, 0.3},
    };

    juce::Random random (20261221);
    for (const auto& config : configs)
    {
        SCOPED_TRACE (config.sampleRate);
        ZarnixAudioProcessor processor;
        ASSERT_TRUE (ProcessorInspector::engine (processor).samplesReady);
        FixedTempoPlayHead head (132.0);
        processor.setPlayHead (&head);
        processor.prepareToPlay (config.sampleRate, config.maxBlock);
        processor.setPattern (randomPattern (random));
        processor.setTransportPlaying (true, false);

        juce::AudioBuffer<float> buffer (config.channels, config.maxBlock);
        juce::MidiBuffer midi;
        float loudest = 0.0f;
        const auto total = (juce::int64) (config.sampleRate * config.seconds);

        for (juce::int64 done = 0; done < total;)
        {
            if (random.nextInt (40) == 0)
                randomiseParameters (processor, random);
            if (random.nextInt (30) == 0)
                head.bpm = randomTempo (random);

            // One block in four has the full prepared size; the rest vary from 1 sample up to that
            // size and never exceed it.
            const int n = random.nextInt (4) == 0 ? config.maxBlock : 1 + random.nextInt (config.maxBlock);
            // The last flag keeps the existing memory, and nothing is cleared, so old audio may
            // still be in the buffer when the callback starts.
            buffer.setSize (config.channels, n, false, false, true);
            midi.clear();
            addRandomMidi (midi, n, random);
            processor.processBlock (buffer, midi);

            for (int ch = 0; ch < config.channels; ++ch)
                for (int i = 0; i < n; ++i)
                {
                    const float x = buffer.getSample (ch, i);
                    // Stops at the first bad sample, which the message locates; going on could
                    // report thousands. Exactly full scale is allowed.
                    ASSERT_TRUE (std::isfinite (x) && std::abs (x) <= 1.0f) << x << " at " << done + i;
                    loudest = std::max (loudest, std::abs (x));
                }
            done += n;
        }
        EXPECT_GT (loudest, 0.05f) << "the stress must actually play";
    }
}

TEST (PlayingEngine, BlockCallbackWithEveryEffectPlayingDoesNotAllocate)
{
    ZarnixAudioProcessor processor;
    ASSERT_TRUE (ProcessorInspector::engine (processor).samplesReady);
    FixedTempoPlayHead head (132.0);
    processor.setPlayHead (&head);
    constexpr int maxBlock = 512;
    processor.prepareToPlay (44100.0, maxBlock);

    juce::Random random (99);
    auto pattern = randomPattern (random);
    pattern.length = 16;
    processor.setPattern (pattern);
    processor.setTransportPlaying (true, false);

    juce::AudioBuffer<float> buffer (2, maxBlock);
    juce::MidiBuffer midi;
    midi.ensureSize (4096);
    float loudest = 0.0f;
    juce::uint8 longSysex[48] = {0xf0, 0x7e, 0x7f, 0x06, 0x01};
    longSysex[47] = 0xf7;

    // Runs count blocks and returns the allocations seen, or 0 when not counting. The block number
    // restarts at 0 on each call, so the warm-up runs of 10 blocks never reach the sample change
    // at block 50 or the transport call at block 25; only the long run does.
    const auto runBlocks = [&] (int count, bool counting)
    {
        size_t allocations = 0;
        for (int b = 0; b < count; ++b)
        {
            // Host-side changes between blocks, as a host's automation would make them: drive (a new shaper
            // table), the sample (all notes off), octave, and every switch stays on.
            if (b % 16 == 0)
            {
                processor.apvts.getParameter ("drive")->setValueNotifyingHost (random.nextFloat());
                processor.apvts.getParameter ("octave")->setValueNotifyingHost (random.nextFloat());
                processor.apvts.getParameter ("resonance")->setValueNotifyingHost (random.nextFloat());
            }
            if (b % 97 == 50)
                processor.apvts.getParameter ("sample")->setValueNotifyingHost (random.nextFloat());
            if (b % 40 == 0)
                head.bpm = 60.0 + 200.0 * random.nextDouble();
            // The pitch runs over 40 to 51, and the last argument alternates: block 5 queues note
            // 45 with false, block 10 queues note 50 with true.
            if (b % 5 == 0)
                processor.queuePreviewNote (40 + b % 12, 0.85f, b % 10 == 0); // notes played on the page
            if (b % 50 == 25)
                processor.setTransportPlaying (true, true);

            const int n = b % 5 == 0 ? maxBlock : 1 + random.nextInt (maxBlock);
            buffer.setSize (2, n, false, false, true);
            midi.clear();
            addRandomMidi (midi, n, random);
            if (b % 3 == 0) // a host's long system-exclusive event, which the engine ignores
                midi.addEvent (longSysex, (int) std::size (longSysex), random.nextInt (n));

            if (counting)
            {
                // Lives only around the callback, so allocations by the parameter writes and MIDI
                // setup above are not counted.
                AllocationCounter counter;
                processor.processBlock (buffer, midi);
                allocations += counter.count();
            }
            else
            {
                processor.processBlock (buffer, midi);
            }
            loudest = std::max ({loudest, buffer.getMagnitude (0, 0, n), buffer.getMagnitude (1, 0, n)});
        }
        return allocations;
    };

    // The reverb's loader may hand its engine over on the audio thread during the first blocks.
    for (int i = 0; i < 10; ++i)
    {
        // The pauses give the loader real time to finish, and the blocks between them let the
        // handover happen before counting starts.
        runBlocks (10, false);
        std::this_thread::sleep_for (std::chrono::milliseconds (10));
    }

    EXPECT_EQ (runBlocks (1500, true), 0u);
    // Guards the result above: with an effect switched off, a count of zero would say nothing
    // about that effect.
    for (const char* id : {"distortion", "delay", "reverb"})
        EXPECT_TRUE (processor.apvts.getRawParameterValue (id)->load() > 0.5f) << id;
    EXPECT_GT (loudest, 0.05f);
}
