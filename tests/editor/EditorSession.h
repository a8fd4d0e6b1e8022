#pragma once

#include "PageScripts.h"
#include "processor/ZarnixAudioProcessor.h"
#include "support/EditorWindow.h"
#include "support/Waiting.h"

#include <juce_gui_extra/juce_gui_extra.h>

/** One open editor in a real window on the desktop, with its real browser view, driven from a test thread: scripts
    run in the page, and tests wait for what they find there. Every call may come from the test thread. */
class EditorSession
{
public:
    using ScriptResult = ::ScriptResult;

    explicit EditorSession (ZarnixAudioProcessor& processorToEdit) : window (processorToEdit) {}

    /** Closes the window as a host does: the window goes, then the editor is deleted. */
    void close() { window.close(); }

    juce::AudioProcessorEditor* getEditor() const { return window.getEditor(); }

    /** The editor's browser view, found among its children as any test of the window would find it. */
    juce::WebBrowserComponent* webView() const
    {
        auto* editor = getEditor();
        if (editor == nullptr)
            return nullptr;
        for (auto* child : editor->getChildren())
            if (auto* view = dynamic_cast<juce::WebBrowserComponent*> (child))
                return view;
        return nullptr;
    }

    /** Runs a script in the page and waits for its result. */
    ScriptResult evaluate (const juce::String& script, double deadlineSeconds = generousDeadlineSeconds)
    {
        return evaluateInPage ([this] { return webView(); }, script, deadlineSeconds);
    }

    /** Evaluates a script until it gives a truthy value. */
    bool waitForScript (const juce::String& condition, double deadlineSeconds = generousDeadlineSeconds)
    {
        const auto deadline = juce::Time::getMillisecondCounterHiRes() + deadlineSeconds * 1000.0;
        while (juce::Time::getMillisecondCounterHiRes() < deadline)
        {
            const auto result = evaluate ("!!(" + condition + ")", deadlineSeconds);
            if (result.ok && (bool) result.value)
                return true;
            juce::Thread::sleep (20);
        }
        return false;
    }

    /** Emits an event from the page to the editor, as the page's script does; the payload is JSON text. */
    bool emit (const juce::String& eventId, const juce::String& payloadJson)
    {
        return evaluate ("window.__JUCE__.backend.emitEvent(" + eventId.quoted ('\'') + ", " + payloadJson + "); true")
            .ok;
    }

    /** The value of an expression in the page, carried over as JSON; void when it cannot be had. */
    juce::var valueOf (const juce::String& expression)
    {
        const auto result = evaluate ("JSON.stringify(" + expression + ")");
        return result.ok ? juce::JSON::fromString (result.value.toString()) : juce::var();
    }

    /** The page from the resource provider has finished loading and the framework's bridge is in place. */
    bool waitForPage()
    {
        return waitForScript ("location.href === '" + juce::WebBrowserComponent::getResourceProviderRoot() +
                              "' && document.readyState === 'complete' && window.__JUCE__ !== undefined && "
                              "window.__JUCE__.backend !== undefined");
    }

private:
    EditorWindow window;
};
