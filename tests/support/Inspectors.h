/*
 * Gives tests references to private members of a SynthEngine or a ZarnixAudioProcessor, and passes
 * calls through to private methods. The inspectors hold no state of their own; the object to look
 * into is passed in, so one test can work on several. Writing through a returned reference changes
 * the live object directly, without any follow-up work. Nothing here locks, so a test must not
 * touch a member while another thread is using it, and a reference is good only while its object
 * lives.
 */
#pragma once

#include "processor/ZarnixAudioProcessor.h"

// White-box access to the engine's and the processor's members, for tests that check state the public
// interface does not show. The classes befriend these two structs; nothing else uses them.

struct SynthEngineInspector
{
    // The auto& matters for the accessors below: a plain auto would return a copy, so a test's
    // writes would be lost, and a member that cannot be copied, such as a std::atomic, would not
    // compile. Callers must bind with auto& as well, or they copy after all.
    static auto& samples (SynthEngine& e) { return e.samples; }
    static auto& settings (SynthEngine& e) { return e.settings; }
    // Writing through this reference changes the rate alone; setSampleRate also updates what the
    // voices derive from it.
    static auto& sampleRate (SynthEngine& e) { return e.sampleRate; }

    /** The rate of an engine that is not prepared, with what the voices derive from it. */
    static void setSampleRate (SynthEngine& e, double rate)
    {
        // The rate must be stored first: the update takes no argument, so it can only work from
        // the engine's members and would otherwise use the previous rate.
        e.sampleRate = rate;
        e.updateVoiceRateConstants();
    }
    static auto& currentNote (SynthEngine& e) { return e.currentNote; }
    static auto& lastVelocity (SynthEngine& e) { return e.lastVelocity; }
    static auto& accentVelocity (SynthEngine& e) { return e.accentVelocity; }
    static auto& mainVoice (SynthEngine& e) { return e.mainVoice; }
    static auto& tailVoices (SynthEngine& e) { return e.tailVoices; }
    static auto& tailWriteIndex (SynthEngine& e) { return e.tailWriteIndex; }
    static auto& filterEnvTime (SynthEngine& e) { return e.filterEnvTime; }
    static auto& pitchBend (SynthEngine& e) { return e.pitchBend; }
    static auto& resonanceDb (SynthEngine& e) { return e.resonanceDb; }
    static auto& driveGain (SynthEngine& e) { return e.driveGain; }
    static auto& outputGain (SynthEngine& e) { return e.outputGain; }
    static auto& delaySend (SynthEngine& e) { return e.delaySend; }
    static auto& reverbSend (SynthEngine& e) { return e.reverbSend; }
    static auto& smoothCoef18ms (SynthEngine& e) { return e.smoothCoef18ms; }
    static auto& smoothCoef22ms (SynthEngine& e) { return e.smoothCoef22ms; }
    static auto& glideCoef (SynthEngine& e) { return e.glideCoef; }
    static auto& shaperTable (SynthEngine& e) { return e.shaperTable; }
    static auto& shaperTableDrive (SynthEngine& e) { return e.shaperTableDrive; }
    static auto& shaperTableDistortion (SynthEngine& e) { return e.shaperTableDistortion; }
    static auto& maxBlockSize (SynthEngine& e) { return e.maxBlockSize; }
    static auto& noteStack (SynthEngine& e) { return e.noteStack; }
    static auto& heldNoteCount (SynthEngine& e) { return e.heldNoteCount; }
    static auto& filters (SynthEngine& e) { return e.filters; }
    static auto& shaperDcBlocker (SynthEngine& e) { return e.shaperDcBlocker; }
    static auto& outputDcBlocker (SynthEngine& e) { return e.outputDcBlocker; }
    static auto& glueCompressor (SynthEngine& e) { return e.glueCompressor; }
    static auto& limiter (SynthEngine& e) { return e.limiter; }
    static auto& oversampling (SynthEngine& e) { return e.oversampling; }
    static auto& reverb (SynthEngine& e) { return e.reverb; }
    static auto& voiceBuffer (SynthEngine& e) { return e.voiceBuffer; }
    static auto& reverbBuffer (SynthEngine& e) { return e.reverbBuffer; }
    static auto& mixBuffer (SynthEngine& e) { return e.mixBuffer; }
    static auto& cutoffPerSample (SynthEngine& e) { return e.cutoffPerSample; }
    static auto& delayLineL (SynthEngine& e) { return e.delayLineL; }
    static auto& delayLineR (SynthEngine& e) { return e.delayLineR; }
    static auto& delayWriteIndex (SynthEngine& e) { return e.delayWriteIndex; }
    static auto& peakLevel (SynthEngine& e) { return e.peakLevel; }
    static auto& scopeBuffer (SynthEngine& e) { return e.scopeBuffer; }
    static auto& scopeWritePosition (SynthEngine& e) { return e.scopeWritePosition; }

