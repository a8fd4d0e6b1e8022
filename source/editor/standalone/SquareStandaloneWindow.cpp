#include "SquareStandaloneWindow.h"

#include "PanelSizeLimits.h"
#include "WindowManagerHints.h"
#include "editor/ZarnixAudioProcessorEditor.h"

SquareStandaloneWindow::SquareStandaloneWindow (const juce::String& title, juce::Colour backgroundColour,
                                                std::unique_ptr<juce::StandalonePluginHolder> holder)
    : juce::StandaloneFilterWindow (title, backgroundColour, std::move (holder))
{
    keepPanelSquare();
    moveOntoScreen(); // a panel made smaller to fit leaves the window where the larger one was placed
}

void SquareStandaloneWindow::resized()
{
    juce::StandaloneFilterWindow::resized();
    keepPanelSquare();
    if (isOnDesktop())
        startTimer (100); // until the drag, if it is one, has ended
}

void SquareStandaloneWindow::timerCallback()
{
    // The window manager takes the press on an edge over, and its release never reaches the framework, which
    // would take the next moves of the pointer for a drag of the edge. Asking for the buttons now sets it right.
    if (juce::ModifierKeys::getCurrentModifiersRealtime().isAnyMouseButtonDown())
        return;
    stopTimer();
    moveOntoScreen(); // not while the drag lasts: the window manager would take the window back
}

void SquareStandaloneWindow::moveOntoScreen()
{
    // The title bar first, when even the smallest window is too large for the screen.
    const auto area = usableArea();
    const auto bounds = getBounds();
    const auto x = juce::jmax (area.getX(), juce::jmin (bounds.getX(), area.getRight() - bounds.getWidth()));
    const auto y = juce::jmax (area.getY(), juce::jmin (bounds.getY(), area.getBottom() - bounds.getHeight()));
    if (x != bounds.getX() || y != bounds.getY())
        setTopLeftPosition (x, y);
}

juce::Rectangle<int> SquareStandaloneWindow::usableArea() const
{
    const auto* display = juce::Desktop::getInstance().getDisplays().getDisplayForRect (getScreenBounds());
    return display != nullptr ? nativeFrame().subtractedFrom (display->userBounds.toNearestInt()) : getBounds();
}

void SquareStandaloneWindow::moved()
{
    juce::StandaloneFilterWindow::moved();
    keepPanelSquare(); // perhaps onto another screen
}

void SquareStandaloneWindow::visibilityChanged()
{
    juce::StandaloneFilterWindow::visibilityChanged();
    keepPanelSquare();
}

void SquareStandaloneWindow::lookAndFeelChanged()
{
    juce::StandaloneFilterWindow::lookAndFeelChanged();
    keepPanelSquare();
}

juce::BorderSize<int> SquareStandaloneWindow::frameAroundPanel (const juce::AudioProcessorEditor& editor) const
{
    // Above and left of the editor: the title bar, the border and any notice above the panel.
    const auto panel = getLocalArea (&editor, editor.getLocalBounds());
    const auto border = getContentComponentBorder();
    return {panel.getY(), panel.getX(), border.getBottom(), border.getRight()};
}

juce::BorderSize<int> SquareStandaloneWindow::nativeFrame() const
{
    if (auto* peer = getPeer())
        if (const auto frame = peer->getFrameSizeIfPresent())
            return *frame;
    return {};
}

void SquareStandaloneWindow::keepPanelSquare()
{
    auto* peer = getPeer();
    auto* processor = getAudioProcessor();
    auto* editor = processor != nullptr ? processor->getActiveEditor() : nullptr;
    if (keepingSquare || peer == nullptr || editor == nullptr || !isResizable())
        return;
    const juce::ScopedValueSetter<bool> scope (keepingSquare, true);

    const auto* display = juce::Desktop::getInstance().getDisplays().getDisplayForRect (getScreenBounds());
    if (display == nullptr)
        return;
    const auto frame = frameAroundPanel (*editor);
    const auto limits =
        panelSizeLimitsFor (display->userBounds.toNearestInt(), frame.addedTo (nativeFrame()),
                            ZarnixAudioProcessorEditor::smallestSide, ZarnixAudioProcessorEditor::largestSide);
    if (const auto* editorLimits = editor->getConstrainer();
        editorLimits != nullptr && editorLimits->getMaximumWidth() != limits.largest)
        editor->setResizeLimits (limits.smallest, limits.smallest, limits.largest, limits.largest);

    // The framework writes its own size hints, without the aspect, from the peer's constrainer: on every window
    // manager's configure event when the peer has one, and whenever it sets the window's bounds itself, which ends
    // in this window's resized or moved. Without the peer's constrainer the hints set here stay. Sizes the window
    // takes by other ways still go through the window's own constrainer.
    peer->setConstrainer (nullptr);

    const auto scale = peer->getPlatformScaleFactor();
    const auto physical = [scale] (int logical) { return juce::roundToInt (logical * scale); };
    setSquareWindowManagerHints (peer->getNativeHandle(), (peer->getBounds().toDouble() * scale).toNearestInt(),
                                 {physical (frame.getTop()), physical (frame.getLeft()), physical (frame.getBottom()),
                                  physical (frame.getRight())},
                                 physical (limits.smallest), physical (limits.largest));
}
