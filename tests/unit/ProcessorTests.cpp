/*
 * Checks what a host relies on: the sample rate accepted at prepare, the bus layouts, the single
 * program, the reset done by a new prepare and the editor's creation. The tests share no state;
 * each builds its own processor and, where the host interface shows too little, looks inside
 * through the inspectors. The last one joins the parts: play head, pattern and transport are set
 * first, then blocks run and the captured MIDI is compared by position.
 */
#include "support/FixedTempoPlayHead.h"
#include "support/Inspectors.h"
#include "support/MidiCapture.h"

#include <gtest/gtest.h>

#include <limits>
#include <vector>

TEST (Processor, PrepareRaisesTheRateToItsFloor)
{
    ZarnixAudioProcessor processor;
    EXPECT_DOUBLE_EQ (ProcessorInspector::currentSampleRate (processor), 44100.0);

    // A plain lower bound would not cover this list: positive infinity lies above any floor, and
    // every ordered comparison with NaN is false. The good rate comes last to show that the same
    // processor leaves the floor again.
    const struct
    {
        double given, expected;
    } cases[] = {{4000.0, 8000.0},
                 {0.0, 8000.0},
                 {-44100.0, 8000.0},
                 {std::numeric_limits<double>::quiet_NaN(), 8000.0},
                 {std::numeric_limits<double>::infinity(), 8000.0},
                 {-std::numeric_limits<double>::infinity(), 8000.0},
                 {48000.0, 48000.0}};
    for (const auto& c : cases)
    {
        processor.prepareToPlay (c.given, 256);
        EXPECT_DOUBLE_EQ (ProcessorInspector::currentSampleRate (processor), c.expected) << c.given;
        // Processor and engine each hold a rate, and both must get the corrected one or their
        // timing would disagree.
        EXPECT_DOUBLE_EQ (SynthEngineInspector::sampleRate (ProcessorInspector::engine (processor)), c.expected);
    }
}

TEST (Processor, AcceptsMonoOrStereoOutputOnly)
{
    ZarnixAudioProcessor processor;
    const auto layoutWith = [] (const juce::AudioChannelSet& output, const juce::AudioChannelSet& input)
    {
        juce::AudioProcessor::BusesLayout layout;
        if (!input.isDisabled())
            layout.inputBuses.add (input);
        layout.outputBuses.add (output);
        return layout;
    };

    // The input set makes no difference to the answer; the output alone decides.
    for (const auto& input : {juce::AudioChannelSet::disabled(), juce::AudioChannelSet::create5point1()})
    {
        EXPECT_TRUE (processor.isBusesLayoutSupported (layoutWith (juce::AudioChannelSet::mono(), input)));
        EXPECT_TRUE (processor.isBusesLayoutSupported (layoutWith (juce::AudioChannelSet::stereo(), input)));
        EXPECT_FALSE (processor.isBusesLayoutSupported (layoutWith (juce::AudioChannelSet::create5point1(), input)));
        EXPECT_FALSE (processor.isBusesLayoutSupported (layoutWith (juce::AudioChannelSet::disabled(), input)));
    }
    // A layout without buses has no main output and is refused like a disabled one.
    EXPECT_FALSE (processor.isBusesLayoutSupported ({}));
}

TEST (Processor, DeclaresOneStereoOutputAndMidiIn)
{
    ZarnixAudioProcessor processor;
    EXPECT_EQ (processor.getName(), "Zarnix");
    EXPECT_EQ (processor.getBusCount (true), 0);
    ASSERT_EQ (processor.getBusCount (false), 1);
    EXPECT_EQ (processor.getBus (false, 0)->getName(), "Output");
    EXPECT_EQ (processor.getBus (false, 0)->getCurrentLayout(), juce::AudioChannelSet::stereo());
    EXPECT_TRUE (processor.getBus (false, 0)->isEnabled());
    EXPECT_TRUE (processor.acceptsMidi());
    EXPECT_FALSE (processor.producesMidi());
    EXPECT_FALSE (processor.isMidiEffect());
    EXPECT_TRUE (processor.hasEditor());
    // A host uses the tail to decide how long to go on rendering after the last input, so echoes
    // and reverb are not cut off.
    EXPECT_DOUBLE_EQ (processor.getTailLengthSeconds(), 2.5);
}

