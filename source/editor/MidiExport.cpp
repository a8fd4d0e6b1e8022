#include "ZarnixAudioProcessorEditor.h"

#include "DownloadsFolder.h"
#include "MidiNoteSpan.h"
#include "PatternMidiFile.h"
#include "processor/ParameterIds.h"
#include "processor/ZarnixAudioProcessor.h"

// The pattern's export as a Standard MIDI File: written into the temporary folder, then dragged out of the window
// or copied into Downloads. Every failure ends in exactly one error notification.

namespace
{
const juce::String couldNotCreateMessage ("Could not create the MIDI file");
const juce::String dragNotStartedMessage ("Start dragging from the MIDI area and move outside the plug-in");
const juce::String noDownloadsMessage ("Could not access your Downloads folder");
const juce::String copyFailedMessage ("Could not save MIDI to Downloads");
const juce::String savedMessagePrefix ("MIDI saved: ");

bool startExternalFileDrag (juce::Component& source, juce::Component* browserView, const juce::File& file)
{
#if JUCE_LINUX || JUCE_BSD
    // On X11 a drag without a held button could only end at the user's next click, wherever that lands.
    if (!juce::ModifierKeys::getCurrentModifiersRealtime().isAnyMouseButtonDown())
        return false;

    // The framework's X11 drag grabs the pointer for the editor's window. The page lives in the browser's own
    // process, which holds the pointer in the grab of the press that began the page's drag, and the X server
    // refuses a second grab while that one lasts. Hiding the view unmaps that process's window, which ends its
    // grab; the view is shown again at once.
    const bool hideView = browserView != nullptr && browserView->isVisible();
    if (hideView)
        browserView->setVisible (false);

    const bool started =
        juce::DragAndDropContainer::performExternalDragDropOfFiles ({file.getFullPathName()}, false, &source);

    if (hideView)
        browserView->setVisible (true);
    return started;
#else
    juce::ignoreUnused (browserView);
    return juce::DragAndDropContainer::performExternalDragDropOfFiles ({file.getFullPathName()}, false, &source);
#endif
}
} // namespace

juce::File ZarnixAudioProcessorEditor::writePatternMidiFile()
{
    const auto pattern = audioProcessor.getPatternSnapshot();
    const float octave = audioProcessor.apvts.getRawParameterValue (ParameterIds::octave)->load();
    return PatternMidiFile::writeIntoExportFolder (PatternMidiFile::makeMidiFile (makeMidiNoteSpans (pattern, octave)));
}

void ZarnixAudioProcessorEditor::handleMidiDragEvent()
{
    dragMidiFile = writePatternMidiFile();
    if (!dragMidiFile.existsAsFile())
    {
        sendNotification (couldNotCreateMessage, true);
        return;
    }

    if (!startExternalFileDrag (*this, webView.get(), dragMidiFile))
        sendNotification (dragNotStartedMessage, true);
}

void ZarnixAudioProcessorEditor::handleMidiSaveEvent()
{
    const auto written = writePatternMidiFile();
    if (!written.existsAsFile())
    {
        sendNotification (couldNotCreateMessage, true);
        return;
    }

    const auto downloads = findDownloadsFolder();
    if (downloads == juce::File() || downloads.createDirectory().failed())
    {
        sendNotification (noDownloadsMessage, true);
        return;
    }

    const auto target = PatternMidiFile::copyIntoFolder (written, downloads);
    if (target == juce::File())
    {
        sendNotification (copyFailedMessage, true);
        return;
    }

    sendNotification (savedMessagePrefix + target.getFullPathName(), false);
}
