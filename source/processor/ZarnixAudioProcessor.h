#pragma once

#include "PatternState.h"
#include "engine/SynthEngine.h"

#include <juce_audio_devices/juce_audio_devices.h>
#include <juce_audio_processors/juce_audio_processors.h>

#include <array>
#include <atomic>
#include <cstdint>
#include <memory>

/** Zarnix's audio processor: the fifteen parameters, the published pattern, the step sequencer, the stored state
    and the sound engine. Shared with the message thread only through atomics, the parameter tree and the MIDI
    collector; the program takes no lock of its own. */
class ZarnixAudioProcessor : public juce::AudioProcessor
{
public:
    ZarnixAudioProcessor();
    ~ZarnixAudioProcessor() override;

    const juce::String getName() const override;
    void prepareToPlay (double sampleRate, int maximumExpectedSamplesPerBlock) override;
    void releaseResources() override;
    void processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midiMessages) override;
    using juce::AudioProcessor::processBlock;
    double getTailLengthSeconds() const override;
    bool acceptsMidi() const override;
    bool producesMidi() const override;
    bool hasEditor() const override;
    int getNumPrograms() override;
    int getCurrentProgram() override;
    void setCurrentProgram (int index) override;
    const juce::String getProgramName (int index) override;
    void changeProgramName (int index, const juce::String& newName) override;
    void getStateInformation (juce::MemoryBlock& destData) override;
    void setStateInformation (const void* data, int sizeInBytes) override;
    bool isBusesLayoutSupported (const BusesLayout& layouts) const override;

    static juce::AudioProcessorValueTreeState::ParameterLayout createParameterLayout();

    /** A private copy of the current pattern, with the length that the "patternLength" parameter selects. */
    zarnix::PatternState getPatternSnapshot() const;

    /** Sanitises the pattern, stamps it with the next revision and publishes it. Message or host thread. */
    void setPattern (zarnix::PatternState pattern);

    // Services for the editor, all on the message thread.

    /** Sets a parameter from a plain value, inside a change gesture of its own unless one is open for it. */
    void setParameterValue (const juce::String& parameterId, float plainValue);

    /** Opens or closes the host change gesture of a parameter. */
    void setParameterGesture (const juce::String& parameterId, bool active);

    /** Queues a note played on the page for the next audio block. */
    void queuePreviewNote (int note, float velocity, bool on);

    void setTransportPlaying (bool playing, bool restart);
    bool isTransportPlaying() const;

    /** The complete picture the page shows: parameters, pattern, transport, meters and version. Takes the peak. */
    juce::var buildUiState();

    juce::AudioProcessorValueTreeState apvts;

private:
    friend struct ProcessorInspector; // white-box access for the tests

    juce::AudioProcessorEditor* createEditor() override;

    float rawParameterValue (const char* parameterId) const;
    void updateEngineParameters();
    double getHostBpm() const;
    void renderSequencer (juce::MidiBuffer& midi, int numSamples);
    void triggerStep (juce::MidiBuffer& midi, int position, const zarnix::PatternState& pattern, double samplesPerStep);
    void handleMidiMessage (const juce::MidiMessageMetadata& message);
    void reportQuantisedSwitches();

    void savePatternToTree (juce::ValueTree& state) const;
    void loadPatternFromTree (const juce::ValueTree& state);

    SynthEngine engine;
    juce::MidiMessageCollector midiCollector;
    juce::MidiBuffer collectedMidi;
    juce::StringArray activeGestureIds;
    std::atomic<std::shared_ptr<const zarnix::PatternState>> currentPattern;
    std::atomic<int64_t> patternRevisionCounter{0};
    std::atomic<bool> transportPlaying{false};
    std::atomic<bool> restartRequested{false};
    std::atomic<int32_t> currentStep{-1};
    bool sequencerRunning = false;
    int32_t stepIndex = 0;
    int32_t sequencerNote = -1;
    double samplesUntilNextStep = 0.0;
    double samplesUntilNoteOff = -1.0;
    double currentSampleRate = 44100.0;
    // Raised when a switch had to quantise a written value, until the host has been told the value it took.
    std::array<std::atomic<bool>, 3> switchWritesToReport{};

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ZarnixAudioProcessor)
};
