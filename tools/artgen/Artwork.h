#pragma once

#include "Fonts.h"

#include <juce_graphics/juce_graphics.h>

// The page's images. Each function paints one file's picture at its final size.
namespace artgen
{
juce::Image renderChassis (const Fonts& fonts); // 1254 x 1254, ARGB
juce::Image renderScreen();                     // 283 x 283, RGB
juce::Image renderGlass();                      // 283 x 283, ARGB, clear but for the cracks
juce::Image renderLogo (const Fonts& fonts);    // 462 x 376, ARGB
juce::String renderTexture();                   // SVG text, 1600 x 1200 view box

// The maker's mark in one colour, fitted into `area`; the chassis prints it and logo.png carries it.
void drawMakerLogo (juce::Graphics& g, const Fonts& fonts, juce::Rectangle<float> area, juce::Colour ink);

// One knob's cap, centred on `centre`, its pointer at `angleDegrees` (clockwise from up).
void drawKnobCap (juce::Graphics& g, juce::Point<float> centre, float angleDegrees);
} // namespace artgen