    static double noteToRate (const SynthEngine& e, int note) { return e.noteToRate (note); }
    // The voice is passed separately from the engine, so a test chooses which one is rendered.
    static StereoFrame renderVoice (SynthEngine& e, Voice& v) { return e.renderVoice (v); }
    // No voice is passed here, unlike in addTailVoice. The length is given only by n, so l and r
    // must each have room for n floats.
    static void renderMainVoice (SynthEngine& e, float* l, float* r, int n) { e.renderMainVoice (l, r, n); }
    static void addTailVoice (SynthEngine& e, Voice& v, float* l, float* r, int n) { e.addTailVoice (v, l, r, n); }
    // Called on the class, not on an object, so a test can read from a slot it filled by hand,
    // without an engine.
    static float readSample (const SampleSlot& slot, int channel, double position)
    {
        return SynthEngine::readSample (slot, channel, position);
    }
    static int topHeldNote (const SynthEngine& e) { return e.topHeldNote(); }
};

struct ProcessorInspector
{
    static auto& engine (ZarnixAudioProcessor& p) { return p.engine; }
    static auto& midiCollector (ZarnixAudioProcessor& p) { return p.midiCollector; }
    static auto& collectedMidi (ZarnixAudioProcessor& p) { return p.collectedMidi; }
    static auto& activeGestureIds (ZarnixAudioProcessor& p) { return p.activeGestureIds; }
    static auto& currentPattern (ZarnixAudioProcessor& p) { return p.currentPattern; }
    static auto& patternRevisionCounter (ZarnixAudioProcessor& p) { return p.patternRevisionCounter; }
    static auto& transportPlaying (ZarnixAudioProcessor& p) { return p.transportPlaying; }
    static auto& restartRequested (ZarnixAudioProcessor& p) { return p.restartRequested; }
    static auto& currentStep (ZarnixAudioProcessor& p) { return p.currentStep; }
    static auto& sequencerRunning (ZarnixAudioProcessor& p) { return p.sequencerRunning; }
    static auto& stepIndex (ZarnixAudioProcessor& p) { return p.stepIndex; }
    static auto& sequencerNote (ZarnixAudioProcessor& p) { return p.sequencerNote; }
    static auto& samplesUntilNextStep (ZarnixAudioProcessor& p) { return p.samplesUntilNextStep; }
    static auto& samplesUntilNoteOff (ZarnixAudioProcessor& p) { return p.samplesUntilNoteOff; }
    static auto& currentSampleRate (ZarnixAudioProcessor& p) { return p.currentSampleRate; }

    static double getHostBpm (const ZarnixAudioProcessor& p) { return p.getHostBpm(); }
    // Data goes from the processor into t here, and from t into the processor in
    // loadPatternFromTree. Copies of a juce::ValueTree share their content, so what is written
    // shows in all of them.
    static void savePatternToTree (const ZarnixAudioProcessor& p, juce::ValueTree& t) { p.savePatternToTree (t); }
    static void loadPatternFromTree (ZarnixAudioProcessor& p, const juce::ValueTree& t) { p.loadPatternFromTree (t); }
    static void updateEngineParameters (ZarnixAudioProcessor& p) { p.updateEngineParameters(); }
    // The caller owns the new editor and must delete it. Unlike createEditorAndMakeActive, this
    // does not register it as the processor's active editor.
    static juce::AudioProcessorEditor* createEditor (ZarnixAudioProcessor& p) { return p.createEditor(); }
};
