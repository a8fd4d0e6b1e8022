#include "ZarnixAudioProcessorEditor.h"

#include "processor/ZarnixAudioProcessor.h"

ZarnixAudioProcessorEditor::ZarnixAudioProcessorEditor (ZarnixAudioProcessor& processorToEdit)
    : juce::AudioProcessorEditor (processorToEdit), audioProcessor (processorToEdit)
{
    setResizable (true, true);
    setResizeLimits (720, 720, 1254, 1254);
    getConstrainer()->setFixedAspectRatio (1.0);
    setSize (768, 768);
}

ZarnixAudioProcessorEditor::~ZarnixAudioProcessorEditor() = default;

void ZarnixAudioProcessorEditor::paint (juce::Graphics& g) { g.fillAll (juce::Colour (0xff0c0b08)); }

void ZarnixAudioProcessorEditor::resized() {}
