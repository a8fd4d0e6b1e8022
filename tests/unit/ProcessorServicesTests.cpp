/*
 * Exercises what the processor offers its page and the host around rendering: parameter values and
 * gestures, preview notes, transport flags and the state object built for the page. Every test
 * gets a fresh processor with a recorder already listening, so defaults can be read directly.
 * Preview notes and restart requests wait until a block is processed, so those tests queue
 * something first and then let a MidiCapture run.
 */
#include "support/HostRecorder.h"
#include "support/Inspectors.h"
#include "support/MidiCapture.h"
#include "support/Parameters.h"

#include <gtest/gtest.h>

namespace
{
// Members are destroyed in reverse order, so the recorder goes before the processor. The
// destructor takes it off the listener list first, or the processor would be left with a pointer
// to a dead object.
struct ServicesFixture : ::testing::Test
{
    ServicesFixture() { processor.addListener (&host); }
    ~ServicesFixture() override { processor.removeListener (&host); }

    ZarnixAudioProcessor processor;
    HostRecorder host;
};

/** Lets the clock that page notes are stamped with move on by the given time. */
void letTimePass (double seconds)
{
    // Asking the clock after every short sleep makes sure that at least the requested time has
    // passed on it, however long a sleep really lasts.
    const double end = juce::Time::getMillisecondCounterHiRes() + seconds * 1000.0;
    while (juce::Time::getMillisecondCounterHiRes() < end)
        juce::Thread::sleep (1);
}
} // namespace

TEST_F (ServicesFixture, ParameterValuesAreSnappedIntoTheirRange)
{
    // A value beyond the range ends at the nearer limit (99999 becomes 16000, -3 becomes 0), and
    // one between two steps goes to the closer step (octave 0.6 becomes 1, distortion 0.2 becomes
    // 0). An output of -6.5 needs neither.
    const struct
    {
        const char* id;
        float given, expected;
    } cases[] = {{"cutoff", 99999.0f, 16000.0f}, {"cutoff", 0.0f, 35.0f},    {"octave", 5.0f, 2.0f},
                 {"octave", 0.6f, 1.0f},         {"distortion", 0.7f, 1.0f}, {"distortion", 0.2f, 0.0f},
                 {"sample", -3.0f, 0.0f},        {"output", -6.5f, -6.5f}};
    for (const auto& c : cases)
    {
        processor.setParameterValue (c.id, c.given);
        EXPECT_NEAR (plainValue (processor, c.id), c.expected, 1.0e-3f) << c.id << " " << c.given;
    }
}

TEST_F (ServicesFixture, ValueWithoutAnOpenGestureIsWrappedInOne)
{
    processor.setParameterValue ("cutoff", 500.0f);
    // The 2 matches the cutoff's place in the parameter list counted from 0: sample, octave,
    // cutoff.
    EXPECT_EQ (host.events.joinIntoString (","), "begin 2,value 2,end 2");

    host.events.clear();
    processor.setParameterGesture ("cutoff", true);
    processor.setParameterGesture ("cutoff", true); // already open: nothing more
    // While the gesture is open, values are passed on bare. Wrapping each one would split a single
    // drag into several gestures for the host.
    processor.setParameterValue ("cutoff", 600.0f);
    processor.setParameterValue ("cutoff", 700.0f);
    processor.setParameterGesture ("cutoff", false);
    processor.setParameterGesture ("cutoff", false); // already closed: nothing more
    EXPECT_EQ (host.events.joinIntoString (","), "begin 2,value 2,value 2,end 2");
    EXPECT_TRUE (ProcessorInspector::activeGestureIds (processor).isEmpty());
}

TEST_F (ServicesFixture, GesturesAreTrackedPerIdCaseSensitively)
{
    processor.setParameterGesture ("cutoff", true);
    processor.setParameterGesture ("cutoff", true);
    processor.setParameterGesture ("decay", true);
    EXPECT_EQ (ProcessorInspector::activeGestureIds (processor).joinIntoString (","), "cutoff,decay");

    host.events.clear();
    processor.setParameterGesture ("Cutoff", false); // names no parameter
    processor.setParameterGesture ("nonsense", true);
    processor.setParameterValue ("nonsense", 1.0f);
    // An unknown id must change neither the host's view nor the list of open gestures, so "Cutoff"
    // does not close "cutoff".
    EXPECT_TRUE (host.events.isEmpty());
    EXPECT_EQ (ProcessorInspector::activeGestureIds (processor).joinIntoString (","), "cutoff,decay");
}

