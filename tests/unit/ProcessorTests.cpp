#include "support/Inspectors.h"
#include "support/Parameters.h"

#include <gtest/gtest.h>

#include <limits>

TEST (Processor, PrepareRaisesTheRateToItsFloor)
{
    ZarnixAudioProcessor processor;
    EXPECT_DOUBLE_EQ (ProcessorInspector::currentSampleRate (processor), 44100.0);

    const struct
    {
        double given, expected;
    } cases[] = {{4000.0, 8000.0},
                 {0.0, 8000.0},
                 {-44100.0, 8000.0},
                 {std::numeric_limits<double>::quiet_NaN(), 8000.0},
                 {48000.0, 48000.0}};
    for (const auto& c : cases)
    {
        processor.prepareToPlay (c.given, 256);
        EXPECT_DOUBLE_EQ (ProcessorInspector::currentSampleRate (processor), c.expected) << c.given;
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

    for (const auto& input : {juce::AudioChannelSet::disabled(), juce::AudioChannelSet::create5point1()})
    {
        EXPECT_TRUE (processor.isBusesLayoutSupported (layoutWith (juce::AudioChannelSet::mono(), input)));
        EXPECT_TRUE (processor.isBusesLayoutSupported (layoutWith (juce::AudioChannelSet::stereo(), input)));
        EXPECT_FALSE (processor.isBusesLayoutSupported (layoutWith (juce::AudioChannelSet::create5point1(), input)));
        EXPECT_FALSE (processor.isBusesLayoutSupported (layoutWith (juce::AudioChannelSet::disabled(), input)));
    }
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
    EXPECT_DOUBLE_EQ (processor.getTailLengthSeconds(), 2.5);
}

TEST (Processor, HasOneProgramThatCannotChange)
{
    ZarnixAudioProcessor processor;
    EXPECT_EQ (processor.getNumPrograms(), 1);
    processor.setCurrentProgram (3);
    EXPECT_EQ (processor.getCurrentProgram(), 0);
    EXPECT_TRUE (processor.getProgramName (0).isEmpty());
    EXPECT_TRUE (processor.getProgramName (5).isEmpty());
    processor.changeProgramName (0, "Renamed");
    EXPECT_TRUE (processor.getProgramName (0).isEmpty());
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
    EXPECT_DOUBLE_EQ (ProcessorInspector::samplesUntilNextStep (processor), 0.0);
    EXPECT_DOUBLE_EQ (ProcessorInspector::samplesUntilNoteOff (processor), -1.0);
    EXPECT_TRUE (ProcessorInspector::transportPlaying (processor).load());
}

TEST (Processor, CreatesItsEditor)
{
    ZarnixAudioProcessor processor;
    std::unique_ptr<juce::AudioProcessorEditor> editor (processor.createEditorAndMakeActive());
    ASSERT_NE (editor, nullptr);
    EXPECT_EQ (editor->getWidth(), 768);
    EXPECT_EQ (editor->getHeight(), 768);
    editor.reset();
}

namespace
{
/** The first 20 ms of a note played on the first sample of a block, both sides interleaved. */
std::vector<float> renderNoteOnset (ZarnixAudioProcessor& processor, double sampleRate, int blockSize)
{
    std::vector<float> out;
    const int total = (int) (0.02 * sampleRate);
    juce::AudioBuffer<float> buffer (2, blockSize);
    juce::MidiBuffer midi;
    for (int done = 0; done < total; done += blockSize)
    {
        midi.clear();
        if (done == 0)
            midi.addEvent (juce::MidiMessage::noteOn (1, 48, (juce::uint8) 110), 0);
        processor.processBlock (buffer, midi);
        for (int i = 0; i < std::min (blockSize, total - done); ++i)
        {
            out.push_back (buffer.getSample (0, i));
            out.push_back (buffer.getSample (1, i));
        }
    }
    return out;
}

/** Settings away from the defaults for everything the engine smooths: output, drive, resonance and both sends. */
void setUnusualSound (ZarnixAudioProcessor& processor)
{
    setPlainValue (processor, "output", -24.0f);
    setPlainValue (processor, "drive", 22.0f);
    setPlainValue (processor, "resonance", 0.1f);
    setPlainValue (processor, "delay", 0.0f);
    setPlainValue (processor, "reverb", 0.0f);
}
} // namespace

TEST (Processor, FirstSampleAfterPrepareSoundsWithTheCurrentSettings)
{
    struct Case
    {
        double sampleRate;
        int blockSize;
    };
    for (const auto c : {Case{44100.0, 512}, Case{48000.0, 32}, Case{96000.0, 2048}, Case{8000.0, 1}})
    {
        SCOPED_TRACE (juce::String (c.sampleRate) + " Hz, blocks of " + juce::String (c.blockSize));

        // As a host restores a project: the settings arrive before the first prepare.
        ZarnixAudioProcessor restored;
        setUnusualSound (restored);
        restored.prepareToPlay (c.sampleRate, c.blockSize);
        const auto first = renderNoteOnset (restored, c.sampleRate, c.blockSize);

        // The same note once the same settings have long been playing.
        ZarnixAudioProcessor settled;
        settled.prepareToPlay (c.sampleRate, c.blockSize);
        setUnusualSound (settled);
        juce::AudioBuffer<float> buffer (2, c.blockSize);
        juce::MidiBuffer midi;
        for (int done = 0; done < (int) (0.5 * c.sampleRate); done += c.blockSize)
            settled.processBlock (buffer, midi);
        const auto later = renderNoteOnset (settled, c.sampleRate, c.blockSize);

        ASSERT_EQ (first.size(), later.size());
        float loudest = 0.0f, worst = 0.0f;
        for (size_t i = 0; i < first.size(); ++i)
        {
            loudest = std::max (loudest, std::abs (later[i]));
            worst = std::max (worst, std::abs (first[i] - later[i]));
        }
        EXPECT_GT (loudest, 0.005f) << "the note must sound";
        EXPECT_LT (loudest, 0.3f) << "at -24 dB, far from full scale";
        EXPECT_LT (worst, 1.0e-6f);
    }
}
