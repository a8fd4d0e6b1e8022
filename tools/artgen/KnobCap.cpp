#include "Artwork.h"
#include "Paint.h"

#include <cmath>

namespace artgen
{
// Everything here is round about the centre but the ridges and the pointer, so that the cap can be turned
// by any angle over the printed panel without showing where its square was cut out.
void drawKnobCap (juce::Graphics& g, Point c, float angleDegrees)
{
    const auto disc = [&] (float radius) { return Rect (radius * 2.0f, radius * 2.0f).withCentre (c); };

    // Skirt: a smooth outer lip, then knurled black anodising.
    g.setColour (rgb (0x0c0c0b));
    g.fillEllipse (disc (36.2f));
    juce::ColourGradient skirt (rgb (0x1d1d1b), c, rgb (0x080808), c.translated (34.0f, 0.0f), true);
    skirt.addColour (0.82, rgb (0x262624));
    g.setGradientFill (skirt);
    g.fillEllipse (disc (34.6f));
    for (int i = 0; i < 60; ++i)
    {
        const float a = juce::MathConstants<float>::twoPi * (float) i / 60.0f;
        juce::Path ridge;
        ridge.startNewSubPath (c.x + std::sin (a) * 30.6f, c.y - std::cos (a) * 30.6f);
        ridge.lineTo (c.x + std::sin (a) * 34.2f, c.y - std::cos (a) * 34.2f);
        g.setColour (rgb (0x4a4a46, 0.75f));
        g.strokePath (ridge, juce::PathStrokeType (1.1f));
    }

    // Machined top: a lit chamfer, then a satin face with faint turning rings.
    g.setColour (rgb (0x77746a));
    g.fillEllipse (disc (30.4f));
    g.setColour (rgb (0x151514));
    g.fillEllipse (disc (29.0f));
    juce::ColourGradient face (rgb (0x4a4a45), c, rgb (0x1e1e1c), c.translated (28.0f, 0.0f), true);
    face.addColour (0.55, rgb (0x33332f));
    g.setGradientFill (face);
    g.fillEllipse (disc (28.2f));
    for (float r = 4.0f; r < 27.5f; r += 2.1f)
    {
        g.setColour (rgb (r < 14.0f ? 0x5c5b55 : 0x10100f, 0.22f));
        g.drawEllipse (disc (r), 0.5f);
    }

    // Pointer: an inlaid gold line with a dark groove beside it.
    const float a = juce::degreesToRadians (angleDegrees);
    const Point dir (std::sin (a), -std::cos (a));
    juce::Path pointer;
    pointer.startNewSubPath (c + dir * 9.0f);
    pointer.lineTo (c + dir * 26.0f);
    g.setColour (rgb (0x050505, 0.9f));
    g.strokePath (pointer, juce::PathStrokeType (5.6f, juce::PathStrokeType::curved, juce::PathStrokeType::rounded));
    g.setColour (rgb (0xf3cd5e));
    g.strokePath (pointer, juce::PathStrokeType (3.2f, juce::PathStrokeType::curved, juce::PathStrokeType::rounded));
    g.setColour (rgb (0xfff3c0, 0.7f));
    g.strokePath (pointer, juce::PathStrokeType (1.0f, juce::PathStrokeType::curved, juce::PathStrokeType::rounded));
}
} // namespace artgen