TEST_F (ServicesFixture, PreviewNotesReachTheNextBlock)
{
    processor.prepareToPlay (44100.0, 512);
    // Velocity is scaled by 127 and rounded: 0.85 gives 107.95, so 108, and 0.5 gives 63.5, so 64.
    // A note-on keeps at least 1, because MIDI reads a note-on with velocity 0 as a note-off.
    // Notes are held within 0 to 127, and the note-off drops the velocity it was given.
    const struct
    {
        int note;
        float velocity;
        bool on;
        int status, data1, data2;
    } cases[] = {{48, 0.85f, true, 0x90, 48, 108}, {48, 0.0f, true, 0x90, 48, 1}, {48, 2.0f, true, 0x90, 48, 127},
                 {200, 0.5f, true, 0x90, 127, 64}, {-5, 0.5f, true, 0x90, 0, 64}, {60, 0.9f, false, 0x80, 60, 0}};
    for (const auto& c : cases)
    {
        processor.queuePreviewNote (c.note, c.velocity, c.on);
        MidiCapture capture (processor);
        capture.run (256, 256);
        ASSERT_EQ (capture.events.size(), 1u) << c.note;
        EXPECT_EQ (capture.events[0].status, c.status);
        EXPECT_EQ (capture.events[0].data1, c.data1);
        EXPECT_EQ (capture.events[0].data2, c.data2);
    }
}

// The collector spreads the time since it was last reset (or since its last block) over the next block: timed from
// the processor's creation, a note queued right after it lands early in a block taken a while later. Timed from the
// clock's zero, the machine's boot, the same note would sit near the block's end, its position would overflow on a
// machine that has been up for more than 13.5 hours, and such notes would never be pruned (see tests/CMakeLists.txt,
// which runs these again on a clock that reads 14 hours).
TEST_F (ServicesFixture, PreviewNotesBeforeTheFirstPrepareAreTimedFromCreation)
{
    processor.queuePreviewNote (48, 0.85f, true);
    letTimePass (0.15); // more than one block of 4096 samples, far less than the 32 blocks the collector looks back
    MidiCapture capture (processor);
    capture.run (4096, 4096);
    ASSERT_EQ (capture.events.size(), 1u);
    EXPECT_EQ (capture.events[0].data1, 48);
    // At 44.1 kHz the 0.15 s wait is about 6615 samples, squeezed into the block's 4096. The note
    // came at the start of that span and lands near 0; half a block still tells it from one near
    // the end.
    EXPECT_LT (capture.events[0].position, 2048);
}

TEST_F (ServicesFixture, PreviewNotesBeforeTheFirstPrepareArePrunedAfterASecond)
{
    processor.queuePreviewNote (48, 0.85f, true);
    letTimePass (1.1);
    // The collector clears out old messages when a new one is added, so this second note is what
    // drops the first. Waiting alone would not.
    processor.queuePreviewNote (50, 0.85f, true);
    MidiCapture capture (processor);
    capture.run (4096, 4096);
    ASSERT_EQ (capture.events.size(), 1u);
    EXPECT_EQ (capture.events[0].data1, 50);
}

TEST_F (ServicesFixture, TransportFlags)
{
    processor.prepareToPlay (44100.0, 512);
    processor.setTransportPlaying (false, true);
    EXPECT_FALSE (processor.isTransportPlaying());
    // The request is stored even with the transport off, and the next block uses it up, so it does
    // not linger until play is switched on.
    EXPECT_TRUE (ProcessorInspector::restartRequested (processor).load());
    MidiCapture capture (processor);
    capture.run (64, 64);
    EXPECT_FALSE (ProcessorInspector::restartRequested (processor).load()); // dropped

    processor.setTransportPlaying (true, false);
    EXPECT_TRUE (processor.isTransportPlaying());
    capture.run (64, 64);
    EXPECT_EQ (ProcessorInspector::currentStep (processor).load(), 0);
}

