#pragma once

#include <juce_gui_extra/juce_gui_extra.h>

/** The editor's browser view: it shows the panel that the resource provider serves, and nothing else. Every other
    address is refused (other schemes and hosts, blank, data and file pages, the provider's other files, new
    windows), so no other page ever shows in the editor or gets the framework's bridge; and the panel loads once
    per browser child, when asked for, so that nothing in the page (a reload, history, a key, a mouse button) can
    blank it or reset it. */
class PanelBrowserView : public juce::WebBrowserComponent
{
public:
    explicit PanelBrowserView (const Options& options);

    /** Loads the panel into the view. */
    void showPanel();

    /** The panel's own address: the resource provider's root, which answers with the markup. */
    static const juce::String& panelAddress();

    bool pageAboutToLoad (const juce::String& newURL) override;
    bool pageLoadHadNetworkError (const juce::String& errorInfo) override;
    void newWindowAttemptingToLoad (const juce::String& newURL) override;

private:
    friend struct PanelBrowserViewInspector; // white-box access for the tests

    void childrenChanged() override;
    void refuse (const juce::String& address);

    // Set while a load of the panel that this view asked for has not yet been allowed.
    bool panelLoadAwaited = false;
    // What was refused, for the tests to see that a refusal happened.
    int refusedCount = 0;
    juce::String lastRefused;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PanelBrowserView)
};