TEST (Processor, HasOneProgramThatCannotChange)
{
    ZarnixAudioProcessor processor;
    // Some hosts cope badly with a count of 0, so one program is reported although there is
    // nothing to choose.
    EXPECT_EQ (processor.getNumPrograms(), 1);
    processor.setCurrentProgram (3);
    EXPECT_EQ (processor.getCurrentProgram(), 0);
    EXPECT_EQ (processor.getProgramName (0), "Default");
    EXPECT_EQ (processor.getProgramName (5), "Default");
    processor.changeProgramName (0, "Renamed");
    EXPECT_EQ (processor.getProgramName (0), "Default");
}

TEST (Processor, PrepareResetsTheSequencerButNotTheTransport)
{
    ZarnixAudioProcessor processor;
    processor.prepareToPlay (44100.0, 512);
    processor.setTransportPlaying (true, false);

    juce::AudioBuffer<float> buffer (2, 512);
    juce::MidiBuffer midi;
    processor.processBlock (buffer, midi);
    EXPECT_TRUE (ProcessorInspector::sequencerRunning (processor));

    processor.releaseResources();
    EXPECT_TRUE (ProcessorInspector::transportPlaying (processor).load());
    EXPECT_TRUE (ProcessorInspector::sequencerRunning (processor));

    processor.prepareToPlay (44100.0, 512);
    EXPECT_FALSE (ProcessorInspector::sequencerRunning (processor));
    EXPECT_EQ (ProcessorInspector::stepIndex (processor), 0);
    EXPECT_EQ (ProcessorInspector::sequencerNote (processor), -1);
    // With 0 samples left the next step is due at once, so play begins again at step 0 in the next
    // block. The -1 below means that no note-off is pending.
    EXPECT_DOUBLE_EQ (ProcessorInspector::samplesUntilNextStep (processor), 0.0);
    EXPECT_DOUBLE_EQ (ProcessorInspector::samplesUntilNoteOff (processor), -1.0);
    EXPECT_TRUE (ProcessorInspector::transportPlaying (processor).load());
}

TEST (Processor, CreatesItsEditor)
{
    ZarnixAudioProcessor processor;
    // The caller owns the returned editor, while the processor merely keeps a pointer to it as the
    // active one.
    std::unique_ptr<juce::AudioProcessorEditor> editor (processor.createEditorAndMakeActive());
    ASSERT_NE (editor, nullptr);
    EXPECT_EQ (editor->getWidth(), 768);
    EXPECT_EQ (editor->getHeight(), 768);
    EXPECT_EQ (processor.getActiveEditor(), editor.get());

    // As a host deletes it: the processor is told first, or it keeps pointing at the deleted editor.
    processor.editorBeingDeleted (editor.get());
    editor.reset();
    EXPECT_EQ (processor.getActiveEditor(), nullptr);
}

TEST (Processor, AnInfiniteRateCountsAsMissingAndTheSequencerKeepsTime)
{
    // If infinity reached the sequencer, a step would last forever and no second note would come.
    ZarnixAudioProcessor processor;
    FixedTempoPlayHead tempo (120.0);
    processor.setPlayHead (&tempo);
    processor.prepareToPlay (std::numeric_limits<double>::infinity(), 500);

    zarnix::PatternState pattern;
    // The fields are note, velocity, gate, accent and slide. Filling every step alike makes each
    // step boundary audible as a note-on.
    for (auto& step : pattern.steps)
        step = {48, 0.8f, 0.5f, false, false};
    processor.setPattern (pattern);
    processor.setTransportPlaying (true, false);
    processor.queuePreviewNote (60, 0.85f, true);

    // At the 8000 Hz floor and 120 beats per minute a step lasts 1000 samples, its gate 500.
    MidiCapture capture (processor);
    capture.run (3500, 500);
    std::vector<juce::int64> sequencerNoteOns;
    bool pageNoteArrived = false;
    for (const auto& event : capture.events)
    {
        if (event.isNoteOn() && event.data1 == 48)
            sequencerNoteOns.push_back (event.position);
        pageNoteArrived = pageNoteArrived || (event.isNoteOn() && event.data1 == 60);
    }
    EXPECT_EQ (sequencerNoteOns, (std::vector<juce::int64>{0, 1000, 2000, 3000}));
    // Three note-offs against four note-ons: the last note starts at 3000 and its gate ends at
    // 3500, the first sample after the run.
    EXPECT_EQ (capture.positionsOf (false), (std::vector<juce::int64>{500, 1500, 2500}));
    // Only the arrival is checked, because the page note's position depends on real time between
    // queueing and the block.
    EXPECT_TRUE (pageNoteArrived);
}
