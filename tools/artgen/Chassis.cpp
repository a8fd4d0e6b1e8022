/*
 * Builds the still picture of the instrument's front panel as one square bitmap, painted from the
 * bottom up. renderChassis drives it: paintMetal first sets every pixel directly, then the draw
 * functions put fittings on top through one shared Graphics, taking most positions from
 * PanelLayout. Legends go through a separate transparent layer so that they can be worn before
 * they are laid over the metal. The order is part of the result, since each step covers the
 * earlier ones. After the knob caps, clean metal is copied to where a page patch picks it up, and
 * only then is the printing under the patches added.
 */
#include "Artwork.h"
#include "Paint.h"
#include "PanelLayout.h"
#include "Random.h"

#include <cmath>

namespace artgen
{
namespace
{
namespace lay = layout;

// Serves as both width and height, so the loops, the edge distances and the layers below rely on a
// square panel.
constexpr int size = lay::panelSize;
const juce::Colour ink = rgb (0x1d190c);
const juce::Colour plateText = rgb (0x8f896f);
const juce::Colour goldText = rgb (0xd9b24f);

// Needed for literals with bytes above 127, such as the middle dot in the legends; the plain
// juce::String constructor expects ASCII.
juce::String utf8 (const char* text) { return juce::String::fromUTF8 (text); }

// Does not clamp t: a value outside 0 to 1 runs past a or b, which mix would then cast to a byte.
float lerp (float a, float b, float t) { return a + (b - a) * t; }

// Expects two opaque colours, since the result gets alpha 255 whatever the inputs carry. The casts
// drop the fraction, so a channel can land one step lower than rounding would give.
juce::PixelARGB mix (juce::PixelARGB a, juce::PixelARGB b, float t)
{
    return juce::PixelARGB (255, (uint8_t) lerp (a.getRed(), b.getRed(), t),
                            (uint8_t) lerp (a.getGreen(), b.getGreen(), t),
                            (uint8_t) lerp (a.getBlue(), b.getBlue(), t));
}

// Yellow paint over metal: light from the upper left, a slow mottle, orange-peel grain, sparse specks, and
// edges where the paint has worn through to the darker primer and the metal.
void paintMetal (juce::Image& panel)
{
    // Write-only access fits because the loops set each pixel without reading it. They must go on
    // covering the whole image, which renderChassis creates without clearing.
    juce::Image::BitmapData data (panel, juce::Image::BitmapData::writeOnly);
    const float n = (float) size;
    for (int y = 0; y < size; ++y)
    {
        for (int x = 0; x < size; ++x)
        {
            // The broad light works in u and v, fractions of the panel, and would scale with it.
            // The noise and the worn edge work in pixels, so their grain keeps its size if the
            // panel changes.
            const float u = (float) x / n, v = (float) y / n;
            const float fx = (float) x, fy = (float) y;

            // A slope that darkens downwards and, more weakly, to the right, plus a soft highlight
            // centred at u 0.22, v 0.08. The top left corner gets about 1.06 and the bottom right
            // about 0.84.
            const float light = 1.02f - 0.13f * v - 0.05f * u +
                                0.07f * std::exp (-((u - 0.22f) * (u - 0.22f) + (v - 0.08f) * (v - 0.08f)) / 0.09f);
            // Distance from the centre is 0.5 at the middle of a side and about 0.707 in a corner.
            // Darkening starts at 0.45, so the sides lose a little and the corners come close to
            // the full 16 %.
            const float corner = std::hypot (u - 0.5f, v - 0.5f);
            const float vignette = 1.0f - 0.16f * smoothstep (0.45f, 0.74f, corner);
            // Dividing by 190 stretches the noise into broad clouds, while 2.6 below gives grain a
            // few pixels wide. Taking off 0.5 lets both lighten as well as darken, so they hardly
            // shift the overall brightness.
            const float mottle = fbm (fx / 190.0f, fy / 190.0f, 4, 11u) - 0.5f;
            const float peel = fbm (fx / 2.6f, fy / 2.6f, 2, 23u) - 0.5f;
            const float speck = lattice (x, y, 31u);

            // The base colour slides from a light yellow at the top to a deeper one at the bottom.
            // The weights 0.85 and 0.15 add up to 1, so the blend stays between the two ends.
            float r = lerp (228.0f, 199.0f, v * 0.85f + u * 0.15f);
            float gr = lerp (185.0f, 146.0f, v * 0.85f + u * 0.15f);
            float b = lerp (74.0f, 34.0f, v * 0.85f + u * 0.15f);
            // One brightness factor gathers light, vignette, noise and specks. The primer and
            // metal below are scaled by it too, so worn spots keep the shading of the paint around
            // them.
            float k = light * vignette * (1.0f + 0.075f * mottle + 0.045f * peel);
            if (speck > 0.992f)
                k *= 0.86f;
            else if (speck < 0.004f)
                k *= 1.07f;

            // The clamp matters near the highlight: with k at 1.15, red 228 becomes 262, and
            // casting a float beyond 255 to uint8_t is undefined.
            auto paint = juce::PixelARGB (255, (uint8_t) juce::jlimit (0.0f, 255.0f, r * k),
                                          (uint8_t) juce::jlimit (0.0f, 255.0f, gr * k),
                                          (uint8_t) juce::jlimit (0.0f, 255.0f, b * k));

            // Pixels to the nearest side of the panel, 0 on the outermost row or column.
            const float edge = (float) std::min (std::min (x, y), std::min (size - 1 - x, size - 1 - y));
            const float rough = fbm (fx / 9.0f, fy / 9.0f, 3, 41u);
            // Depth of the wear, drifting between 3 and 14 pixels along the border because its
            // noise is stretched over 60 pixels. Without that drift the worn rim would be an even
            // frame.
            const float reach = 3.0f + 11.0f * smoothstep (0.35f, 0.8f, fbm (fx / 60.0f, fy / 60.0f, 2, 43u));
            // With reach 10 and rough 0.5, the paint is fully gone up to 3 pixels from the edge
            // and untouched from 6.5 pixels on. The finer noise in rough moves that line back and
            // forth, which makes it ragged.
            const float worn = smoothstep (0.35f, 0.7f, (1.0f - edge / reach) + (rough - 0.5f) * 0.9f);
            if (worn > 0.0f)
            {
                // Half the reach and a higher threshold keep bare metal to the outermost rim,
                // inside the primer band. With reach 10 and rough 0.5 it is full at edge 0,
                // partial at edge 1 and gone at edge 2.
                const float bare = smoothstep (0.6f, 0.95f, (1.0f - edge / (reach * 0.5f)) + (rough - 0.5f));
                const auto primer = juce::PixelARGB (255, (uint8_t) (150 * k), (uint8_t) (116 * k), (uint8_t) (52 * k));
                const auto metal = juce::PixelARGB (255, (uint8_t) (176 * k), (uint8_t) (163 * k), (uint8_t) (132 * k));
                // Metal is blended into the primer first and that result over the paint, so the
                // layers show in the order paint, primer, metal towards the edge.
                paint = mix (paint, mix (primer, metal, bare), worn);
            }
            data.setPixelColour (x, y, juce::Colour (paint));
        }
    }
}

// Paints the finished panel at `from` over `to`, fading out at the edges, so that a patch of the page that
// shows `to` in place of `from` continues the panel around it.
void copyPaint (juce::Image& panel, Rect from, Rect to, float feather)
{
    // The clipped image shares its pixels with the panel, so a real copy is taken before anything
    // is written; otherwise overlapping areas would read pixels already changed. Both areas must
    // lie inside the panel, and the rounded source must be at least as large as the rounded
    // target, because the loops index it by the target's size.
    const auto source = panel.getClippedImage (from.toNearestInt()).createCopy();
    juce::Image::BitmapData data (panel, juce::Image::BitmapData::readWrite);
    const juce::Image::BitmapData src (source, juce::Image::BitmapData::readOnly);
    const auto target = to.toNearestInt();
    for (int y = 0; y < target.getHeight(); ++y)
        for (int x = 0; x < target.getWidth(); ++x)
        {
            const float edge =
                (float) std::min (std::min (x, y), std::min (target.getWidth() - 1 - x, target.getHeight() - 1 - y));
            // The half pixel measures from pixel centres. With a feather of 6, the outermost ring
            // takes only about 2 % of the source, and from the seventh ring inwards the copy is
            // exact. renderChassis grows its area by the same 6, so the fade stays outside the
            // patch itself.
            const float t = smoothstep (0.0f, feather, edge + 0.5f);
            const auto a = data.getPixelColour (target.getX() + x, target.getY() + y);
            data.setPixelColour (target.getX() + x, target.getY() + y,
                                 a.interpolatedWith (src.getPixelColour (x, y), t));
        }
}

// An engraved seam across the panel: a dark cut with a lit lower lip.
void drawSeam (juce::Graphics& g, float y)
{
    // The three strips sit next to each other around y: a faint shade from y - 3, the cut from y -
    // 1 and the lit line from y + 1, ending at y + 2. None overlaps another, so the translucent
    // colours do not add up.
    g.setColour (rgb (0x3b2a05, 0.55f));
    g.fillRect (Rect (0.0f, y - 1.0f, (float) size, 2.0f));
    g.setColour (rgb (0xfff0b0, 0.5f));
    g.fillRect (Rect (0.0f, y + 1.0f, (float) size, 1.0f));
    g.setColour (rgb (0x3b2a05, 0.15f));
    g.fillRect (Rect (0.0f, y - 3.0f, (float) size, 2.0f));
}

void drawDarkText (juce::Graphics& g, const juce::String& text, const juce::Font& font, Rect box, juce::Justification j,
                   juce::Colour colour)
{
    // drawText takes no colour, so it is set on the context here and stays set for whatever the
    // caller draws next.
    g.setColour (colour);
    drawText (g, text, font, box, j);
}

void drawHeader (juce::Graphics& g, const Fonts& fonts)
{
    // MIDI plate (the page draws its own over it) and the resting stop plate, which shows while stop is disabled.
    drawRecess (g, lay::midiDrop, 6.0f, rgb (0x16170f), rgb (0x080a06));
    drawDarkText (g, "DRAG MIDI TO DAW", makeFont (fonts.extraBold, 16.0f, 0.02f), lay::midiDrop,
                  juce::Justification::centred, rgb (0x6e5e30));
    drawRaisedPlate (g, lay::stop, 7.0f, rgb (0x2e2d28), rgb (0x131311));
    {
        const auto box = lay::stop;
        const auto font = makeFont (fonts.extraBold, 16.0f, 0.06f);
        // The square and the word are centred as one group: 11 for the square, 5 of gap, then the
        // measured text. With a text width of 44 the group is 60 wide and starts 30 left of the
        // centre. The text box gets 4 extra so that the word need not fit to the last fraction.
        const float textWidth = juce::GlyphArrangement::getStringWidth (font, "STOP");
        const float left = box.getCentreX() - (textWidth + 16.0f) * 0.5f;
        g.setColour (rgb (0x6f6140));
        g.fillRoundedRectangle (Rect (left, box.getCentreY() - 5.5f, 11.0f, 11.0f), 1.5f);
        drawDarkText (g, "STOP", font, Rect (left + 16.0f, box.getY(), textWidth + 4.0f, box.getHeight()),
                      juce::Justification::centredLeft, rgb (0x6f6140));
    }
}

void drawGenerateButton (juce::Graphics& g)
{
    // Three circles of 137, 121 and 114 across share this centre. Each covers the middle of the
    // one before, which leaves a bezel 8 wide and a dark gap of 3.5 around the dome.
    const auto centre = lay::generate.getCentre();
    const float outer = 68.5f;
    juce::Path bezel;
    bezel.addEllipse (Rect (outer * 2.0f, outer * 2.0f).withCentre (centre));
    dropShadow (g, bezel, rgb (0x000000, 0.55f), 7.0f, {0.0f, 4.0f});
    juce::ColourGradient ring (rgb (0x3a3a34), centre.translated (-40.0f, -50.0f), rgb (0x070806),
                               centre.translated (40.0f, 60.0f), false);
    g.setGradientFill (ring);
    g.fillPath (bezel);
    g.setColour (rgb (0xfff2c0, 0.22f));
    g.strokePath (bezel, juce::PathStrokeType (1.2f), juce::AffineTransform::translation (0.0f, 0.8f));

    juce::Path seat;
    seat.addEllipse (Rect (121.0f, 121.0f).withCentre (centre));
    g.setColour (rgb (0x020201));
    g.fillPath (seat);

    juce::Path dome;
    dome.addEllipse (Rect (114.0f, 114.0f).withCentre (centre));
    // A radial gradient: the first point is the lit spot, up and left of the centre, and the
    // distance to the second, about 98, is the radius. The farthest point of the dome is about 95
    // from the lit spot, so the darkest tone is nearly reached at its lower right.
    juce::ColourGradient face (rgb (0xfff2a0), centre.translated (-24.0f, -30.0f), rgb (0xa86f04),
                               centre.translated (30.0f, 52.0f), true);
    face.addColour (0.35, rgb (0xf6cb3a));
    face.addColour (0.75, rgb (0xd89a14));
    g.setGradientFill (face);
    g.fillPath (dome);
    innerShadow (g, dome, rgb (0x4a2c00, 0.6f), 6.0f, {0.0f, -3.0f});

    // The printed face.
    const auto faceInk = rgb (0x1a1406);
    g.setColour (faceInk);
    g.fillEllipse (Rect (10.0f, 17.0f).withCentre (centre.translated (-17.0f, -13.0f)));
    g.fillEllipse (Rect (10.0f, 17.0f).withCentre (centre.translated (17.0f, -13.0f)));
    juce::Path smile;
    // JUCE measures arc angles clockwise from the top, so 118 to 242 degrees is centred on 180,
    // the bottom, and the curve turns up at both ends.
    smile.addCentredArc (centre.x, centre.y + 2.0f, 32.0f, 28.0f, 0.0f, juce::degreesToRadians (118.0f),
                         juce::degreesToRadians (242.0f), true);
    g.strokePath (smile, juce::PathStrokeType (6.5f, juce::PathStrokeType::curved, juce::PathStrokeType::rounded));

    // Gloss of the dome.
    auto gloss = drawLayer (size, size,
                            [&] (juce::Graphics& lg)
                            {
                                lg.setColour (juce::Colours::white.withAlpha (0.55f));
                                lg.fillEllipse (Rect (64.0f, 34.0f).withCentre (centre.translated (-14.0f, -34.0f)));
                            });
    blur (gloss, 5);
    {
        // The clip cuts off any blurred light that spills past the dome. It has to be undone
        // afterwards, since the caller goes on drawing with the same g and would otherwise be
        // confined to the dome.
        juce::Graphics::ScopedSaveState save (g);
        g.reduceClipRegion (dome);
        g.drawImageAt (gloss, 0, 0);
    }
}

void drawRackHead (juce::Graphics& g, const Fonts& fonts)
{
    drawRecess (g, lay::presetBrowser, 9.0f, rgb (0x1a1b15), rgb (0x0b0c09));
    for (auto area : {lay::presetPrevious, lay::presetNext, lay::shuffle})
        drawRaisedPlate (g, area, 5.0f, rgb (0x383a33), rgb (0x151612));
    // These two characters serve as arrows. Only their text boxes are shifted, by 3 upwards and
    // for the right one also 1 to the right; the plates keep their layout positions.
    const auto glyphs = makeFont (fonts.bold, 34.0f);
    drawDarkText (g, juce::String::fromUTF8 ("\xe2\x80\xb9"), glyphs, lay::presetPrevious.translated (0.0f, -3.0f),
                  juce::Justification::centred, goldText);
    drawDarkText (g, juce::String::fromUTF8 ("\xe2\x80\xba"), glyphs, lay::presetNext.translated (1.0f, -3.0f),
                  juce::Justification::centred, goldText);
    drawDarkText (g, "SHUFFLE", makeFont (fonts.extraBold, 14.0f, 0.1f), lay::shuffle, juce::Justification::centred,
                  goldText);

    juce::Path window;
    window.addRoundedRectangle (lay::presetDisplay, 4.0f);
    // The radius runs from the centre to a corner, so the darkest colour is reached only in the
    // corners and the middle keeps a faint glow.
    g.setGradientFill (juce::ColourGradient (rgb (0x1d1a0b), lay::presetDisplay.getCentre(), rgb (0x080907),
                                             lay::presetDisplay.getTopLeft(), true));
    g.fillPath (window);
    g.setColour (rgb (0x51452b));
    g.strokePath (window, juce::PathStrokeType (1.0f));

    // Both areas stay blank here; their captions stand above them and belong to the worn layer of
    // printLegends.
    drawRaisedPlate (g, lay::patternStyle, 7.0f, rgb (0x2c2e29), rgb (0x11130f));
    drawRecess (g, lay::octave, 10.0f, rgb (0x12130f), rgb (0x0b0c09));
}

void drawSampleBank (juce::Graphics& g, const Fonts& fonts)
{
    drawRecess (g, lay::sampleBank.expanded (8.0f, 8.0f), 9.0f, rgb (0x17180f), rgb (0x0b0c08));
    // The gaps number one fewer than the plates, so the last plate ends exactly at the bank's
    // right side. For example, 5 plates in a width of 100 with gaps of 4 get (100 - 16) / 5 = 16.8
    // each. The count must not be zero.
    const float width = (lay::sampleBank.getWidth() - lay::sampleGap * (lay::sampleCount - 1)) / lay::sampleCount;
    for (int i = 0; i < lay::sampleCount; ++i)
    {
        const Rect area (lay::sampleBank.getX() + (float) i * (width + lay::sampleGap), lay::sampleBank.getY(), width,
                         lay::sampleBank.getHeight());
        drawRaisedPlate (g, area, 5.0f, rgb (0x373833), rgb (0x141613));
        drawDarkText (g, juce::String (i + 1), makeFont (fonts.extraBold, 14.0f), area, juce::Justification::centred,
                      plateText.withAlpha (0.8f));
    }
}

// Rings, ticks and the well around each knob; the cap itself is drawn last.
void drawKnobSurround (juce::Graphics& g, const Fonts& fonts, const lay::Knob& knob)
{
    const auto c = knob.centre();
    // 41 ticks span 270 degrees, 6.75 degrees apart, and every fourth is a major one, which gives
    // 11. Tick 0 is at the lower left, tick 20 at the top and tick 40 at the lower right.
    for (int i = 0; i <= 40; ++i)
    {
        const bool major = i % 4 == 0;
        const float a = juce::degreesToRadians (-135.0f + 270.0f * (float) i / 40.0f);
        // Both kinds start outside the well, whose radius is 38.5 in drawKnobWell. Enlarging the
        // well past 42 would put it under the ticks.
        const float r0 = major ? 42.0f : 43.0f, r1 = major ? 49.0f : 46.5f;
        juce::Path tick;
        // Sine for x and minus cosine for y make the angle run clockwise from the top, because y
        // grows downwards.
        tick.startNewSubPath (c.x + std::sin (a) * r0, c.y - std::cos (a) * r0);
        tick.lineTo (c.x + std::sin (a) * r1, c.y - std::cos (a) * r1);
        g.setColour (ink.withAlpha (major ? 0.92f : 0.7f));
        g.strokePath (tick, juce::PathStrokeType (major ? 2.2f : 1.1f, juce::PathStrokeType::curved,
                                                  juce::PathStrokeType::rounded));
    }
    // The two boxes mirror each other from 32 to 62 beside the centre. They start 39 below it,
    // just under the ends of the scale, which reach about 35 down.
    const auto legend = makeFont (fonts.bold, 10.0f, 0.02f);
    drawDarkText (g, knob.lowLegend, legend, Rect (c.x - 62.0f, c.y + 39.0f, 30.0f, 10.0f),
                  juce::Justification::centred, ink);
    drawDarkText (g, knob.highLegend, legend, Rect (c.x + 32.0f, c.y + 39.0f, 30.0f, 10.0f),
                  juce::Justification::centred, ink);

    // Placed from the knob's own kx and ky instead of its centre. The width of 124 equals the span
    // of the two legends, 62 to each side.
    drawDarkText (g, juce::String (knob.caption).toUpperCase(), makeFont (fonts.extraBold, 14.0f, 0.1f),
                  Rect (knob.kx, knob.ky + 6.0f, 124.0f, 14.0f), juce::Justification::centredTop, ink);
}

// The well each knob sits in (a round dark ring with its cast shadow, outside the cap's circle) and the
// slot of its readout.
void drawKnobWell (juce::Graphics& g, const lay::Knob& knob)
{
    const auto c = knob.centre();
    juce::Path well;
    well.addEllipse (Rect (77.0f, 77.0f).withCentre (c));
    dropShadow (g, well, rgb (0x000000, 0.4f), 4.0f, {1.5f, 3.5f});
    // The gradient's radius of 38.5 is half the well's width, so the lighter brown arrives exactly
    // at the rim. Changing one size means changing the other.
    g.setGradientFill (juce::ColourGradient (rgb (0x0b0b08), c, rgb (0x2a2312), c.translated (38.5f, 0.0f), true));
    g.fillPath (well);

    drawRecess (g, knob.readout(), 3.0f, rgb (0x0f110d), rgb (0x0a0b09));
}

void drawScreenBezel (juce::Graphics& g)
{
    const auto c = lay::screen.getCentre();
    juce::Path outer;
    outer.addEllipse (Rect (332.0f, 332.0f).withCentre (c));
    dropShadow (g, outer, rgb (0x000000, 0.55f), 9.0f, {0.0f, 6.0f});
    // Light falls from the upper left here, whereas the lip below runs from dark at the top to
    // light at the bottom. That reversal makes the inner ring look sunken instead of raised.
    juce::ColourGradient metal (rgb (0x4a4b44), c.translated (-120.0f, -140.0f), rgb (0x0d0e0b),
                                c.translated (120.0f, 150.0f), false);
    metal.addColour (0.5, rgb (0x24251f));
    g.setGradientFill (metal);
    g.fillPath (outer);
    g.setColour (rgb (0xfff2c0, 0.3f));
    g.strokePath (outer, juce::PathStrokeType (1.2f));

    juce::Path lip;
    lip.addEllipse (Rect (300.0f, 300.0f).withCentre (c));
    g.setGradientFill (juce::ColourGradient (rgb (0x050504), c.translated (0.0f, -150.0f), rgb (0x5b5a50),
                                             c.translated (0.0f, 150.0f), false));
    g.fillPath (lip);

    juce::Path glass;
    glass.addEllipse (lay::screen);
    g.setColour (rgb (0x060705));
    g.fillPath (glass);

    for (int i = 0; i < 4; ++i)
    {
        // The screws stand on the diagonals at 45, 135, 225 and 315 degrees. A distance of 158 is
        // midway between the lip's radius of 150 and the bezel's 166.
        const float a = juce::MathConstants<float>::pi * (0.25f + 0.5f * (float) i);
        drawScrew (g, c.translated (std::cos (a) * 158.0f, std::sin (a) * 158.0f), 5.0f, a + 0.6f);
    }
}

void drawSectionLabel (juce::Graphics& g, const Fonts& fonts, const juce::String& text, float centreX, float y,
                       float halfWidth)
{
    const auto font = makeFont (fonts.black, 13.0f, 0.3f);
    // The measured width decides where the rules stop. For a centre of 247.5, a half width of 170
    // and a text 80 wide, the left rule runs from 77.5 to 195.5, leaving 12 before the letters. A
    // text wider than twice the half width less 24 would leave the rules no length.
    const float w = juce::GlyphArrangement::getStringWidth (font, text);
    drawDarkText (g, text, font, Rect (centreX - w * 0.5f - 2.0f, y, w + 4.0f, 13.0f), juce::Justification::centredTop,
                  ink);
    g.setColour (ink.withAlpha (0.85f));
    g.fillRect (Rect (centreX - halfWidth, y + 5.5f, halfWidth - w * 0.5f - 12.0f, 2.0f));
    g.fillRect (Rect (centreX + w * 0.5f + 12.0f, y + 5.5f, halfWidth - w * 0.5f - 12.0f, 2.0f));
    // Short strokes down from the outer ends turn the two rules into a bracket over the section.
    g.fillRect (Rect (centreX - halfWidth, y + 5.5f, 2.0f, 10.0f));
    g.fillRect (Rect (centreX + halfWidth - 2.0f, y + 5.5f, 2.0f, 10.0f));
}

void drawEffects (juce::Graphics& g, const Fonts& fonts)
{
    for (auto area : {lay::distortion, lay::delay, lay::reverb})
    {
        drawRaisedPlate (g, area, 6.0f, rgb (0x30332e), rgb (0x10120f));
        g.setColour (rgb (0x0a0b08));
        // The smaller circle leaves a dark ring 1.5 wide around the lamp. Its place is measured
        // from the plate's top left corner, so it moves with the layout.
        g.fillEllipse (Rect (12.0f, 12.0f).withCentre (area.getTopLeft().translated (22.5f, 25.5f)));
        g.setColour (rgb (0x3b351f));
        g.fillEllipse (Rect (9.0f, 9.0f).withCentre (area.getTopLeft().translated (22.5f, 25.5f)));
    }
    // Trimming 12 from the left moves the centre of each word 6 to the right, away from the lamp.
    const auto font = makeFont (fonts.extraBold, 17.0f, 0.04f);
    drawDarkText (g, "Distortion", font, lay::distortion.withTrimmedLeft (12.0f), juce::Justification::centred,
                  plateText);
    drawDarkText (g, "Delay", font, lay::delay.withTrimmedLeft (12.0f), juce::Justification::centred, plateText);
    drawDarkText (g, "Reverb", font, lay::reverb.withTrimmedLeft (12.0f), juce::Justification::centred, plateText);

    // A perforated grille fills the rest of the row.
    const Rect grille (716.0f, 846.0f, 514.0f, 68.0f);
    drawRecess (g, grille, 8.0f, rgb (0x1b1a12), rgb (0x0e0e0a));
    for (int row = 0; row < 5; ++row)
    {
        for (int col = 0; col < 42; ++col)
        {
            // Odd rows shift by half the pitch of 12, which staggers the holes.
            const float x = grille.getX() + 13.0f + (float) col * 12.0f + (row % 2 == 1 ? 6.0f : 0.0f);
            const float y = grille.getY() + 10.0f + (float) row * 12.0f;
            // Keeps hole centres at least 10 from the right side, at 1220 or less. In the last
            // column they would be at 1221 or, in odd rows, 1227, so it is dropped in every row
            // and 41 holes remain.
            if (x > grille.getRight() - 10.0f)
                continue;
            g.setColour (rgb (0x000000));
            g.fillEllipse (Rect (6.0f, 6.0f).withCentre ({x, y}));
            g.setColour (rgb (0x6e6650, 0.45f));
            g.drawEllipse (Rect (6.6f, 6.6f).withCentre ({x + 0.2f, y + 0.5f}), 0.6f);
        }
    }
}

void drawPatternSection (juce::Graphics& g, const Fonts& fonts)
{
    drawRecess (g, lay::patternGrid, 8.0f, rgb (0x161710), rgb (0x0a0b08));
    const Rect inner = lay::patternGrid.reduced (13.5f);
    // Sixteen columns have 15 gaps and two rows have one, all 6 wide. Step 17 lands in column 1 of
    // row 1, counting from 0, because the index is split by remainder and division by 16.
    const float w = (inner.getWidth() - 15.0f * 6.0f) / 16.0f, h = (inner.getHeight() - 6.0f) / 2.0f;
    for (int i = 0; i < 32; ++i)
    {
        const Rect step (inner.getX() + (float) (i % 16) * (w + 6.0f), inner.getY() + (float) (i / 16) * (h + 6.0f), w,
                         h);
        // Bare plates: the page's steps carry the numbers, lamps and keys, and a dimmed step must not show
        // a second set through it.
        drawRaisedPlate (g, step, 4.0f, rgb (0x20221e), rgb (0x181a16));
    }

    // The piano toggle's plate with its printed legend.
    drawRaisedPlate (g, lay::togglePiano, 7.0f, rgb (0x34332c), rgb (0x141510));
    drawDarkText (g, "SHOW PIANO", makeFont (fonts.extraBold, 16.0f, 0.06f), lay::togglePiano,
                  juce::Justification::centred, rgb (0xe3bb56));
}

// What the two patches of the page hide: a button the page does not have and the status line it writes live.
// Painted last, after their clean surroundings have been copied to where the patches take their metal from.
void drawPatchedPrinting (juce::Graphics& g, const Fonts& fonts)
{
    // Kept inside the patch's opaque middle, shadow and all, so that nothing of it shows through the faded rim.
    const Rect hidden (1064.0f, 1113.0f, 160.0f, 31.0f);
    drawRaisedPlate (g, hidden, 6.0f, rgb (0x30332e), rgb (0x10120f));
    juce::Path play;
    // The triangle points right, from 54 to 64 inside the plate, and the word starts at 71. These
    // offsets follow the plate, but the plate's own position is fixed and has to move by hand if
    // the cover patch does.
    play.addTriangle (hidden.getX() + 54.0f, hidden.getCentreY() - 6.0f, hidden.getX() + 54.0f,
                      hidden.getCentreY() + 6.0f, hidden.getX() + 64.0f, hidden.getCentreY());
    g.setColour (plateText);
    g.fillPath (play);
    drawDarkText (g, "PLAY", makeFont (fonts.extraBold, 14.0f, 0.08f), hidden.withTrimmedLeft (71.0f),
                  juce::Justification::centredLeft, plateText);

    const auto font = makeFont (fonts.medium, 13.0f);
    drawDarkText (g, utf8 ("16 steps \xc2\xb7 Press the"), font, Rect (50.0f, 1098.0f, 177.0f, 10.0f),
                  juce::Justification::topLeft, ink);
    drawDarkText (g, "smiley to generate", font, Rect (50.0f, 1116.0f, 177.0f, 10.0f), juce::Justification::topLeft,
                  ink);
}

// All printing in one layer, so that it can wear off the paint together.
juce::Image printLegends (const Fonts& fonts)
{
    // The layer uses panel coordinates, so renderChassis can lay it on at 0, 0. Text on plates,
    // such as STOP or the sample numbers, is drawn straight onto the panel instead and does not
    // get these flecks.
    auto layer = drawLayer (
        size, size,
        [&] (juce::Graphics& g)
        {
            drawMakerLogo (g, fonts, lay::logo, ink);

            drawDarkText (g, "ZARNIX", makeFont (fonts.display, 96.0f, 0.05f), Rect (217.0f, 24.0f, 340.0f, 70.0f),
                          juce::Justification::topLeft, ink);
            drawDarkText (g, "ACID BASS SYNTHESIZER", makeFont (fonts.extraBold, 13.5f, 0.32f),
                          Rect (220.0f, 104.0f, 340.0f, 12.0f), juce::Justification::topLeft, ink);

            drawDarkText (g, "ZARNIX", makeFont (fonts.black, 22.0f, 0.14f), Rect (20.0f, 198.0f, 248.0f, 18.0f),
                          juce::Justification::topLeft, ink);
            drawDarkText (g, utf8 ("FILTER  \xc2\xb7  EFFECTS  \xc2\xb7  LIMITER"), makeFont (fonts.bold, 11.0f, 0.12f),
                          Rect (21.0f, 226.0f, 248.0f, 10.0f), juce::Justification::topLeft, ink);

            const auto caption = makeFont (fonts.extraBold, 12.0f, 0.16f);
            drawDarkText (g, "PATTERN STYLE", caption, Rect (837.0f, 188.0f, 240.0f, 12.0f),
                          juce::Justification::topLeft, ink);
            drawDarkText (g, "OCTAVE", caption, Rect (1093.0f, 184.0f, 160.0f, 12.0f), juce::Justification::topLeft,
                          ink);
            drawDarkText (g, "BUILT-IN ONE-SHOT BANK", caption, Rect (33.0f, 288.0f, 400.0f, 12.0f),
                          juce::Justification::topLeft, ink);

            // Both labels share one height and one half width, so their brackets line up across
            // the panel.
            drawSectionLabel (g, fonts, "FILTER", 247.5f, 398.0f, 170.0f);
            drawSectionLabel (g, fonts, "VOICE", 1023.5f, 398.0f, 170.0f);

            drawDarkText (g, "EFFECTS", makeFont (fonts.black, 19.0f, 0.14f), Rect (38.0f, 861.0f, 190.0f, 16.0f),
                          juce::Justification::topLeft, ink);
            drawDarkText (g, "Post-filter processing", makeFont (fonts.medium, 12.5f),
                          Rect (38.0f, 886.0f, 190.0f, 12.0f), juce::Justification::topLeft, ink);

            drawDarkText (g, "ACID PATTERN", makeFont (fonts.black, 15.0f, 0.1f), Rect (50.0f, 1068.0f, 190.0f, 12.0f),
                          juce::Justification::topLeft, ink);

            // The version is part of the literal, so it changes only when this text is edited.
            drawDarkText (g, utf8 ("TOLVANE  \xc2\xb7  ZARNIX MONOPHONIC BASS SYNTHESIZER  \xc2\xb7  1.0.2"),
                          makeFont (fonts.bold, 10.0f, 0.3f), Rect (239.0f, 1225.0f, 790.0f, 10.0f),
                          juce::Justification::centredTop, ink.withAlpha (0.8f));

            // The scales are printed here and not in drawKnobWell, so that ticks and captions wear
            // like the other ink.
            for (const auto& knob : lay::knobs)
                drawKnobSurround (g, fonts, knob);
        });

    // Printing wears off in fine flecks, more where hands go.
    juce::Image::BitmapData data (layer, juce::Image::BitmapData::readWrite);
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x)
        {
            // Only the peaks of a fine noise count: below 0.7 the ink is untouched, and from 0.86
            // on the fleck is complete.
            const float fleck = smoothstep (0.7f, 0.86f, fbm ((float) x / 2.2f, (float) y / 2.2f, 2, 77u));
            if (fleck > 0.0f)
            {
                // The cast needs a layer in ARGB format. These pixels are premultiplied, so
                // multiplyAlpha has to scale the colour channels along with alpha. A fleck of 0.5
                // leaves 80 % of the ink and a full one 60 %, so no letter gets a hole; clear
                // pixels stay clear.
                auto* p = reinterpret_cast<juce::PixelARGB*> (data.getPixelPointer (x, y));
                p->multiplyAlpha (1.0f - 0.4f * fleck);
            }
        }
    return layer;
}

// Scratches in pairs (a dark cut and its lit edge), chips down to the primer and dark smudges, kept off the
// knob caps so that a turned cap shows no seam.
void drawWear (juce::Graphics& g)
{
    // Restores the clip at the end. Without it the knob caps, which renderChassis draws later with
    // the same g, would be cut away by the exclusions below.
    juce::Graphics::ScopedSaveState save (g);
    for (const auto& knob : lay::knobs)
        g.excludeClipRegion (Rect (82.0f, 82.0f).withCentre (knob.centre()).getSmallestIntegerContainer());
    // The metal that the cover patch shows stays bare, or its scratches would show twice.
    g.excludeClipRegion (lay::coverPatch.translated (0.0f, lay::coverSourceOffset).getSmallestIntegerContainer());

    // All marks below draw from this one generator in turn. Adding, removing or reordering a
    // single call changes every mark that follows, not just its own.
    Rng rng (0x5eed0001u);
    for (int i = 0; i < 14; ++i)
    {
        const Point c (rng.range (0.0f, (float) size), rng.range (0.0f, (float) size));
        const float r = rng.range (30.0f, 110.0f);
        // The gradient is round but the ellipse is flatter, 0.7 r from centre to top. The smudge
        // therefore fades out fully at its sides and still has about 30 % of its strength above
        // and below, at most 0.024 of alpha.
        g.setGradientFill (juce::ColourGradient (rgb (0x2c1c00, rng.range (0.04f, 0.08f)), c, rgb (0x2c1c00, 0.0f),
                                                 c.translated (r, 0.0f), true));
        g.fillEllipse (Rect (r * 2.0f, r * 1.4f).withCentre (c));
    }

    for (int i = 0; i < 190; ++i)
    {
        // Most scratches gather near the edges and around the controls that are touched most.
        Point start;
        // One draw picks the zone: 35 % start within 60 pixels of the top or bottom, 15 % within
        // 60 of the left or right, and the other half anywhere.
        const float where = rng.uniform();
        if (where < 0.35f)
            start = {rng.range (0.0f, (float) size),
                     rng.uniform() < 0.5f ? rng.range (0.0f, 60.0f) : rng.range ((float) size - 60.0f, (float) size)};
        else if (where < 0.5f)
            start = {rng.uniform() < 0.5f ? rng.range (0.0f, 60.0f) : rng.range ((float) size - 60.0f, (float) size),
                     rng.range (0.0f, (float) size)};
        else
            start = {rng.range (0.0f, (float) size), rng.range (0.0f, (float) size)};
        const float angle = rng.range (0.0f, juce::MathConstants<float>::twoPi);
        const float length = rng.uniform() < 0.85f ? rng.range (5.0f, 28.0f) : rng.range (30.0f, 90.0f);
        const Point dir (std::cos (angle), std::sin (angle));
        const Point normal (-dir.y, dir.x);
        // Moves the curve's control point sideways by up to 12 % of the length. A quadratic curve
        // goes half that far, so a scratch of 50 bows by 3 pixels at most.
        const float bend = rng.range (-0.12f, 0.12f) * length;
        juce::Path scratch;
        scratch.startNewSubPath (start);
        scratch.quadraticTo (start + dir * (length * 0.5f) + normal * bend, start + dir * length);
        // One strength for both strokes, so a faint cut gets an equally faint lit edge.
        const float strength = rng.range (0.5f, 1.0f);
        g.setColour (rgb (0x3a2800, 0.22f * strength));
        g.strokePath (scratch, juce::PathStrokeType (0.9f));
        g.setColour (rgb (0xfff6d0, 0.3f * strength));
        // The lit line is moved sideways off the cut by 0.9. The extra 0.4 downwards favours the
        // lower side, since the normal can point up or down depending on the angle.
        g.strokePath (scratch, juce::PathStrokeType (0.7f),
                      juce::AffineTransform::translation (normal.x * 0.9f, normal.y * 0.9f + 0.4f));
    }

    for (int i = 0; i < 46; ++i)
    {
        const bool nearEdge = rng.uniform() < 0.7f;
        // A place on the whole panel is drawn first. For a chip near the edge only one coordinate
        // is then replaced, so it can sit anywhere along that side.
        Point c (rng.range (4.0f, (float) size - 4.0f), rng.range (4.0f, (float) size - 4.0f));
        if (nearEdge)
        {
            if (rng.uniform() < 0.5f)
                c.y = rng.uniform() < 0.5f ? rng.range (3.0f, 24.0f)
                                           : rng.range ((float) size - 24.0f, (float) size - 3.0f);
            else
                c.x = rng.uniform() < 0.5f ? rng.range (3.0f, 24.0f)
                                           : rng.range ((float) size - 24.0f, (float) size - 3.0f);
        }
        const float radius = rng.range (1.2f, 4.5f);
        juce::Path chip;
        const int corners = 6 + rng.integer (4);
        for (int k = 0; k < corners; ++k)
        {
            const float a = juce::MathConstants<float>::twoPi * (float) k / (float) corners;
            // Each corner gets its own distance, which makes the outline jagged: a radius of 4
            // gives corners between 2.2 and 5 from the centre. The factor 0.8 below flattens the
            // chip slightly.
            const float rr = radius * rng.range (0.55f, 1.25f);
            const Point p (c.x + std::cos (a) * rr, c.y + std::sin (a) * rr * 0.8f);
            if (k == 0)
                chip.startNewSubPath (p);
            else
                chip.lineTo (p);
        }
        chip.closeSubPath();
        // The light copy goes first and is shifted down and right, so that the primer covers all
        // but a thin lit edge of it.
        g.setColour (rgb (0xfff1c0, 0.5f));
        g.fillPath (chip, juce::AffineTransform::translation (0.4f, 0.7f));
        g.setColour (rgb (0x5a4216));
        g.fillPath (chip);
        g.setColour (rgb (0x9d9383, 0.55f));
        // Scaling about the chip's own centre keeps the metal core in its middle; scaling about
        // the origin would throw it towards the top left of the panel.
        g.fillPath (chip, juce::AffineTransform::scale (0.45f, 0.45f, c.x, c.y));
    }
}
} // namespace

