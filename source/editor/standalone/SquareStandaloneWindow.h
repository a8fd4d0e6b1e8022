#pragma once

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_audio_utils/juce_audio_utils.h>
#include <juce_gui_extra/juce_gui_extra.h>

#include <memory>

// Meant to be included after the modules it uses.
#include <juce_audio_plugin_client/Standalone/juce_StandaloneFilterWindow.h>

/** The framework's standalone window, whose panel stays square whichever edge or corner the user drags, and fits
    the screen it is on.

    The framework lets the window manager resize the window from its edges, telling it only the smallest and largest
    size; every other shape reaches the editor, which stays square inside it, cut off or beside unpainted pixels.
    This window also gives the window manager the square's aspect (ICCCM size hints with the frame as base size),
    so every size it offers is one the panel fills. A window that a drag of its top or left edge has grown past
    the screen's edge comes back onto the screen once the drag ends, and the framework learns that the button
    that began the drag is up. */
class SquareStandaloneWindow : public juce::StandaloneFilterWindow, private juce::Timer
{
public:
    SquareStandaloneWindow (const juce::String& title, juce::Colour backgroundColour,
                            std::unique_ptr<juce::StandalonePluginHolder> holder);

    void resized() override;

protected:
    void moved() override;
    void visibilityChanged() override;
    void lookAndFeelChanged() override;

private:
    void timerCallback() override;

    /** Fits the panel's limits to the screen and hands them to the window manager. */
    void keepPanelSquare();
    void moveOntoScreen();
    juce::Rectangle<int> usableArea() const; // of the screen the window is on, less the window manager's frame
    juce::BorderSize<int> frameAroundPanel (const juce::AudioProcessorEditor&) const;
    juce::BorderSize<int> nativeFrame() const; // the window manager's decoration, when it draws one

    bool keepingSquare = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SquareStandaloneWindow)
};
