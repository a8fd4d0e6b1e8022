#pragma once

#include "PageScripts.h"
#include "support/Waiting.h"

#include <juce_gui_extra/juce_gui_extra.h>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

/** A browser view of the test's own in a window on the desktop, with the framework's bridge, for what the editor's
    own page cannot show: it serves a small page of three files from the program, keeps every "probe" event that its
    page sends, and calls the test back on the message thread at the framework's moments: each page-file request,
    each navigation decision and the end of each load. Every other call may come from a test thread. */
class PageProbe
{
public:
    struct Hooks
    {
        std::function<void (const juce::String& path)> pageFileRequested;
        std::function<void (const juce::String& url)> aboutToLoad;
        std::function<void (const juce::String& url)> finishedLoading;
    };

    /** Starts the view and its child process; the page is loaded by load(). */
    explicit PageProbe (Hooks hooksToUse = {}) : hooks (std::move (hooksToUse))
    {
        onMessageThread (
            [this]
            {
                view = std::make_unique<View> (*this);
                view->setSize (480, 360);
                window = std::make_unique<juce::DocumentWindow> ("Zarnix probe", juce::Colours::black, 0);
                window->setUsingNativeTitleBar (true);
                window->setContentNonOwned (view.get(), true);
                window->setTopLeftPosition (60, 60);
                window->setVisible (true);
            });
    }

    ~PageProbe() { close(); }

    void load()
    {
        onMessageThread (
            [this]
            {
                if (view != nullptr)
                    view->goToURL (juce::WebBrowserComponent::getResourceProviderRoot());
            });
    }

    void close()
    {
        onMessageThread (
            [this]
            {
                if (window != nullptr)
                    window->clearContentComponent();
                view = nullptr;
                window = nullptr;
            });
    }

    juce::WebBrowserComponent* getView() const { return view.get(); }

    ScriptResult evaluate (const juce::String& script, double deadlineSeconds = generousDeadlineSeconds)
    {
        return evaluateInPage ([this] { return view.get(); }, script, deadlineSeconds);
    }

    /** The page's own script has run and the bridge is in place. */
    bool waitForPage()
    {
        const auto deadline = juce::Time::getMillisecondCounterHiRes() + generousDeadlineSeconds * 1000.0;
        while (juce::Time::getMillisecondCounterHiRes() < deadline)
        {
            const auto result = evaluate ("window.__probeReady === true && window.__JUCE__ !== undefined");
            if (result.ok && (bool) result.value)
                return true;
            juce::Thread::sleep (20);
        }
        return false;
    }

    /** Every "probe" event's payload so far, in the order the page sent them. */
    std::vector<juce::var> events() const
    {
        return onMessageThread ([this] { return received; });
    }

    bool waitForEvents (size_t count)
    {
        return waitUntil ([this, count] { return received.size() >= count; });
    }

    /** The files of its page, by path. */
    static std::optional<juce::WebBrowserComponent::Resource> pageFile (const juce::String& path)
    {
        const auto text = [] (const char* body, const char* type)
        {
            const juce::String s (body);
            const auto* bytes = reinterpret_cast<const std::byte*> (s.toRawUTF8());
            return juce::WebBrowserComponent::Resource{{bytes, bytes + s.getNumBytesAsUTF8()}, type};
        };
        if (path == "/")
            return text (
                "<!doctype html><html><head><meta charset=\"utf-8\"><link rel=\"stylesheet\" href=\"probe.css\">"
                "<script src=\"probe.js\"></script></head><body>probe</body></html>",
                "text/html");
        if (path == "/probe.css")
            return text ("body { background: #204060; color: white; }", "text/css");
        if (path == "/probe.js")
            return text ("window.__probeReady = true;", "text/javascript");
        return std::nullopt;
    }

private:
    class View : public juce::WebBrowserComponent
    {
    public:
        explicit View (PageProbe& ownerIn) : juce::WebBrowserComponent (optionsFor (ownerIn)), owner (ownerIn) {}

        bool pageAboutToLoad (const juce::String& url) override
        {
            if (owner.hooks.aboutToLoad)
                owner.hooks.aboutToLoad (url);
            return true;
        }

        void pageFinishedLoading (const juce::String& url) override
        {
            if (owner.hooks.finishedLoading)
                owner.hooks.finishedLoading (url);
        }

    private:
        static Options optionsFor (PageProbe& probe)
        {
            return Options()
                .withNativeIntegrationEnabled()
                .withEventListener ("probe", [&probe] (juce::var payload) { probe.received.push_back (payload); })
                .withResourceProvider (
                    [&probe] (const juce::String& path)
                    {
                        if (probe.hooks.pageFileRequested)
                            probe.hooks.pageFileRequested (path);
                        return pageFile (path);
                    });
        }

        PageProbe& owner;
    };

    Hooks hooks;
    std::vector<juce::var> received; // on the message thread
    std::unique_ptr<View> view;
    std::unique_ptr<juce::DocumentWindow> window;
};
