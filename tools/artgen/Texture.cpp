/*
 * Writes an SVG as text, appending layers in the order they are painted: filtered speckle,
 * smudges, worn borders, scratches and chips. The speckle and the rough borders come from filters
 * that the viewer evaluates, while positions and shapes of the marks are drawn from one seeded
 * generator and written out as numbers. Its draws are taken in sequence, so one more or one fewer
 * moves the marks that follow.
 */
#include "Artwork.h"
#include "Random.h"

#include <cmath>

namespace artgen
{
namespace
{
juce::String num (float value) { return juce::String (value, 1); }
} // namespace

// The wear map laid over gold paint: fine speckle, scratches in dark and light pairs, worn edges and corners,
// small chips and dark smudges, on a transparent ground.
juce::String renderTexture()
{
    Rng rng (0x7e47u);
    juce::String svg;
    svg << "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"1600\" height=\"1200\" viewBox=\"0 0 1600 1200\">\n"
        << "<defs>\n"
        << "<filter id=\"darkSpeckle\" x=\"0\" y=\"0\" width=\"100%\" height=\"100%\">"
        << "<feTurbulence type=\"fractalNoise\" baseFrequency=\"0.9\" numOctaves=\"2\" seed=\"7\"/>"
        << "<feColorMatrix values=\"0 0 0 0 0.12 0 0 0 0 0.08 0 0 0 0 0.01 9 0 0 0 -5.6\"/></filter>\n"
        << "<filter id=\"lightSpeckle\" x=\"0\" y=\"0\" width=\"100%\" height=\"100%\">"
        << "<feTurbulence type=\"fractalNoise\" baseFrequency=\"0.7\" numOctaves=\"2\" seed=\"19\"/>"
        << "<feColorMatrix values=\"0 0 0 0 1 0 0 0 0 0.96 0 0 0 0 0.82 0 9 0 0 -5.7\"/></filter>\n"
        << "<filter id=\"rough\" x=\"-5%\" y=\"-5%\" width=\"110%\" height=\"110%\">"
        << "<feTurbulence type=\"fractalNoise\" baseFrequency=\"0.035\" numOctaves=\"3\" seed=\"3\"/>"
        << "<feDisplacementMap in=\"SourceGraphic\" scale=\"26\" xChannelSelector=\"R\" "
           "yChannelSelector=\"G\"/></filter>\n"
        << "<radialGradient id=\"smudge\"><stop offset=\"0\" stop-color=\"#2a1b00\" stop-opacity=\"0.22\"/>"
        << "<stop offset=\"1\" stop-color=\"#2a1b00\" stop-opacity=\"0\"/></radialGradient>\n"
        << "<radialGradient id=\"worn\"><stop offset=\"0\" stop-color=\"#fff1c4\" stop-opacity=\"0.3\"/>"
        << "<stop offset=\"1\" stop-color=\"#fff1c4\" stop-opacity=\"0\"/></radialGradient>\n"
        << "</defs>\n";

    // The filters make their own noise, so the rectangles only set the area. In the dark one alpha
    // is 9 times red minus 5.6: nothing shows below about 0.62 and it is solid from about 0.73,
    // which leaves separate specks.
    svg << "<rect width=\"1600\" height=\"1200\" filter=\"url(#darkSpeckle)\" opacity=\"0.55\"/>\n"
        << "<rect width=\"1600\" height=\"1200\" filter=\"url(#lightSpeckle)\" opacity=\"0.45\"/>\n";

    svg << "<g fill=\"url(#smudge)\">\n";
    // The stream operators are evaluated from left to right, so centre and radii take their draws
    // in the order written.
    for (int i = 0; i < 14; ++i)
        svg << "<ellipse cx=\"" << num (rng.range (0.0f, 1600.0f)) << "\" cy=\"" << num (rng.range (0.0f, 1200.0f))
            << "\" rx=\"" << num (rng.range (40.0f, 150.0f)) << "\" ry=\"" << num (rng.range (25.0f, 90.0f))
            << "\"/>\n";
    svg << "</g>\n";

    // Worn edges and corners.
    svg << "<rect x=\"5\" y=\"5\" width=\"1590\" height=\"1190\" rx=\"26\" fill=\"none\" stroke=\"#fff2c6\" "
           "stroke-width=\"12\" "
           "stroke-opacity=\"0.22\" filter=\"url(#rough)\"/>\n"
        << "<rect x=\"2\" y=\"2\" width=\"1596\" height=\"1196\" rx=\"28\" fill=\"none\" stroke=\"#3a2700\" "
           "stroke-width=\"4\" "
           "stroke-opacity=\"0.35\" filter=\"url(#rough)\"/>\n"
        << "<g fill=\"url(#worn)\">";
    // Centred on the corners themselves, so only the inner quarter of each ellipse is visible.
    for (auto [x, y] : {std::pair{0, 0}, std::pair{1600, 0}, std::pair{0, 1200}, std::pair{1600, 1200}})
        svg << "<ellipse cx=\"" << x << "\" cy=\"" << y << "\" rx=\"120\" ry=\"90\"/>";
    svg << "</g>\n";

    svg << "<g fill=\"none\" stroke-linecap=\"round\">\n";
    for (int i = 0; i < 150; ++i)
    {
        const float x = rng.range (0.0f, 1600.0f), y = rng.range (0.0f, 1200.0f);
        const float angle = rng.range (0.0f, 6.2832f);
        // About four in five scratches are short. Both branches take one further draw, so the
        // choice does not shift the sequence.
        const float length = rng.uniform() < 0.8f ? rng.range (8.0f, 40.0f) : rng.range (40.0f, 130.0f);
        const float dx = std::cos (angle) * length, dy = std::sin (angle) * length;
        const float bend = rng.range (-0.15f, 0.15f) * length;
        // The unit normal to the scratch, used both to bend it and to set its two strokes apart.
        const float nx = -std::sin (angle), ny = std::cos (angle);
        // A relative curve, so the same text can follow two starting points. Angle 0, length 40
        // and bend 4 give "q20.0 4.0 40.0 0.0", with the control point 4 off the middle.
        const auto d =
            "q" + num (dx * 0.5f + nx * bend) + " " + num (dy * 0.5f + ny * bend) + " " + num (dx) + " " + num (dy);
        // Shared by both strokes, so a faint scratch is faint in its dark and its light line
        // alike.
        const float strength = rng.range (0.5f, 1.0f);
        svg << "<path d=\"M" << num (x) << " " << num (y) << d << "\" stroke=\"#2a1c00\" stroke-opacity=\""
            << num (0.3f * strength) << "\" stroke-width=\"1.1\"/>"
            << "<path d=\"M" << num (x + nx * 1.2f) << " " << num (y + ny * 1.2f + 0.5f) << d
            << "\" stroke=\"#fff6d6\" stroke-opacity=\"" << num (0.4f * strength) << "\" stroke-width=\"0.9\"/>\n";
    }
    svg << "</g>\n";

    svg << "<g>\n";
    for (int i = 0; i < 44; ++i)
    {
        float cx = rng.range (0.0f, 1600.0f), cy = rng.range (0.0f, 1200.0f);
        // Moves about 60 percent of the chips to the upper or lower border, split evenly; the rest
        // stay where they fell.
        if (rng.uniform() < 0.6f)
            cy = rng.uniform() < 0.5f ? rng.range (4.0f, 30.0f) : rng.range (1170.0f, 1196.0f);
        const float radius = rng.range (1.5f, 6.0f);
        // Gives 6 to 9 corners.
        const int corners = 6 + rng.integer (4);
        juce::String points;
        for (int k = 0; k < corners; ++k)
        {
            const float a = 6.2832f * (float) k / (float) corners;
            // The angle advances evenly and only the distance varies, so the outline is jagged but
            // does not cross itself.
            const float r = radius * rng.range (0.55f, 1.25f);
            points << num (cx + std::cos (a) * r) << "," << num (cy + std::sin (a) * r * 0.8f) << " ";
        }
        // The pale copy lies under the dark one, shifted right and down, and shows as a lit edge
        // on that side. Trimming drops the separator left after the last point.
        svg << "<polygon points=\"" << points.trimEnd()
            << "\" fill=\"#fff1c0\" fill-opacity=\"0.45\" transform=\"translate(0.5 0.8)\"/>"
            << "<polygon points=\"" << points.trimEnd() << "\" fill=\"#4d3610\" fill-opacity=\"0.85\"/>\n";
    }
    svg << "</g>\n</svg>\n";
    return svg;
}
} // namespace artgen
