/*
 * Builds and tears down the browser view that fills the plug-in window, and connects the page's
 * events to the processor. The constructor creates the view from createBrowserOptions, sizes the
 * window and starts the timer that pushes state. The "ready" event sets pageReady, and until then
 * timer ticks send nothing. The destructor works in a fixed order: timer, open gestures, view,
 * then the helper's profile on disk.
 */
#include "ZarnixAudioProcessorEditor.h"

#include "BrowserHelperProfile.h"
#include "PageResources.h"
#include "processor/ParameterIds.h"
#include "processor/ZarnixAudioProcessor.h"

namespace
{
// The only parameters on which the page opens gestures: a drag cut short by closing the window is ended here.
const char* const knobParameterIds[] = {ParameterIds::cutoff, ParameterIds::resonance, ParameterIds::envelope,
                                        ParameterIds::decay,  ParameterIds::accent,    ParameterIds::glide,
                                        ParameterIds::drive,  ParameterIds::output};

// In milliseconds: 1000 / 33 gives about 30 pushes a second.
constexpr int pushIntervalMs = 33;
} // namespace

ZarnixAudioProcessorEditor::ZarnixAudioProcessorEditor (ZarnixAudioProcessor& processorToEdit)
    : juce::AudioProcessorEditor (processorToEdit), audioProcessor (processorToEdit)
{
    // Must be taken before the view exists: the new helper is found by comparing the names running
    // before and after its creation.
    const auto helpersBefore = BrowserHelperProfile::runningHelperNames();
    webView = std::make_unique<PanelBrowserView> (createBrowserOptions());
    browserHelperName = BrowserHelperProfile::newHelperName (helpersBefore, BrowserHelperProfile::runningHelperNames());
    addAndMakeVisible (*webView);

    setResizable (true, true);
    setResizeLimits (smallestSide, smallestSide, largestSide, largestSide);
    getConstrainer()->setFixedAspectRatio (1.0);
    // Comes after the view is made, since the size change calls resized, which gives the view its
    // bounds. The opening 768 lies within the limits of 720 and 1254.
    setSize (openingSide, openingSide);

    webView->showPanel();
    startTimer (pushIntervalMs);
}

ZarnixAudioProcessorEditor::~ZarnixAudioProcessorEditor()
{
    // First, so that no tick reaches an editor that is partly torn down.
    stopTimer();
    // The editor keeps no record of which gestures are open, so the end is sent for every knob.
    for (const auto* id : knobParameterIds)
        audioProcessor.setParameterGesture (id, false);
    // The listeners point at this editor: they go before anything else of it.
    webView.reset(); // returns once the browser's child process has ended
    BrowserHelperProfile::removeProfile (browserHelperName);
}

juce::WebBrowserComponent::Options ZarnixAudioProcessorEditor::createBrowserOptions()
{
    using Options = juce::WebBrowserComponent::Options;

    // Ignored where the framework has no such engine; the profile folder is shared by every editor.
    const auto webView2Options = Options::WinWebView2().withUserDataFolder (
        juce::File::getSpecialLocation (juce::File::tempDirectory).getChildFile ("Zarnix-WebView2"));

    // Native integration is what lets the page's events reach these listeners. The page stays
    // loaded while hidden because pageReady is never set back to false.
    return Options()
        .withNativeIntegrationEnabled()
        .withKeepPageLoadedWhenBrowserIsHidden()
        .withEventListener ("ready", [this] (juce::var) { pageReady = true; })
        .withEventListener ("parameter", [this] (juce::var payload) { handleParameterEvent (payload); })
        .withEventListener ("gesture",
                            [this] (juce::var payload)
                            {
                                // A payload that is not an object yields null and is ignored.
                                if (auto* object = payload.getDynamicObject())
                                {
                                    // A missing "active" reads as false, so it ends the gesture.
                                    const bool active = object->getProperty ("active");
                                    const auto id = object->getProperty ("id").toString();
                                    audioProcessor.setParameterGesture (id, active);
                                }
                            })
        .withEventListener ("pattern", [this] (juce::var payload) { handlePatternEvent (payload); })
        .withEventListener ("transport", [this] (juce::var payload) { handleTransportEvent (payload); })
        .withEventListener ("note", [this] (juce::var payload) { handleNoteEvent (payload); })
        .withEventListener ("midiDrag", [this] (juce::var) { handleMidiDragEvent(); })
        .withEventListener ("midiSave", [this] (juce::var) { handleMidiSaveEvent(); })
        .withResourceProvider (&providePageResource)
        .withBackend (Options::Backend::webview2)
        .withWinWebView2Options (webView2Options);
}

void ZarnixAudioProcessorEditor::paint (juce::Graphics& g) { g.fillAll (juce::Colour (0xff0c0b08)); }

void ZarnixAudioProcessorEditor::resized()
{
    // Null before the constructor has made the view and after the destructor has reset it.
    if (webView != nullptr)
        webView->setBounds (0, 0, getWidth(), getHeight());
}
