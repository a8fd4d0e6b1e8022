#include "ZarnixAudioProcessorEditor.h"

#include "processor/ZarnixAudioProcessor.h"

void ZarnixAudioProcessorEditor::timerCallback()
{
    if (!pageReady || webView == nullptr)
        return;

    // Built and the peak taken on every tick, also while hidden, so a sent "peak" covers only its own tick.
    const auto state = audioProcessor.buildUiState();
    webView->emitEventIfBrowserIsVisible ("state", state);
}

void ZarnixAudioProcessorEditor::sendNotification (const juce::String& message, bool isError)
{
    if (webView == nullptr)
        return;

    auto* object = new juce::DynamicObject();
    const juce::var payload (object);
    object->setProperty ("message", message);
    object->setProperty ("error", isError);
    webView->emitEventIfBrowserIsVisible ("notification", payload);
}
