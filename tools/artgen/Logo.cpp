/*
 * Builds the mark as a single path in a design space 462 wide and 376 high, then fits it into the
 * caller's area with one transform and one fill. The image renderer calls the same routine with an
 * area of exactly that size, so there the transform changes nothing.
 */
#include "Artwork.h"
#include "Paint.h"

namespace artgen
{
// The maker's mark: a rounded hexagon holding a "T" whose stem is a sound wave, over the name in capitals.
void drawMakerLogo (juce::Graphics& g, const Fonts& fonts, juce::Rectangle<float> area, juce::Colour ink)
{
    // The smaller ratio keeps the mark whole and in proportion: an area of 924 by 376 gives scale
    // 1 and leaves 231 free on either side.
    const float scale = std::min (area.getWidth() / 462.0f, area.getHeight() / 376.0f);
    const auto t = juce::AffineTransform::scale (scale).translated (area.getCentreX() - 231.0f * scale,
                                                                    area.getCentreY() - 188.0f * scale);

    juce::Path hexagon;
    for (int i = 0; i < 6; ++i)
    {
        // The first corner is the top one, at (231, 10), which leaves 10 units above it for half
        // of the 20 unit stroke.
        const float a = juce::MathConstants<float>::pi / 3.0f * (float) i;
        const Point p (231.0f + std::sin (a) * 118.0f, 128.0f - std::cos (a) * 118.0f);
        if (i == 0)
            hexagon.startNewSubPath (p);
        else
            hexagon.lineTo (p);
    }
    hexagon.closeSubPath();
    hexagon = hexagon.createPathWithRoundedCorners (22.0f);

    juce::Path mark;
    juce::PathStrokeType (20.0f, juce::PathStrokeType::curved, juce::PathStrokeType::rounded)
        .createStrokedPath (mark, hexagon);

    juce::Path bar;
    bar.addRoundedRectangle (Rect (163.0f, 72.0f, 136.0f, 24.0f), 6.0f);
    mark.addPath (bar);

    juce::Path wave;
    // The round cap here reaches up into the bar, whose lower edge is also at 96, so stem and bar
    // join without a gap.
    wave.startNewSubPath (231.0f, 96.0f);
    wave.cubicTo (231.0f, 118.0f, 205.0f, 124.0f, 205.0f, 146.0f);
    wave.cubicTo (205.0f, 168.0f, 257.0f, 166.0f, 257.0f, 188.0f);
    wave.cubicTo (257.0f, 204.0f, 231.0f, 206.0f, 231.0f, 214.0f);
    juce::Path waveStroke;
    juce::PathStrokeType (22.0f, juce::PathStrokeType::curved, juce::PathStrokeType::rounded)
        .createStrokedPath (waveStroke, wave);
    mark.addPath (waveStroke);

    juce::GlyphArrangement word;
    word.addLineOfText (makeFont (fonts.black, 78.0f, 0.16f), "TOLVANE", 0.0f, 0.0f);
    juce::Path name;
    word.createPath (name);
    const auto nameBounds = name.getBounds();
    // Placed by the measured bounds of the outline, because its width depends on the font.
    mark.addPath (
        name, juce::AffineTransform::translation (231.0f - nameBounds.getCentreX(), 356.0f - nameBounds.getBottom()));

    g.setColour (ink);
    g.fillPath (mark, t);
}

juce::Image renderLogo (const Fonts& fonts)
{
    return drawLayer (462, 376,
                      [&] (juce::Graphics& g) {
                          drawMakerLogo (g, fonts, {0.0f, 0.0f, 462.0f, 376.0f}, rgb (0x1d190c));
                      });
}
} // namespace artgen
