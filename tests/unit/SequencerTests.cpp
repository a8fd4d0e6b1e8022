/*
 * Runs a whole processor block by block and checks at which sample the step sequencer sends its
 * note-ons and note-offs, and which note the engine holds afterwards. A case sets a tempo through
 * a play head, prepares the processor, hands it a pattern and starts the transport. A MidiCapture
 * then processes a number of samples in blocks and records the events, with positions that run on
 * from one run to the next. Transport and parameter changes made between two runs show up in the
 * blocks that follow.
 */
#include "support/FixedTempoPlayHead.h"
#include "support/Inspectors.h"
#include "support/MidiCapture.h"
#include "support/Parameters.h"

#include <gtest/gtest.h>

#include <limits>

using zarnix::PatternState;
using zarnix::PatternStep;

namespace
{
// Steps that are not listed keep the defaults of PatternState, which are rests. The list must fit
// the pattern's step array, because the index is not checked.
PatternState patternOf (std::initializer_list<PatternStep> steps, int length = 16)
{
    PatternState pattern;
    pattern.length = length;
    int i = 0;
    for (const auto& step : steps)
        pattern.steps[(size_t) i++] = step;
    return pattern;
}

// Fills the whole step array and not just the first length steps, so a pattern of 16 still has
// notes beyond its end.
PatternState allNotes (int note, float gate, int length = 16)
{
    PatternState pattern;
    pattern.length = length;
    for (auto& step : pattern.steps)
        step = {note, 0.8f, gate, false, false};
    return pattern;
}

struct SequencerFixture : ::testing::Test
{
    // The processor gets a raw pointer, so the fixture has to own the play head while blocks are
    // processed. An empty hostTempo stands for a host that reports no tempo. The defaults give
    // steps of 44100 * 60 / 120 / 4 = 5512.5 samples.
    void prepare (double sampleRate = 44100.0, int blockSize = 4096, std::optional<double> hostTempo = 120.0)
    {
        playHead = std::make_unique<FixedTempoPlayHead> (hostTempo);
        processor.setPlayHead (playHead.get());
        processor.prepareToPlay (sampleRate, blockSize);
    }

    void play (bool playing, bool restart = false) { processor.setTransportPlaying (playing, restart); }

    int currentStep() { return ProcessorInspector::currentStep (processor).load(); }

    ZarnixAudioProcessor processor;
    std::unique_ptr<FixedTempoPlayHead> playHead;
};
} // namespace

TEST_F (SequencerFixture, StepsAndGatesLandOnWholeSamplesForAnyBlockSize)
{
    // 5512 and 5513 lie on either side of the 5512.5-sample step, so the steps fall on or close to
    // the block edges.
    for (const int blockSize : {1, 64, 512, 5512, 5513})
    {
        SCOPED_TRACE (blockSize);
        ZarnixAudioProcessor fresh;
        FixedTempoPlayHead tempo (120.0);
        fresh.setPlayHead (&tempo);
        fresh.prepareToPlay (44100.0, blockSize);
        fresh.setPattern (allNotes (48, 0.5f));
        fresh.setTransportPlaying (true, false);

        MidiCapture capture (fresh);
        // 22051 samples include the note-on at 22050 but not its note-off.
        capture.run (22051, blockSize);
        // Step k starts at floor (k * 5512.5 + 0.5). The step clock has to keep the half sample:
        // counting on from a rounded 5513 would put step 2 at 11026 and not at 11025.
        EXPECT_EQ (capture.positionsOf (true), (std::vector<juce::int64>{0, 5513, 11025, 16538, 22050}));
        // Half a step is 2756.25 samples, which puts the first note-off at 2756 and the second at
        // 5513 + 2756 = 8269.
        EXPECT_EQ (capture.positionsOf (false), (std::vector<juce::int64>{2756, 8269, 13781, 19294}));
    }
}

TEST_F (SequencerFixture, WithoutHostTempoItPlaysAt132)
{
    prepare (44100.0, 512, std::nullopt);
    processor.setPattern (allNotes (40, 0.78f));
    play (true);
    MidiCapture capture (processor);
    // The run stops before the third note ends, at about 13932, so there is one note-off fewer
    // than there are note-ons.
    capture.run (10100, 512);
    // 5011.36 samples a step; the default gate ends 3909 samples after its step.
    EXPECT_EQ (capture.positionsOf (true), (std::vector<juce::int64>{0, 5011, 10023}));
    EXPECT_EQ (capture.positionsOf (false), (std::vector<juce::int64>{3909, 8920}));
}

