#include "ZarnixAudioProcessor.h"

#include "ParameterIds.h"
#include "ParameterRanges.h"
#include "editor/ZarnixAudioProcessorEditor.h"

#include <cmath>

ZarnixAudioProcessor::ZarnixAudioProcessor()
    : juce::AudioProcessor (BusesProperties().withOutput ("Output", juce::AudioChannelSet::stereo(), true)),
      apvts (*this, nullptr, "ZARNIX_STATE", createParameterLayout())
{
    currentPattern.store (std::make_shared<const zarnix::PatternState>());
    engine.loadSamples();
    // Page notes may come before the first prepare: unreset, the collector would time them from the clock's zero
    // (the machine's boot), and their sample positions would overflow on a machine that has been up for hours.
    midiCollector.reset (currentSampleRate);

    // The layout cannot know this processor; the switches' ranges report quantised writes to it.
    for (size_t i = 0; i < switchWritesToReport.size(); ++i)
        if (auto* onOff = dynamic_cast<juce::AudioParameterFloat*> (apvts.getParameter (ParameterIds::switches[i])))
            onOff->range = ParameterRanges::onOff (&switchWritesToReport[i]);
}

ZarnixAudioProcessor::~ZarnixAudioProcessor() = default;

const juce::String ZarnixAudioProcessor::getName() const { return "Zarnix"; }

void ZarnixAudioProcessor::prepareToPlay (double sampleRate, int maximumExpectedSamplesPerBlock)
{
    // A rate that is not a finite number counts as missing and falls back to the floor as well.
    currentSampleRate = std::isfinite (sampleRate) && sampleRate > 8000.0 ? sampleRate : 8000.0;
    // Before the engine's prepare, which settles its smoothers on the settings it holds: a first note then sounds
    // with the current values, not gliding from older ones.
    updateEngineParameters();
    engine.prepare (currentSampleRate, maximumExpectedSamplesPerBlock);
    setLatencySamples (engine.latencySamples());
    midiCollector.reset (currentSampleRate);
    collectedMidi.ensureSize (4096);

    // The engine has just been reset, so the note the sequencer held needs no note-off.
    sequencerRunning = false;
    stepIndex = 0;
    sequencerNote = -1;
    samplesUntilNextStep = 0.0;
    samplesUntilNoteOff = -1.0;
}

void ZarnixAudioProcessor::releaseResources()
{
    midiCollector.reset (currentSampleRate);
    engine.reset();
}

double ZarnixAudioProcessor::getTailLengthSeconds() const { return 2.5; }
bool ZarnixAudioProcessor::acceptsMidi() const { return true; }
bool ZarnixAudioProcessor::producesMidi() const { return false; }
bool ZarnixAudioProcessor::hasEditor() const { return true; }
int ZarnixAudioProcessor::getNumPrograms() { return 1; }
int ZarnixAudioProcessor::getCurrentProgram() { return 0; }
void ZarnixAudioProcessor::setCurrentProgram (int) {}
// The wrapper publishes the one program as a program list, and hosts list it by name: never a blank entry.
const juce::String ZarnixAudioProcessor::getProgramName (int) { return "Default"; }
void ZarnixAudioProcessor::changeProgramName (int, const juce::String&) {}

juce::AudioProcessorEditor* ZarnixAudioProcessor::createEditor() { return new ZarnixAudioProcessorEditor (*this); }

bool ZarnixAudioProcessor::isBusesLayoutSupported (const BusesLayout& layouts) const
{
    const auto mainOutput =
        layouts.outputBuses.isEmpty() ? juce::AudioChannelSet() : layouts.outputBuses.getReference (0);
    return mainOutput == juce::AudioChannelSet::mono() || mainOutput == juce::AudioChannelSet::stereo();
}

juce::AudioProcessor* JUCE_CALLTYPE createPluginFilter() { return new ZarnixAudioProcessor(); }
