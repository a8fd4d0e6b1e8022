#pragma once

/** How many different colours an X window shows, sampled on a grid of every fourth pixel in both directions; 0
    when the window cannot be read (not on the screen). Opens a connection of its own to the display, so it may be
    called from any thread. Kept apart from JUCE's headers, whose names clash with X11's. */
int distinctColoursInWindow (unsigned long windowId);