TEST_F (SequencerFixture, HostTempoIsLimited)
{
    const double inf = std::numeric_limits<double>::infinity();
    // Tempos outside 40 to 300 BPM are moved to the nearer end, infinities included. NaN has no
    // nearer end and is treated like a missing tempo, which gives 132.
    const struct
    {
        std::optional<double> given;
        double expected;
    } cases[] = {{std::nullopt, 132.0}, {std::numeric_limits<double>::quiet_NaN(), 132.0},
                 {20.0, 40.0},          {1000.0, 300.0},
                 {inf, 300.0},          {-inf, 40.0},
                 {97.5, 97.5}};
    for (const auto& c : cases)
    {
        FixedTempoPlayHead head (c.given);
        processor.setPlayHead (&head);
        EXPECT_DOUBLE_EQ (ProcessorInspector::getHostBpm (processor), c.expected);
    }
    // The last head went out of scope with the loop, so the processor must let go of its pointer
    // before it is asked again. Having no play head also means 132.
    processor.setPlayHead (nullptr);
    EXPECT_DOUBLE_EQ (ProcessorInspector::getHostBpm (processor), 132.0);
}

TEST_F (SequencerFixture, SlowestAndFastestTempoSpaceTheSteps)
{
    // 20 is raised to 40 BPM, which gives 44100 * 60 / 40 / 4 = 16537.5 samples a step, rounded to
    // 16538. 1000 is lowered to 300 BPM, which gives 2205.
    for (const auto& [tempo, secondStep] : {std::pair{20.0, 16538}, std::pair{1000.0, 2205}})
    {
        ZarnixAudioProcessor fresh;
        FixedTempoPlayHead head (tempo);
        fresh.setPlayHead (&head);
        fresh.prepareToPlay (44100.0, 512);
        fresh.setPattern (allNotes (40, 0.5f));
        fresh.setTransportPlaying (true, false);
        MidiCapture capture (fresh);
        capture.run (secondStep + 1, 512);
        EXPECT_EQ (capture.positionsOf (true), (std::vector<juce::int64>{0, secondStep})) << tempo;
    }
}

TEST_F (SequencerFixture, StartStopAndRestart)
{
    prepare();
    // A full gate keeps each note sounding up to the next step, so there is a held note to end
    // when the transport stops or restarts.
    processor.setPattern (allNotes (45, 1.0f));
    MidiCapture capture (processor);

    // The transport has not been started, so the block passes without events and the step reads
    // -1. It still counts as time, which is why the first note-on comes at 512.
    capture.run (512, 512);
    EXPECT_TRUE (capture.events.empty());
    EXPECT_EQ (currentStep(), -1);

    play (true);
    capture.run (512, 512);
    ASSERT_EQ (capture.events.size(), 1u);
    EXPECT_TRUE (capture.events[0].isNoteOn());
    EXPECT_EQ (capture.events[0].position, 512);
    EXPECT_EQ (currentStep(), 0);

    // Switching off sends the held note's note-off at the next block's start; a restart sent with it is dropped.
    play (false, true);
    capture.run (512, 512);
    ASSERT_EQ (capture.events.size(), 2u);
    EXPECT_TRUE (capture.events[1].isNoteOff());
    EXPECT_EQ (capture.events[1].position, 1024);
    EXPECT_EQ (currentStep(), -1);
    EXPECT_FALSE (ProcessorInspector::restartRequested (processor).load());

    // Starting again begins with step 0 at sample 1536. Step 1 follows near 7049, and the run ends
    // at 7536 with its note held.
    play (true);
    capture.run (6000, 512); // steps 0 and 1
    EXPECT_EQ (currentStep(), 1);

    // A restart while running starts over from step 0 at the next block's first sample.
    const auto before = capture.events.size();
    play (true, true);
    capture.run (512, 512);
    ASSERT_GE (capture.events.size(), before + 2);
    // The note held from step 1 has to end before step 0 sounds. Both events fall on sample 7536,
    // so their order matters.
    EXPECT_TRUE (capture.events[before].isNoteOff());
    EXPECT_EQ (capture.events[before].position, 7536);
    EXPECT_TRUE (capture.events[before + 1].isNoteOn());
    EXPECT_EQ (capture.events[before + 1].position, 7536);
    EXPECT_EQ (currentStep(), 0);
}