TEST_F (ServicesFixture, UiStateRightAfterConstruction)
{
    const auto state = processor.buildUiState();
    auto* root = state.getDynamicObject();
    ASSERT_NE (root, nullptr);

    juce::StringArray keys;
    for (const auto& property : root->getProperties())
        keys.add (property.name.toString());
    EXPECT_EQ (keys.joinIntoString (","),
               "parameters,pattern,patternLength,patternRevision,playing,currentStep,samplesReady,peak,scope,version");

    const auto& parameters = state["parameters"];
    juce::StringArray parameterKeys;
    for (const auto& property : parameters.getDynamicObject()->getProperties())
        parameterKeys.add (property.name.toString());
    EXPECT_EQ (parameterKeys.joinIntoString (","), "sample,octave,cutoff,resonance,envelope,decay,accent,glide,drive,"
                                                   "output,distortion,delay,reverb,patternStyle,patternLength");
    EXPECT_TRUE (parameters["sample"].isDouble());
    EXPECT_EQ ((double) parameters["sample"], 7.0);
    EXPECT_EQ ((double) parameters["octave"], 0.0);
    EXPECT_NEAR ((double) parameters["cutoff"], 3600.0, 0.01);
    // The state widens a float to a double. The literal 0.81 differs from 0.81f in its later
    // digits and would fail this exact comparison.
    EXPECT_EQ ((double) parameters["resonance"], (double) 0.81f);
    EXPECT_EQ ((double) parameters["distortion"], 1.0);
    EXPECT_EQ ((double) parameters["patternStyle"], 3.0);
    // This is a choice index, not a number of steps: 0 means 16 steps, reported as patternLength
    // at the root, and 1 means 32.
    EXPECT_EQ ((double) parameters["patternLength"], 0.0);

    const auto* pattern = state["pattern"].getArray();
    ASSERT_NE (pattern, nullptr);
    ASSERT_EQ (pattern->size(), 32);
    for (const auto& step : *pattern)
    {
        juce::StringArray stepKeys;
        for (const auto& property : step.getDynamicObject()->getProperties())
            stepKeys.add (property.name.toString());
        EXPECT_EQ (stepKeys.joinIntoString (","), "note,velocity,gate,accent,slide");
        EXPECT_EQ ((int) step["note"], -1);
        EXPECT_EQ ((double) step["velocity"], (double) 0.8f);
        EXPECT_EQ ((double) step["gate"], (double) 0.78f);
        EXPECT_FALSE ((bool) step["accent"]);
        EXPECT_FALSE ((bool) step["slide"]);
    }
    EXPECT_EQ ((int) state["patternLength"], 16);
    EXPECT_EQ ((juce::int64) state["patternRevision"], 0);
    EXPECT_FALSE ((bool) state["playing"]);
    EXPECT_EQ ((int) state["currentStep"], -1);
    EXPECT_TRUE ((bool) state["samplesReady"]);
    EXPECT_EQ ((double) state["peak"], 0.0);
    ASSERT_EQ (state["scope"].size(), 1024);
    for (const auto& value : *state["scope"].getArray())
        EXPECT_EQ ((double) value, 0.0);
    EXPECT_EQ (state["version"].toString(), "1.0.2");
}

TEST_F (ServicesFixture, UiStateFollowsThePatternAndTakesThePeak)
{
    zarnix::PatternState pattern;
    // Step 20 lies beyond the 16 steps in play, which shows that the state carries the whole grid
    // uncut.
    pattern.steps[20].note = 55;
    processor.setPattern (pattern);
    SynthEngineInspector::peakLevel (ProcessorInspector::engine (processor)) = 0.5f;

    auto state = processor.buildUiState();
    EXPECT_EQ ((juce::int64) state["patternRevision"], 1);
    EXPECT_EQ ((int) state["patternLength"], 16);
    EXPECT_EQ (state["pattern"].size(), 32);
    EXPECT_EQ ((int) state["pattern"][20]["note"], 55);
    EXPECT_EQ ((double) state["peak"], 0.5);
    // Building the state takes the peak and leaves 0 behind, so a second reader would miss what
    // the first one took.
    EXPECT_EQ ((double) processor.buildUiState()["peak"], 0.0);

    setPlainValue (processor, "patternLength", 1);
    EXPECT_EQ ((int) processor.buildUiState()["patternLength"], 32);
}
