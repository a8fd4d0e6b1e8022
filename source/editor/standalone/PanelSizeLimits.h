#pragma once

#include <juce_graphics/juce_graphics.h>

/** The square panel's smallest and largest side in a standalone window. */
struct PanelSizeLimits
{
    int smallest = 0;
    int largest = 0;
};

/** The editor's own limits, the largest never more than the part of the screen that the window can use once its
    frame (its title bar and borders, the window manager's decoration included) is drawn round the panel. When even
    the smallest panel does not fit, the smallest it is: the controls are laid out for no less. */
inline PanelSizeLimits panelSizeLimitsFor (juce::Rectangle<int> userArea, juce::BorderSize<int> frame, int smallest,
                                           int largest)
{
    const auto fits =
        juce::jmin (userArea.getWidth() - frame.getLeftAndRight(), userArea.getHeight() - frame.getTopAndBottom());
    return {smallest, juce::jlimit (smallest, largest, fits)};
}