TEST_F (SequencerFixture, ZeroSampleBlockKeepsTheRestartPending)
{
    prepare();
    processor.setPattern (allNotes (45, 1.0f));
    play (true);
    MidiCapture capture (processor);
    capture.run (3000, 512);

    play (true, true);
    // This block bypasses the capture, whose position stays at 3000. It has no sample to start a
    // step on, so the restart must wait. The host's note 60 does not reach the engine either: the
    // 45 of step 0 is still the current note.
    juce::AudioBuffer<float> empty (2, 0);
    juce::MidiBuffer hostMidi;
    hostMidi.addEvent (juce::MidiMessage::noteOn (1, 60, (juce::uint8) 100), 0);
    processor.processBlock (empty, hostMidi);
    EXPECT_TRUE (ProcessorInspector::restartRequested (processor).load());
    EXPECT_EQ (SynthEngineInspector::currentNote (ProcessorInspector::engine (processor)), 45);

    // The first block with samples uses up the request, and step 0 sounds on its first sample.
    capture.run (512, 512);
    EXPECT_FALSE (ProcessorInspector::restartRequested (processor).load());
    EXPECT_EQ (currentStep(), 0);
    EXPECT_TRUE (capture.events.back().isNoteOn());
    EXPECT_EQ (capture.events.back().position, 3000);
}

TEST_F (SequencerFixture, RestsSlidesAndTies)
{
    prepare (44100.0, 512, 120.0);
    const PatternStep note48{48, 0.8f, 0.5f, false, false};
    processor.setPattern (patternOf ({
        note48,                         // 0: ends at its gate
        {-1, 0.8f, 0.5f, false, false}, // 1: rest
        note48,                         // 2: held into step 3, which slides
        {51, 0.8f, 0.5f, false, true},  // 3: slides to a different note
        {51, 0.8f, 0.5f, false, true},  // 4: slides to the same note: tied
    }));
    play (true);
    MidiCapture capture (processor);
    // Step 5 begins at 27563, just before this run ends at 27565. It was not listed and is a rest,
    // so it adds no event.
    capture.run (5 * 5513, 512);

    const auto stepAt = [] (int k) { return (juce::int64) std::floor (k * 5512.5 + 0.5); };
    // Steps 0 and 4 end at their gates, at 2756 and 22050 + 2756 = 24806. Steps 2 and 3 ignore
    // theirs, because the step after each of them slides.
    std::vector<std::tuple<juce::int64, bool, int>> expected = {
        {stepAt (0), true, 48},         {stepAt (0) + 2756, false, 48}, // gate
        {stepAt (2), true, 48},                                         // no gate: the next step slides
        {stepAt (3), true, 51},         {stepAt (3), false, 48},        // legato: new note first
        {stepAt (4), true, 51},                                         // tie: no note-off
        {stepAt (4) + 2756, false, 51},
    };
    // The order counts as well as the content, since the note-on and note-off at 16538 share a
    // position.
    std::vector<std::tuple<juce::int64, bool, int>> actual;
    for (const auto& e : capture.events)
        actual.emplace_back (e.position, e.isNoteOn(), e.data1);
    EXPECT_EQ (actual, expected);
}

TEST_F (SequencerFixture, RestAfterANoteHeldToTheFullStep)
{
    prepare();
    processor.setPattern (patternOf ({{48, 0.8f, 1.0f, false, false}, {-1, 0.8f, 0.78f, false, false}}));
    play (true);
    MidiCapture capture (processor);
    capture.run (5600, 512);
    // The full gate and the rest fall on the same sample; the note ends there once.
    ASSERT_EQ (capture.events.size(), 2u);
    EXPECT_TRUE (capture.events[1].isNoteOff());
    EXPECT_EQ (capture.events[1].position, 5513);
    // The step counter moves on to a rest as it does to a note.
    EXPECT_EQ (currentStep(), 1);
}

TEST_F (SequencerFixture, LastStepNeverTiesIntoTheWrap)
{
    prepare();
    auto pattern = allNotes (50, 0.5f);
    for (auto& step : pattern.steps)
        step.slide = true; // every step slides in, so only the last one may end at its gate
    processor.setPattern (pattern);
    play (true);
    MidiCapture capture (processor);
    // 93704 samples take in 17 note-ons: steps 0 to 15 and step 0 again at 88200. The next would
    // be due at 93712.5.
    capture.run (17 * 5512, 4096);

    const auto offs = capture.positionsOf (false);
    ASSERT_EQ (offs.size(), 1u);
    // Step 15 starts at 82688 and ends at its gate, 85444, although step 0 has its slide set too.
    EXPECT_EQ (offs[0], (juce::int64) std::floor (15 * 5512.5 + 0.5) + 2756);
    EXPECT_EQ (capture.positionsOf (true).size(), 17u);
}

