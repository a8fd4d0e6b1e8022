/*
 * Draws soft-edged shapes, text and hardware by combining path fills with blurred off-screen
 * layers. Both shadow routines follow one route: paint a black silhouette into a transparent
 * layer, blur it, then use its alpha as a stencil for the wanted colour. The screw, plate and
 * recess stack those shadows with gradients, and their order of painting matters because later
 * fills cover the middle of earlier ones. Nothing is kept between calls; the state that passes
 * through is the caller's graphics context, whose current colour or fill is changed.
 */
#include "Paint.h"

#include <vector>

namespace artgen
{
// Takes 0xRRGGBB; the casts keep the low byte of each shift, so 0x9a7b22 gives 0x9a, 0x7b and
// 0x22. Alpha is separate, from 0 to 1.
juce::Colour rgb (uint32_t rgbHex, float alpha)
{
    return juce::Colour ((uint8_t) (rgbHex >> 16), (uint8_t) (rgbHex >> 8), (uint8_t) rgbHex, alpha);
}

namespace
{
// Averages each row or column over 2 * radius + 1 values with a running sum, so the cost per pixel
// does not grow with the radius.
void boxBlurPass (std::vector<float>& values, int width, int height, int radius, bool horizontal)
{
    // Results wait here until the row or column is done, because the sum still has to subtract
    // unblurred values behind the current position.
    std::vector<float> line ((size_t) std::max (width, height));
    const int count = horizontal ? height : width;
    const int length = horizontal ? width : height;
    for (int i = 0; i < count; ++i)
    {
        auto at = [&] (int k) -> float&
        { return horizontal ? values[(size_t) (i * width + k)] : values[(size_t) (k * width + i)]; };
        float sum = 0.0f;
        // Positions past an end repeat the edge value, so edges do not darken. With radius 2 the
        // first window reads 0, 0, 0, 1, 2.
        for (int k = -radius; k <= radius; ++k)
            sum += at (std::clamp (k, 0, length - 1));
        for (int k = 0; k < length; ++k)
        {
            line[(size_t) k] = sum / (float) (2 * radius + 1);
            // Moves the window on by one: the value entering on the right is added and the one
            // leaving on the left is taken off, both clamped as in the first sum.
            sum += at (std::min (k + radius + 1, length - 1)) - at (std::max (k - radius, 0));
        }
        for (int k = 0; k < length; ++k)
            at (k) = line[(size_t) k];
    }
}
} // namespace

void blur (juce::Image& image, int radius)
{
    if (radius <= 0)
        return;
    const int w = image.getWidth(), h = image.getHeight();
    juce::Image::BitmapData data (image, juce::Image::BitmapData::readWrite);
    // ARGB pixels are stored premultiplied, so colour and alpha can be averaged separately without
    // fringes at transparent edges.
    const int channels = image.getFormat() == juce::Image::ARGB ? 4 : 3;
    std::vector<float> plane ((size_t) (w * h));
    for (int c = 0; c < channels; ++c)
    {
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
                plane[(size_t) (y * w + x)] = (float) data.getPixelPointer (x, y)[c];
        // Each round spreads a pixel by the radius in both directions, so the full reach is three
        // times the radius. Callers must leave that much margin around a shape.
        for (int pass = 0; pass < 3; ++pass)
        {
            boxBlurPass (plane, w, h, radius, true);
            boxBlurPass (plane, w, h, radius, false);
        }
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
                data.getPixelPointer (x, y)[c] =
                    (uint8_t) juce::jlimit (0, 255, (int) std::lround (plane[(size_t) (y * w + x)]));
    }
}

juce::Image drawLayer (int width, int height, const std::function<void (juce::Graphics&)>& paint)
{
    // Cleared to transparent and held as a software image, which keeps the drawing in JUCE's own
    // renderer and the pixels directly readable for the blur.
    juce::Image layer (juce::Image::ARGB, width, height, true, juce::SoftwareImageType());
    {
        // The inner scope ends the graphics context before the layer is handed back.
        juce::Graphics g (layer);
        paint (g);
    }
    return layer;
}

void dropShadow (juce::Graphics& g, const juce::Path& shape, juce::Colour colour, float radius, Point offset)
{
    // The margin has to hold the whole blur. For radius 5 the blur radius is 3 and reaches 9
    // pixels, while the margin is 17.
    const auto bounds =
        shape.getBounds().expanded (radius * 3.0f + 2.0f).translated (offset.x, offset.y).getSmallestIntegerContainer();
    auto layer =
        drawLayer (bounds.getWidth(), bounds.getHeight(),
                   [&] (juce::Graphics& lg)
                   {
                       lg.setColour (juce::Colours::black);
                       lg.fillPath (shape, juce::AffineTransform::translation (offset.x - (float) bounds.getX(),
                                                                               offset.y - (float) bounds.getY()));
                   });
    // At least 1, since a small radius such as 0.5 would round to 0 and leave a hard edge.
    blur (layer, std::max (1, (int) std::lround (radius / 1.7f)));
    g.setColour (colour);
    // The last argument fills the layer's alpha with the current colour, so the black used above
    // never shows.
    g.drawImageAt (layer, bounds.getX(), bounds.getY(), true);
}

// Works in reverse to the drop shadow: the surroundings of the shape are painted and blurred, and
// what spills over the edge is kept by clipping to the shape.
void innerShadow (juce::Graphics& g, const juce::Path& shape, juce::Colour colour, float radius, Point offset)
{
    const auto bounds = shape.getBounds().expanded (radius * 3.0f + 4.0f).getSmallestIntegerContainer();
    auto layer =
        drawLayer (bounds.getWidth(), bounds.getHeight(),
                   [&] (juce::Graphics& lg)
                   {
                       juce::Path outside;
                       // Reaches well past the layer, so that moving it by the offset does not
                       // pull its outer edge into view and leave a bare strip there.
                       outside.addRectangle (bounds.toFloat().expanded (radius * 4.0f));
                       outside.addPath (shape);
                       // Even-odd filling turns the shape into a hole whichever way its outline
                       // runs.
                       outside.setUsingNonZeroWinding (false);
                       lg.setColour (juce::Colours::black);
                       lg.fillPath (outside, juce::AffineTransform::translation (offset.x - (float) bounds.getX(),
                                                                                 offset.y - (float) bounds.getY()));
                   });
    blur (layer, std::max (1, (int) std::lround (radius / 1.7f)));
    // Restores the clip on return, so the caller's later drawing is not confined to the shape.
    juce::Graphics::ScopedSaveState save (g);
    g.reduceClipRegion (shape);
    g.setColour (colour);
    g.drawImageAt (layer, bounds.getX(), bounds.getY(), true);
}

void drawText (juce::Graphics& g, const juce::String& text, const juce::Font& font, Rect box,
               juce::Justification justification)
{
    juce::GlyphArrangement glyphs;
    // Laid out at the origin first; the measured bounds then give the shift for centred or
    // right-aligned text. Left-aligned text starts at the box edge without correction.
    glyphs.addLineOfText (font, text, 0.0f, 0.0f);
    const auto bounds = glyphs.getBoundingBox (0, -1, false);
    const float ascent = font.getAscent();
    float x = box.getX();
    if (justification.testFlags (juce::Justification::horizontallyCentred))
        x = box.getCentreX() - bounds.getWidth() * 0.5f - bounds.getX();
    else if (justification.testFlags (juce::Justification::right))
        x = box.getRight() - bounds.getRight();
    // Vertical placement by the cap height, so capitals sit where the box says.
    const float capHeight = ascent * 0.73f;
    // Top alignment is the default. With an ascent of 20 the capitals count as 14.6 high, so a box
    // centred at 120 puts the baseline at 127.3 and the capitals between 112.7 and 127.3.
    float baseline = box.getY() + capHeight;
    if (justification.testFlags (juce::Justification::verticallyCentred))
        baseline = box.getCentreY() + capHeight * 0.5f;
    else if (justification.testFlags (juce::Justification::bottom))
        baseline = box.getBottom();
    juce::Path path;
    glyphs.createPath (path);
    g.fillPath (path, juce::AffineTransform::translation (x, baseline));
}

void drawScrew (juce::Graphics& g, Point centre, float radius, float slotAngle)
{
    juce::Path well;
    // A quarter of the radius wider than the head all round, which leaves a dark ring visible once
    // the head is painted.
    well.addEllipse (Rect (radius * 2.5f, radius * 2.5f).withCentre (centre));
    g.setColour (rgb (0x000000, 0.28f));
    g.fillPath (well);
    innerShadow (g, well, rgb (0x000000, 0.55f), radius * 0.4f, {0.6f, 1.0f});

    juce::Path head;
    head.addEllipse (Rect (radius * 2.0f, radius * 2.0f).withCentre (centre));
    dropShadow (g, head, rgb (0x000000, 0.5f), radius * 0.35f, {0.6f, 1.2f});
    juce::ColourGradient metal (rgb (0xe6e0cf), centre.translated (-radius * 0.6f, -radius * 0.7f), rgb (0x55503f),
                                centre.translated (radius * 0.8f, radius * 0.9f), false);
    metal.addColour (0.45, rgb (0xa29b86));
    g.setGradientFill (metal);
    g.fillPath (head);
    g.setColour (rgb (0x2a2618, 0.8f));
    g.strokePath (head, juce::PathStrokeType (0.8f));

    // The slot angle is in radians, with 0 lying horizontal. Half the length plus the round cap
    // comes to 0.94 of the radius, so the slot ends inside the head.
    const Point along (std::cos (slotAngle) * radius * 0.78f, std::sin (slotAngle) * radius * 0.78f);
    juce::Path slot;
    slot.startNewSubPath (centre - along);
    slot.lineTo (centre + along);
    g.setColour (rgb (0x1b180f, 0.9f));
    g.strokePath (slot,
                  juce::PathStrokeType (radius * 0.32f, juce::PathStrokeType::curved, juce::PathStrokeType::rounded));
    // The shift is fixed in the picture and does not turn with the slot, so the light seems to
    // come from above on every screw.
    g.setColour (rgb (0xfff6dc, 0.35f));
    g.strokePath (slot, juce::PathStrokeType (radius * 0.12f),
                  juce::AffineTransform::translation (0.3f, radius * 0.18f));
}

void drawRaisedPlate (juce::Graphics& g, Rect area, float corner, juce::Colour top, juce::Colour bottom)
{
    juce::Path plate;
    plate.addRoundedRectangle (area, corner);
    dropShadow (g, plate, rgb (0x000000, 0.5f), 5.0f, {0.0f, 3.0f});
    dropShadow (g, plate, rgb (0x2a1d00, 0.35f), 1.5f, {0.0f, 1.0f});
    g.setGradientFill (juce::ColourGradient (top, area.getTopLeft(), bottom, area.getBottomLeft(), false));
    g.fillPath (plate);
    // A pale inner shadow acts as light here: moved down by 1.4, it shows mainly along the top
    // edge.
    innerShadow (g, plate, rgb (0xfff3c8, 0.16f), 1.2f, {0.0f, 1.4f});
    g.setColour (rgb (0x07080a, 0.95f));
    g.strokePath (plate, juce::PathStrokeType (1.4f));
}

void drawRecess (juce::Graphics& g, Rect area, float corner, juce::Colour top, juce::Colour bottom)
{
    juce::Path bevel;
    // The corner grows by the same 2 as the sides, so the rim left around the well stays evenly
    // wide at the corners.
    bevel.addRoundedRectangle (area.expanded (2.0f), corner + 2.0f);
    g.setGradientFill (juce::ColourGradient (rgb (0x4a3508, 0.55f), area.getTopLeft(), rgb (0xfbe9a6, 0.7f),
                                             area.getBottomLeft(), false));
    g.fillPath (bevel);

    juce::Path well;
    well.addRoundedRectangle (area, corner);
    g.setGradientFill (juce::ColourGradient (top, area.getTopLeft(), bottom, area.getBottomLeft(), false));
    g.fillPath (well);
    innerShadow (g, well, rgb (0x000000, 0.85f), 5.0f, {0.0f, 3.0f});
}
} // namespace artgen
