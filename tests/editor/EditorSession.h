#pragma once

#include "processor/ZarnixAudioProcessor.h"
#include "support/Waiting.h"

#include <juce_gui_extra/juce_gui_extra.h>

#include <memory>
#include <optional>

/** One open editor in a real window on the desktop, with its real browser view, driven from a test thread: scripts
    run in the page, and tests wait for what they find there. Every call may come from the test thread. */
class EditorSession
{
public:
    /** What a script in the page gave back: its value, or the error it raised. */
    struct ScriptResult
    {
        bool ok = false;
        juce::var value;
        juce::String error;
    };

    explicit EditorSession (ZarnixAudioProcessor& processorToEdit) : processor (processorToEdit)
    {
        onMessageThread (
            [this]
            {
                window = std::make_unique<juce::DocumentWindow> ("Zarnix", juce::Colours::black,
                                                                 juce::DocumentWindow::closeButton);
                window->setUsingNativeTitleBar (true);
                editor = processor.createEditorAndMakeActive();
                window->setContentNonOwned (editor, true);
                window->setTopLeftPosition (40, 40);
                window->setVisible (true);
            });
    }

    ~EditorSession() { close(); }

    /** Closes the window as a host does: the window goes, then the editor is deleted. */
    void close()
    {
        onMessageThread (
            [this]
            {
                if (window == nullptr)
                    return;
                window->clearContentComponent();
                processor.editorBeingDeleted (editor);
                delete editor;
                editor = nullptr;
                window = nullptr;
            });
    }

    juce::AudioProcessorEditor* getEditor() const { return editor; }

    /** The editor's browser view, found among its children as any test of the window would find it. */
    juce::WebBrowserComponent* webView() const
    {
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
        auto result = std::make_shared<std::optional<ScriptResult>>();
        onMessageThread (
            [this, script, result]
            {
                if (auto* view = webView())
                    view->evaluateJavascript (script,
                                              [result] (juce::WebBrowserComponent::EvaluationResult r)
                                              {
                                                  ScriptResult answer;
                                                  if (const auto* value = r.getResult())
                                                  {
                                                      answer.ok = true;
                                                      answer.value = *value;
                                                  }
                                                  else if (const auto* error = r.getError())
                                                      answer.error = error->message;
                                                  *result = answer;
                                              });
                else
                    *result = ScriptResult{false, {}, "no browser view"};
            });
        if (!waitUntil ([result] { return result->has_value(); }, deadlineSeconds))
            return {false, {}, "no answer from the page"};
        return onMessageThread ([result] { return **result; });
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
    ZarnixAudioProcessor& processor;
    std::unique_ptr<juce::DocumentWindow> window;
    juce::AudioProcessorEditor* editor = nullptr;
};
