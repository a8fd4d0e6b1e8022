#include "PanelBrowserView.h"

PanelBrowserView::PanelBrowserView (const Options& options) : juce::WebBrowserComponent (options) {}

const juce::String& PanelBrowserView::panelAddress() { return getResourceProviderRoot(); }

void PanelBrowserView::showPanel()
{
    panelLoadAwaited = true;
    goToURL (panelAddress());
}

bool PanelBrowserView::pageAboutToLoad (const juce::String& newURL)
{
    // Once the panel is in the view, a second load of it could only come from the page or the browser (a reload,
    // a link, history) and would start it afresh: refused like any other address.
    if (newURL != panelAddress() || !panelLoadAwaited)
    {
        refuse (newURL);
        return false;
    }

    panelLoadAwaited = false;
    return true;
}

// The framework would show the error as a page of its own in place of the panel.
bool PanelBrowserView::pageLoadHadNetworkError (const juce::String&) { return false; }

// The framework opens no window itself.
void PanelBrowserView::newWindowAttemptingToLoad (const juce::String& newURL) { refuse (newURL); }

void PanelBrowserView::childrenChanged()
{
    // The framework embeds a new window for each browser child it starts: a new child shows no panel yet, so the
    // next load of the panel is its first.
    panelLoadAwaited = true;
    juce::WebBrowserComponent::childrenChanged();
}

void PanelBrowserView::refuse (const juce::String& address)
{
    ++refusedCount;
    lastRefused = address;
}