TEST_F (SequencerFixture, VelocityBytes)
{
    // The byte is the velocity times 127, rounded: 0.5 gives 63.5 and so 64, 0.01 gives 1.27 and
    // so 1. An accent lifts the step at 0.5 to 122 but leaves a louder one alone, as 0.99 still
    // gives 125.73 and so 126.
    const struct
    {
        float velocity;
        bool accent;
        int expected;
    } cases[] = {{0.5f, false, 64}, {0.5f, true, 122}, {1.0f, false, 127}, {0.01f, false, 1}, {0.99f, true, 126}};
    for (const auto& c : cases)
    {
        ZarnixAudioProcessor fresh;
        fresh.prepareToPlay (44100.0, 512);
        fresh.setPattern (patternOf ({{40, c.velocity, 0.5f, c.accent, false}}));
        fresh.setTransportPlaying (true, false);
        MidiCapture capture (fresh);
        capture.run (64, 64);
        ASSERT_EQ (capture.events.size(), 1u);
        EXPECT_EQ (capture.events[0].data2, c.expected) << c.velocity << " accent " << c.accent;
    }
}

TEST_F (SequencerFixture, LengthChangesTakeEffectAtTheNextStep)
{
    prepare (44100.0, 4096, 120.0);
    PatternState pattern;
    pattern.length = 32;
    // Each step has its own note, 40 plus its index, so a captured note tells which step played
    // it.
    for (int i = 0; i < 32; ++i)
        pattern.steps[(size_t) i] = {40 + i, 0.8f, 0.5f, false, false};
    processor.setPattern (pattern);
    setPlainValue (processor, "patternLength", 1);
    play (true);
    MidiCapture capture (processor);
    capture.run (20 * 5513 - 2000, 4096); // steps 0..19 have played
    EXPECT_EQ (currentStep(), 19);

    // Step 20 is next when the length drops to 16. The position is wrapped into the new length, 20
    // - 16 = 4, and does not jump to 0.
    setPlainValue (processor, "patternLength", 0);
    capture.events.clear();
    // This run ends at 119286, which covers the steps due at 110250 and 115762.5 and stops before
    // 121275.
    capture.run (2 * 5513, 4096);
    auto notes = capture.events;
    std::vector<int> played;
    for (const auto& e : notes)
        if (e.isNoteOn())
            played.push_back (e.data1 - 40);
    EXPECT_EQ (played, (std::vector<int>{4, 5}));

    // From 16 back to 32 at index 10: the steps run on through 31 before 0.
    ZarnixAudioProcessor other;
    // There is no play head here, so a step lasts 5011.36 samples, and the length parameter is at
    // its default, 16 steps.
    other.prepareToPlay (44100.0, 4096);
    other.setPattern (pattern);
    other.setTransportPlaying (true, false);
    MidiCapture second (other);
    second.run (10 * 5011 - 1000, 4096);
    EXPECT_EQ (ProcessorInspector::currentStep (other).load(), 9);
    setPlainValue (other, "patternLength", 1);
    second.events.clear();
    second.run (23 * 5012, 4096);
    played.clear();
    for (const auto& e : second.events)
        if (e.isNoteOn())
            played.push_back (e.data1 - 40);
    // Steps 10 to 31 are 22 notes, so entry 21 is step 31 and entry 22 is step 0 again.
    ASSERT_GE (played.size(), 23u);
    EXPECT_EQ (played[0], 10);
    EXPECT_EQ (played[21], 31);
    EXPECT_EQ (played[22], 0);
}

TEST_F (SequencerFixture, TempoChangeAppliesFromTheNextStep)
{
    prepare (44100.0, 1000, 120.0);
    processor.setPattern (allNotes (40, 0.5f));
    play (true);
    MidiCapture capture (processor);
    capture.run (1000, 1000); // step 0 at 0, at 120 BPM: next due at 5512.5, gate ends at 2756
    playHead->bpm = 60.0;     // 11025 samples a step from the next one on
    capture.run (30000, 1000);
    // Step 1 was already scheduled at the old tempo and stays at 5513. From there on the longer
    // step is added: 5512.5 + 11025 = 16537.5, rounded to 16538.
    EXPECT_EQ (capture.positionsOf (true), (std::vector<juce::int64>{0, 5513, 16538, 27563}));
    // Step 0's gate keeps the tempo of its block; step 1's gate is at the new tempo.
    const auto offs = capture.positionsOf (false);
    ASSERT_GE (offs.size(), 2u);
    EXPECT_EQ (offs[0], 2756);
    // The gate counts from the rounded start: 5513 + 5512.5 rounds to 11026, where the unrounded
    // 5512.5 would give 11025.
    EXPECT_EQ (offs[1], 5513 + 5513);
}

