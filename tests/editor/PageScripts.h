#pragma once

#include "support/Waiting.h"

#include <juce_gui_extra/juce_gui_extra.h>

#include <functional>
#include <memory>
#include <optional>

/** What a script in a page gave back: its value, or the error it raised. */
struct ScriptResult
{
    bool ok = false;
    juce::var value;
    juce::String error;
};

/** Runs a script in the page of the view that findView gives (looked up on the message thread) and waits for its
    result. May be called from a test thread. */
inline ScriptResult evaluateInPage (const std::function<juce::WebBrowserComponent*()>& findView,
                                    const juce::String& script, double deadlineSeconds = generousDeadlineSeconds)
{
    auto result = std::make_shared<std::optional<ScriptResult>>();
    onMessageThread (
        [&findView, script, result]
        {
            if (auto* view = findView())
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
