/*
 * Carries the editor's wishes to the host and the audio thread, and reads the processor's state
 * back for it. Parameter writes and gestures share activeGestureIds: a drag opens its gesture
 * once, sends many values inside it and closes it, while a lone write brings its own. Preview
 * notes travel through the MIDI collector, transport requests through atomics. The way back is one
 * juce::var tree, built anew on each call.
 */
#include "ParameterIds.h"
#include "ZarnixAudioProcessor.h"
#include "engine/SafeLimit.h"

void ZarnixAudioProcessor::setParameterValue (const juce::String& parameterId, float plainValue)
{
    auto* parameter = apvts.getParameter (parameterId);
    if (parameter == nullptr)
        return;

    // Snapping works in plain units and so comes before the conversion; setValueNotifyingHost
    // takes the 0 to 1 value.
    const auto& range = parameter->getNormalisableRange();
    const float normalised = range.convertTo0to1 (range.snapToLegalValue (plainValue));

    // A gesture begun inside another would break the begin and end pairs that the host relies on.
    if (activeGestureIds.contains (parameterId))
    {
        parameter->setValueNotifyingHost (normalised);
        return;
    }

    parameter->beginChangeGesture();
    parameter->setValueNotifyingHost (normalised);
    parameter->endChangeGesture();
}

void ZarnixAudioProcessor::setParameterGesture (const juce::String& parameterId, bool active)
{
    auto* parameter = apvts.getParameter (parameterId);
    if (parameter == nullptr)
        return;

    // A repeated open, or a close without an open, falls through, so begins and ends sent from
    // here alternate.
    const bool open = activeGestureIds.contains (parameterId);
    if (active && !open)
    {
        activeGestureIds.add (parameterId);
        parameter->beginChangeGesture();
    }
    else if (!active && open)
    {
        activeGestureIds.removeString (parameterId);
        parameter->endChangeGesture();
    }
}

void ZarnixAudioProcessor::queuePreviewNote (int note, float velocity, bool on)
{
    note = juce::jlimit (0, 127, note);
    // MIDI takes a note-on of velocity 0 for a note-off; the lowest value here gives 0.01 * 127 =
    // 1.27, sent as 1.
    velocity = limitToRange (velocity, 0.01f, 1.0f); // never a silent note-on
    auto message = on ? juce::MidiMessage::noteOn (1, note, velocity) : juce::MidiMessage::noteOff (1, note);
    // The collector places notes within a block by this clock, in seconds.
    message.setTimeStamp (juce::Time::getMillisecondCounterHiRes() * 0.001);
    midiCollector.addMessageToQueue (message);
}

void ZarnixAudioProcessor::setTransportPlaying (bool playing, bool restart)
{
    // The request goes first, so the audio thread never sees "playing" without a restart it was sent with.
    if (restart)
        restartRequested.store (true, std::memory_order_relaxed);
    transportPlaying.store (playing, std::memory_order_relaxed);
}

bool ZarnixAudioProcessor::isTransportPlaying() const { return transportPlaying.load (std::memory_order_relaxed); }

juce::var ZarnixAudioProcessor::buildUiState()
{
    auto* root = new juce::DynamicObject();
    auto* parameters = new juce::DynamicObject();
    // The vars own the reference-counted objects from here on, which keeps the raw pointers valid
    // while they are filled.
    const juce::var rootVar (root);
    const juce::var parametersVar (parameters);

    const auto addParameterValue = [this, parameters] (const char* parameterId)
    {
        // For an unknown id the raw value is a null pointer, so the check must come before the
        // load.
        if (apvts.getParameter (parameterId) != nullptr)
            parameters->setProperty (parameterId, (double) apvts.getRawParameterValue (parameterId)->load());
    };
    for (const auto* id : ParameterIds::all)
        addParameterValue (id);

    const auto pattern = getPatternSnapshot();
    juce::Array<juce::var> steps;
    steps.ensureStorageAllocated (zarnix::PatternState::maxSteps);
    for (const auto& step : pattern.steps)
    {
        auto* object = new juce::DynamicObject();
        object->setProperty ("note", (int) step.note);
        object->setProperty ("velocity", (double) step.velocity);
        object->setProperty ("gate", (double) step.gate);
        object->setProperty ("accent", step.accent);
        object->setProperty ("slide", step.slide);
        steps.add (juce::var (object));
    }

    root->setProperty ("parameters", parametersVar);
    root->setProperty ("pattern", steps);
    root->setProperty ("patternLength", (int) pattern.length);
    root->setProperty ("patternRevision", (juce::int64) pattern.revision);
    root->setProperty ("playing", isTransportPlaying());
    root->setProperty ("currentStep", (int) currentStep.load (std::memory_order_relaxed));
    root->setProperty ("samplesReady", engine.samplesReady);
    root->setProperty ("peak", (double) engine.takePeak());
    root->setProperty ("scope", engine.copyScope());
    root->setProperty ("version", JucePlugin_VersionString);
    return rootVar;
}