juce::Image renderChassis (const Fonts& fonts)
{
    // The image starts uncleared, which holds only as long as paintMetal fills all of it before
    // anything is blended on top.
    juce::Image panel (juce::Image::ARGB, size, size, false, juce::SoftwareImageType());
    paintMetal (panel);
    {
        // The block ends this context before copyPaint reads and writes the same pixels directly.
        juce::Graphics g (panel);
        drawSeam (g, 164.0f);
        drawSeam (g, 276.0f);
        drawSeam (g, 832.0f);
        drawSeam (g, 938.0f);

        drawHeader (g, fonts);
        drawRackHead (g, fonts);
        drawSampleBank (g, fonts);
        drawScreenBezel (g);
        drawEffects (g, fonts);
        drawPatternSection (g, fonts);
        for (const auto& knob : lay::knobs)
            drawKnobWell (g, knob);
        // Comes after the seams and wells, so the ink lies over them, and before the wear, so
        // scratches cut through the letters.
        g.drawImageAt (printLegends (fonts), 0, 0);
        drawGenerateButton (g);

        // Marks everything drawn so far, the generate button included. The panel screws and the
        // knob caps follow and stay unscratched.
        drawWear (g);

        drawScrew (g, {13.0f, 150.0f}, 6.5f, 0.4f);
        drawScrew (g, {1241.0f, 150.0f}, 6.5f, 2.1f);
        drawScrew (g, {14.0f, 1240.0f}, 6.5f, 1.2f);
        drawScrew (g, {1240.0f, 1240.0f}, 6.5f, 2.7f);

        for (const auto& knob : lay::knobs)
            drawKnobCap (g, knob.centre(), knob.artworkAngle());
    }
    // The status patch has hard edges: it shows an exact copy of its surroundings, reaching 6 pixels past it
    // and fading out there. The cover patch fades its own edges over clean metal and needs no copy.
    copyPaint (panel, lay::patternStatus.expanded (6.0f),
               lay::patternStatus.translated (0.0f, lay::statusSourceOffset).expanded (6.0f), 6.0f);

    {
        // A new context, since the first one has ended. Printing before copyPaint would have
        // risked carrying this text into the copied metal.
        juce::Graphics g (panel);
        drawPatchedPrinting (g, fonts);
    }
    return panel;
}
} // namespace artgen
