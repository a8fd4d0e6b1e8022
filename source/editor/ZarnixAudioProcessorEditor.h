#pragma once

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_gui_extra/juce_gui_extra.h>

class ZarnixAudioProcessor;

/** The plug-in window. The page it hosts is added by the web editor. */
class ZarnixAudioProcessorEditor : public juce::AudioProcessorEditor
{
public:
    explicit ZarnixAudioProcessorEditor (ZarnixAudioProcessor& processorToEdit);
    ~ZarnixAudioProcessorEditor() override;

    void paint (juce::Graphics& g) override;
    void resized() override;

private:
    ZarnixAudioProcessor& audioProcessor;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ZarnixAudioProcessorEditor)
};
