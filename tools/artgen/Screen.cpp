/*
 * Paints a square image in layers, from back to front: a grainy dark ground, grid lines, then
 * light, then a darkened rim. The face is drawn three times at different widths into transparent
 * layers, some of them blurred, and each is added to the opaque ground as light instead of being
 * painted over it. The rim comes last so that it dims the light as well as the ground. The noise
 * is hashed from pixel positions, so repeated runs match.
 */
#include "Artwork.h"
#include "Paint.h"
#include "Random.h"

#include <cmath>

namespace artgen
{
namespace
{
// The centre 141.5 and the grid width 283 are written out as numbers below, so a new size has to
// be carried into them too.
constexpr int side = 283;

// Adds `light` onto `image` (both the screen's size), scaled by `gain`.
void addLight (juce::Image& image, const juce::Image& light, float gain)
{
    // Both images must cover the full square, and the light must be ARGB because its pixels are
    // read as such.
    juce::Image::BitmapData dst (image, juce::Image::BitmapData::readWrite);
    const juce::Image::BitmapData src (light, juce::Image::BitmapData::readOnly);
    // Light adds up, then rolls off softly towards white instead of clipping into flat bands.
    const auto add = [gain] (uint8_t base, uint8_t extra)
    {
        float v = (float) base + gain * (float) extra;
        // Up to 150 the sum is kept; above that it bends towards 255 without passing it, so the
        // cast cannot overflow. A sum of 255 becomes 216.
        if (v > 150.0f)
            v = 150.0f + 105.0f * (1.0f - std::exp (-(v - 150.0f) / 105.0f));
        return (uint8_t) std::lround (v);
    };
    for (int y = 0; y < side; ++y)
        for (int x = 0; x < side; ++x)
        {
            // Premultiplied, so that the faint edge of a glow adds little.
            const auto l = *reinterpret_cast<const juce::PixelARGB*> (src.getPixelPointer (x, y));
            const auto d = dst.getPixelColour (x, y);
            dst.setPixelColour (x, y,
                                juce::Colour (add (d.getRed(), l.getRed()), add (d.getGreen(), l.getGreen()),
                                              add (d.getBlue(), l.getBlue())));
        }
}

// The scale thickens strokes and eyes but leaves their centres in place, so the layers line up. At
// 1.6 the ring is 6.4 wide, at 0.45 it is 1.8.
void drawFace (juce::Graphics& g, juce::Colour colour, float widthScale)
{
    const Point c (141.5f, 141.5f);
    g.setColour (colour);
    g.drawEllipse (Rect (124.0f, 124.0f).withCentre (c), 4.0f * widthScale);
    g.fillEllipse (
        Rect (9.0f + 3.0f * widthScale, 16.0f + 3.0f * widthScale).withCentre (c.translated (-21.0f, -16.0f)));
    g.fillEllipse (
        Rect (9.0f + 3.0f * widthScale, 16.0f + 3.0f * widthScale).withCentre (c.translated (21.0f, -16.0f)));
    juce::Path smile;
    // Arc angles run clockwise from the top, so 120 to 240 degrees passes through the bottom and
    // curves the mouth upwards at its ends.
    smile.addCentredArc (c.x, c.y + 2.0f, 37.0f, 33.0f, 0.0f, juce::degreesToRadians (120.0f),
                         juce::degreesToRadians (240.0f), true);
    g.strokePath (
        smile, juce::PathStrokeType (4.5f * widthScale, juce::PathStrokeType::curved, juce::PathStrokeType::rounded));
}
} // namespace

// A dark phosphor screen with its graticule and a glowing smiling face.
juce::Image renderScreen()
{
    // Left uncleared because the loop below writes each pixel.
    juce::Image screen (juce::Image::RGB, side, side, false, juce::SoftwareImageType());
    {
        juce::Image::BitmapData data (screen, juce::Image::BitmapData::writeOnly);
        for (int y = 0; y < side; ++y)
            for (int x = 0; x < side; ++x)
            {
                // Measured from pixel centres, with 1 at the middle of each side; the corners lie
                // beyond 1.
                const float dx = ((float) x + 0.5f - 141.5f) / 141.5f, dy = ((float) y + 0.5f - 141.5f) / 141.5f;
                const float r = std::sqrt (dx * dx + dy * dy);
                const float falloff = 1.0f - smoothstep (0.2f, 1.02f, r);
                // One value from -1.5 to 1.5 goes into all three channels, so the grain changes
                // brightness more than hue.
                const float grain = (lattice (x, y, 91u) - 0.5f) * 3.0f;
                const float base = 4.0f + 14.0f * falloff;
                data.setPixelColour (x, y,
                                     juce::Colour ((uint8_t) juce::jlimit (0.0f, 255.0f, base * 0.78f + grain),
                                                   (uint8_t) juce::jlimit (0.0f, 255.0f, base * 0.95f + grain),
                                                   (uint8_t) juce::jlimit (0.0f, 255.0f, base * 0.55f + grain)));
            }
    }
    {
        juce::Graphics g (screen);
        const float pitch = 283.0f / 12.0f;
        for (int i = 1; i < 12; ++i)
        {
            const float p = pitch * (float) i;
            // The sixth of the eleven lines falls on 141.5, the middle, and is drawn stronger as
            // the axis.
            const float alpha = i == 6 ? 0.42f : 0.22f;
            g.setColour (rgb (0x9a7b22, alpha));
            g.fillRect (Rect (p - 0.5f, 0.0f, 1.0f, (float) side));
            g.fillRect (Rect (0.0f, p - 0.5f, (float) side, 1.0f));
        }
        g.setColour (rgb (0x9a7b22, 0.3f));
        // Five steps to a grid cell, so each fifth tick falls on a grid line.
        for (int i = 1; i < 60; ++i)
        {
            const float p = pitch / 5.0f * (float) i;
            g.fillRect (Rect (141.0f - 2.0f, p - 0.5f, 5.0f, 1.0f));
            g.fillRect (Rect (p - 0.5f, 141.0f - 2.0f, 1.0f, 5.0f));
        }
    }

    auto wide = drawLayer (side, side, [] (juce::Graphics& g) { drawFace (g, rgb (0xf5b82a), 1.6f); });
    // This blur reaches 21 pixels. The widened ring ends about 65 from the centre, so the glow
    // fades out well inside the layer.
    blur (wide, 7);
    auto near = drawLayer (side, side, [] (juce::Graphics& g) { drawFace (g, rgb (0xf5cf36), 1.25f); });
    // Copied before blurring, because the sharp version is added as well.
    auto halo = near.createCopy();
    blur (halo, 2);
    auto core = drawLayer (side, side, [] (juce::Graphics& g) { drawFace (g, rgb (0xfff4b8), 0.45f); });
    // Each call starts from the already rolled-off result of the one before, so changing the order
    // or splitting a gain alters the brightness.
    addLight (screen, wide, 1.3f);
    addLight (screen, halo, 0.8f);
    addLight (screen, near, 0.7f);
    addLight (screen, core, 0.5f);

    // The tube darkens towards its rim.
    juce::Image::BitmapData data (screen, juce::Image::BitmapData::readWrite);
    for (int y = 0; y < side; ++y)
        for (int x = 0; x < side; ++x)
        {
            const float dx = ((float) x + 0.5f - 141.5f) / 141.5f, dy = ((float) y + 0.5f - 141.5f) / 141.5f;
            // Full brightness up to 0.72 of the half width, 0.625 at 0.86, and a quarter from 1
            // outwards, which includes the corners.
            const float shade = 1.0f - 0.75f * smoothstep (0.72f, 1.0f, std::sqrt (dx * dx + dy * dy));
            const auto p = data.getPixelColour (x, y);
            data.setPixelColour (x, y,
                                 juce::Colour ((uint8_t) ((float) p.getRed() * shade),
                                               (uint8_t) ((float) p.getGreen() * shade),
                                               (uint8_t) ((float) p.getBlue() * shade)));
        }
    return screen;
}
} // namespace artgen
