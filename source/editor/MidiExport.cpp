#include "ZarnixAudioProcessorEditor.h"

#include "processor/ZarnixAudioProcessor.h"

// The pattern's export as a Standard MIDI File: written into the temporary folder, then dragged out of the window
// or copied into Downloads.

void ZarnixAudioProcessorEditor::handleMidiDragEvent() {}

void ZarnixAudioProcessorEditor::handleMidiSaveEvent() {}

juce::File ZarnixAudioProcessorEditor::writePatternMidiFile() { return juce::File{}; }
