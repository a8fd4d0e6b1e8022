#pragma once

#include <juce_graphics/juce_graphics.h>

#include <functional>

// Drawing helpers shared by the pieces of artwork: soft shadows, blurs, printed ink and small hardware.
namespace artgen
{
using Rect = juce::Rectangle<float>;
using Point = juce::Point<float>;

juce::Colour rgb (uint32_t rgbHex, float alpha = 1.0f);

// A blurred copy of a shape drawn offset under it.
void dropShadow (juce::Graphics& g, const juce::Path& shape, juce::Colour colour, float radius, Point offset);

// A shadow cast inwards from the edges of a shape, as in a recess.
void innerShadow (juce::Graphics& g, const juce::Path& shape, juce::Colour colour, float radius, Point offset);

// Three box blurs in a row: close to a gaussian of the given radius, in place.
void blur (juce::Image& image, int radius);

// Draws into a transparent layer of the image's size and returns it.
juce::Image drawLayer (int width, int height, const std::function<void (juce::Graphics&)>& paint);

// Text placed by its box; `tracking` widens the letter spacing by that fraction of the height.
void drawText (juce::Graphics& g, const juce::String& text, const juce::Font& font, Rect box,
               juce::Justification justification);

// A screw head with a slot, sunk into the panel.
void drawScrew (juce::Graphics& g, Point centre, float radius, float slotAngle);

// Painted over a dark plate: a raised control plate with a soft shadow and a lit top edge.
void drawRaisedPlate (juce::Graphics& g, Rect area, float corner, juce::Colour top, juce::Colour bottom);

// A dark well pressed into the metal: inner shadow above, a light bevel on the lower edge.
void drawRecess (juce::Graphics& g, Rect area, float corner, juce::Colour top, juce::Colour bottom);
} // namespace artgen
