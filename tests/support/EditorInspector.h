#pragma once

#include "editor/ZarnixAudioProcessorEditor.h"

// White-box access to the editor, for tests that drive its page listeners without a page. The editor befriends
// this struct; nothing else uses it.
struct EditorInspector
{
    static bool pageReady (const ZarnixAudioProcessorEditor& e) { return e.pageReady; }
    static juce::WebBrowserComponent* webView (ZarnixAudioProcessorEditor& e) { return e.webView.get(); }
    static void resetWebView (ZarnixAudioProcessorEditor& e) { e.webView.reset(); }
    static void timerCallback (ZarnixAudioProcessorEditor& e) { e.timerCallback(); }
    static juce::File dragMidiFile (const ZarnixAudioProcessorEditor& e) { return e.dragMidiFile; }

    static juce::WebBrowserComponent::Options browserOptions (ZarnixAudioProcessorEditor& e)
    {
        return e.createBrowserOptions();
    }

    /** The listener that the editor registers for a page event: it acts on this very editor. */
    static juce::WebBrowserComponent::NativeEventListener listener (ZarnixAudioProcessorEditor& e,
                                                                    const juce::Identifier& eventId)
    {
        const auto options = e.createBrowserOptions();
        for (const auto& [id, function] : options.getEventListeners())
            if (id == eventId)
                return function;
        return {};
    }
};
