#pragma once

#include "support/Waiting.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <memory>

/** A processor's editor in a window on the desktop, opened and closed the way a host does it. Every call may come
    from a test thread; the work runs on the message thread. Without a display only the editor is made, as the
    framework's window cannot be shown then. */
class EditorWindow
{
public:
    explicit EditorWindow (juce::AudioProcessor& processorToEdit) : processor (processorToEdit)
    {
        onMessageThread (
            [this]
            {
                window = std::make_unique<juce::DocumentWindow> ("Zarnix", juce::Colours::black,
                                                                 juce::DocumentWindow::closeButton);
                window->setUsingNativeTitleBar (true);
                editor = processor.createEditorAndMakeActive();
                if (editor != nullptr && haveDisplay())
                {
                    window->setContentNonOwned (editor, true);
                    window->setTopLeftPosition (40, 40);
                    window->setVisible (true);
                }
            });
    }

    ~EditorWindow() { close(); }

    /** Closes the window as a host does: the window goes, then the editor is deleted. */
    void close()
    {
        onMessageThread (
            [this]
            {
                if (window == nullptr)
                    return;
                window->clearContentComponent();
                if (editor != nullptr)
                    processor.editorBeingDeleted (editor);
                delete editor;
                editor = nullptr;
                window = nullptr;
            });
    }

    juce::AudioProcessorEditor* getEditor() const { return editor; }
    juce::DocumentWindow* getWindow() const { return window.get(); }

    /** A DISPLAY that names no X server. With DISPLAY unset the framework tries ":0.0" by itself, and finds the
        test run's own X server there, so the cases that must run without a display point DISPLAY here instead. */
    static constexpr const char* unreachableDisplay = ":none";

    static bool haveDisplay()
    {
        const auto display = juce::SystemStats::getEnvironmentVariable ("DISPLAY", {});
        return display.isNotEmpty() && display != unreachableDisplay;
    }

private:
    juce::AudioProcessor& processor;
    std::unique_ptr<juce::DocumentWindow> window;
    juce::AudioProcessorEditor* editor = nullptr;

    JUCE_DECLARE_NON_COPYABLE (EditorWindow)
};
