#pragma once

#include <juce_graphics/juce_graphics.h>

/** Tells the X window manager the sizes a window may take while the user drags its edges (ICCCM WM_NORMAL_HINTS):
    its content stays square, between the given sides, with `base` (in physical pixels, as every figure here) the
    part of the window round the square. `bounds` is the window's current place. Does nothing without an X display
    (and where there is no X11). */
void setSquareWindowManagerHints (void* nativeWindow, juce::Rectangle<int> bounds, juce::BorderSize<int> base,
                                  int smallestSide, int largestSide);