TEST_F (SequencerFixture, HostEventsComeBeforeSequencerEventsAtOnePosition)
{
    prepare();
    processor.setPattern (allNotes (45, 0.5f));
    play (true);
    juce::MidiBuffer host;
    host.addEvent (juce::MidiMessage::noteOn (1, 70, (juce::uint8) 90), 0);
    MidiCapture capture (processor);
    capture.run (512, 512, host);
    ASSERT_EQ (capture.events.size(), 2u);
    // The order decides what sounds: the sequencer's 45 comes after the host's 70 and so becomes
    // the engine's current note.
    EXPECT_EQ (capture.events[0].data1, 70);
    EXPECT_EQ (capture.events[1].data1, 45);
    EXPECT_EQ (SynthEngineInspector::currentNote (ProcessorInspector::engine (processor)), 45);
}

TEST_F (SequencerFixture, PageNotesAreMergedIntoTheBlock)
{
    prepare();
    auto& collector = ProcessorInspector::midiCollector (processor);
    auto message = juce::MidiMessage::noteOn (1, 52, (juce::uint8) 108);
    // The collector places a message in the block by its time, so it needs a time stamp in seconds
    // from the high-resolution counter.
    message.setTimeStamp (juce::Time::getMillisecondCounterHiRes() * 0.001);
    collector.addMessageToQueue (message);

    MidiCapture capture (processor);
    // The transport stays off, so the sequencer adds nothing to the page's note.
    capture.run (512, 512);
    ASSERT_EQ (capture.events.size(), 1u);
    EXPECT_TRUE (capture.events[0].isNoteOn());
    EXPECT_EQ (capture.events[0].data1, 52);
    EXPECT_EQ (SynthEngineInspector::currentNote (ProcessorInspector::engine (processor)), 52);
}

TEST_F (SequencerFixture, MidiDispatchToTheEngine)
{
    prepare();
    auto& engine = ProcessorInspector::engine (processor);
    // Each message gets a block of its own, so the engine's state can be read after every one.
    const auto send = [&] (const juce::MidiMessage& message)
    {
        juce::MidiBuffer midi;
        midi.addEvent (message, 0);
        juce::AudioBuffer<float> buffer (2, 16);
        processor.processBlock (buffer, midi);
    };

    // The 14-bit wheel is centred on 8192 and scaled as (wheel - 8192) / 8192, so the top value
    // 16383 stays just below 1.
    const struct
    {
        int wheel;
        double bend;
    } wheels[] = {{8192, 0.0}, {0, -1.0}, {16383, 8191.0 / 8192.0}, {12288, 0.5}};
    for (const auto& w : wheels)
    {
        send (juce::MidiMessage::pitchWheel (3, w.wheel));
        EXPECT_DOUBLE_EQ (SynthEngineInspector::pitchBend (engine), w.bend) << w.wheel;
    }

    send (juce::MidiMessage::noteOn (5, 60, (juce::uint8) 127));
    EXPECT_EQ (SynthEngineInspector::currentNote (engine), 60);
    EXPECT_FLOAT_EQ (SynthEngineInspector::lastVelocity (engine), 1.0f);
    // 60 stays held underneath 62, so releasing 62 brings 60 back as the current note. The two
    // notes arrive on different channels and still share one list.
    send (juce::MidiMessage::noteOn (2, 62, (juce::uint8) 64));
    EXPECT_EQ (SynthEngineInspector::currentNote (engine), 62);
    send (juce::MidiMessage::noteOn (2, 62, (juce::uint8) 0)); // velocity 0 is a note-off
    EXPECT_EQ (SynthEngineInspector::currentNote (engine), 60);
    send (juce::MidiMessage::controllerEvent (1, 7, 100)); // ignored
    send (juce::MidiMessage::programChange (1, 4));        // ignored
    EXPECT_EQ (SynthEngineInspector::currentNote (engine), 60);
    // In the first round 60 is still held from above. All notes off (123) and all sound off (120)
    // both have to empty the list of held notes, or an older note would come back.
    for (const int controller : {123, 120})
    {
        send (juce::MidiMessage::noteOn (1, 40, (juce::uint8) 100));
        send (juce::MidiMessage::controllerEvent (1, controller, 0));
        EXPECT_EQ (SynthEngineInspector::currentNote (engine), -1) << controller;
        EXPECT_EQ (SynthEngineInspector::heldNoteCount (engine), 0);
    }
}
