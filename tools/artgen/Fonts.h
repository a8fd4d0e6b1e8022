#pragma once

#include <juce_graphics/juce_graphics.h>

// The typefaces of the artwork, loaded from the font files of Debian's packages (fonts-inter,
// fonts-bebas-neue), so that the same files always give the same glyphs.
namespace artgen
{
struct Fonts
{
    juce::Typeface::Ptr medium, bold, extraBold, black, display;

    // Empty typefaces and a message naming the missing file when a package is not installed.
    static Fonts load (juce::String& error);
};

juce::Font makeFont (const juce::Typeface::Ptr& typeface, float height, float tracking = 0.0f);
} // namespace artgen
