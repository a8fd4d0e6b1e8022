#pragma once

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_gui_extra/juce_gui_extra.h>

#include "PanelBrowserView.h"

#include <memory>

class ZarnixAudioProcessor;

/** The plug-in window: one browser view that shows the embedded page, the page's events turned into processor
    calls, and the processor's state pushed to the page every 33 ms once the page has announced itself. */
class ZarnixAudioProcessorEditor : public juce::AudioProcessorEditor,
                                   public juce::DragAndDropContainer,
                                   public juce::Timer
{
public:
    explicit ZarnixAudioProcessorEditor (ZarnixAudioProcessor& processorToEdit);
    ~ZarnixAudioProcessorEditor() override;

    // The panel's sides: its artwork is drawn for the largest, its controls laid out for no less than the smallest.
    static constexpr int smallestSide = 720;
    static constexpr int largestSide = 1254;
    static constexpr int openingSide = 768;

    void paint (juce::Graphics& g) override;
    void resized() override;

    /** Tells the page the outcome of an action it asked for; dropped while the view is hidden. */
    void sendNotification (const juce::String& message, bool isError);

private:
    friend struct EditorInspector; // white-box access for the tests

    void timerCallback() override;

    juce::WebBrowserComponent::Options createBrowserOptions();

    void handleParameterEvent (const juce::var& payload);
    void handlePatternEvent (const juce::var& payload);
    void handleTransportEvent (const juce::var& payload);
    void handleNoteEvent (const juce::var& payload);

    // The MIDI export (MidiExport.cpp).
    void handleMidiDragEvent();
    void handleMidiSaveEvent();
    juce::File writePatternMidiFile();

    ZarnixAudioProcessor& audioProcessor;
    std::unique_ptr<PanelBrowserView> webView;
    juce::String browserHelperName; // the plug-in's browser helper, whose profile goes with it
    bool pageReady = false;
    juce::File dragMidiFile;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ZarnixAudioProcessorEditor)
};
