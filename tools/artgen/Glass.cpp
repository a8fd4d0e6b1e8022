/*
 * Draws the broken glass over the screen as a transparent square image. The rays are worked out
 * first and stored as lists of points, because the rings later join points on neighbouring rays.
 * One generator feeds every stage in turn, so a change to an early draw alters the whole fracture.
 * Lines go through drawCrack, which gives rays, branches and rings the same look at different
 * strengths.
 */
#include "Artwork.h"
#include "Paint.h"
#include "Random.h"

#include <cmath>
#include <vector>

namespace artgen
{
namespace
{
// The impact, step lengths and ring distances are in plain pixels, so another side would move the
// rim without scaling the fracture.
constexpr int side = 283;

void drawCrack (juce::Graphics& g, const juce::Path& crack, float strength)
{
    // The dark stroke lies under the light one and is shifted down and right, so it shows as a
    // thin shadow that gives the crack depth.
    g.setColour (rgb (0x000000, 0.32f * strength));
    g.strokePath (crack, juce::PathStrokeType (1.2f), juce::AffineTransform::translation (0.7f, 0.9f));
    g.setColour (rgb (0xf4f8ff, 0.58f * strength));
    g.strokePath (crack, juce::PathStrokeType (1.0f));
}
} // namespace

// A fracture in the screen's glass: rays from an impact in the upper right, rings joining them, a few
// loose shards near the impact. Everything else is fully clear.
juce::Image renderGlass()
{
    return drawLayer (
        side, side,
        [] (juce::Graphics& g)
        {
            juce::Path lens;
            lens.addEllipse (Rect (1.5f, 1.5f, (float) side - 3.0f, (float) side - 3.0f));
            // Rays may run up to 240 and more from an off-centre impact, well past the rim; this
            // clip ends them at the circle.
            g.reduceClipRegion (lens);

            Rng rng (0x91a55u);
            const Point impact (198.0f, 86.0f);
            constexpr int rays = 11;
            std::vector<std::vector<Point>> paths;
            for (int i = 0; i < rays; ++i)
            {
                // Rays are about 33 degrees apart and each strays by at most 0.3 of that, so
                // neighbours start at least 13 degrees apart and stay in angular order, which the
                // rings rely on.
                float angle = juce::MathConstants<float>::twoPi * ((float) i + rng.range (-0.3f, 0.3f)) / (float) rays;
                std::vector<Point> points{impact};
                Point p = impact;
                const float reach = rng.range (60.0f, 240.0f);
                float travelled = 0.0f;
                while (travelled < reach)
                {
                    const float step = rng.range (7.0f, 17.0f);
                    angle += rng.range (-0.22f, 0.22f);
                    p += Point (std::cos (angle), std::sin (angle)) * step;
                    // Counts the length along the bends, not the distance from the impact. The
                    // last step may overshoot reach by less than 17.
                    travelled += step;
                    points.push_back (p);
                }
                paths.push_back (points);
            }

            for (const auto& points : paths)
            {
                juce::Path crack;
                crack.startNewSubPath (points.front());
                for (size_t k = 1; k < points.size(); ++k)
                    crack.lineTo (points[k]);
                drawCrack (g, crack, 1.0f);

                // Branches split off now and then.
                for (size_t k = 2; k + 1 < points.size(); k += 3)
                {
                    // About 45 % of the candidate points get a branch. The loop stops one point
                    // early because the direction is taken towards the next one.
                    if (rng.uniform() > 0.45f)
                        continue;
                    const auto d = points[k + 1] - points[k];
                    // Turns off the ray by 0.4 to 0.8 radians, about 23 to 46 degrees, to either
                    // side.
                    float angle =
                        std::atan2 (d.y, d.x) + (rng.uniform() < 0.5f ? -1.0f : 1.0f) * rng.range (0.4f, 0.8f);
                    juce::Path branch;
                    Point p = points[k];
                    branch.startNewSubPath (p);
                    const int segments = 2 + rng.integer (4);
                    for (int s = 0; s < segments; ++s)
                    {
                        angle += rng.range (-0.3f, 0.3f);
                        p += Point (std::cos (angle), std::sin (angle)) * rng.range (5.0f, 12.0f);
                        branch.lineTo (p);
                    }
                    drawCrack (g, branch, 0.7f);
                }
            }

            // Rings: between neighbouring rays at a few distances from the impact.
            for (float distance : {14.0f, 33.0f, 62.0f})
            {
                for (size_t i = 0; i < paths.size(); ++i)
                {
                    // Leaves out about 28 % of the pieces, so no ring is likely to be complete.
                    if (rng.uniform() > 0.72f)
                        continue;
                    const auto& a = paths[i];
                    // The remainder joins the last ray to the first.
                    const auto& b = paths[(i + 1) % paths.size()];
                    const auto pointAt = [&] (const std::vector<Point>& points)
                    {
                        // Takes the first point at or beyond the distance, so rings start on real
                        // corners of a ray. A ray that never gets that far gives its end point.
                        for (const auto& p : points)
                            if (p.getDistanceFrom (impact) >= distance)
                                return p;
                        return points.back();
                    };
                    const Point from = pointAt (a), to = pointAt (b);
                    juce::Path ring;
                    ring.startNewSubPath (from);
                    // Pushes the middle outwards by 5 to 20 % of its distance from the impact: at
                    // 30 pixels that is 1.5 to 6. Otherwise the ring would cut straight across.
                    const Point mid = (from + to) * 0.5f + (((from + to) * 0.5f) - impact) * rng.range (0.05f, 0.2f);
                    ring.lineTo (mid.translated (rng.range (-2.0f, 2.0f), rng.range (-2.0f, 2.0f)));
                    ring.lineTo (to);
                    drawCrack (g, ring, distance < 20.0f ? 0.9f : 0.6f);
                }
            }

            for (int i = 0; i < 7; ++i)
            {
                // Shards start 2 to 14 pixels from the impact, and their other corners lie within
                // 7 of that in x and y.
                const float a = rng.range (0.0f, juce::MathConstants<float>::twoPi);
                const float r = rng.range (2.0f, 14.0f);
                const Point p = impact + Point (std::cos (a), std::sin (a)) * r;
                juce::Path shard;
                shard.addTriangle (p, p + Point (rng.range (-7.0f, 7.0f), rng.range (-7.0f, 7.0f)),
                                   p + Point (rng.range (-7.0f, 7.0f), rng.range (-7.0f, 7.0f)));
                g.setColour (rgb (0xeef4ff, rng.range (0.08f, 0.2f)));
                g.fillPath (shard);
            }
            // Drawn last, so the bright point of impact covers the spot where all rays meet.
            g.setColour (rgb (0xffffff, 0.55f));
            g.fillEllipse (Rect (4.0f, 4.0f).withCentre (impact));
        });
}
} // namespace artgen
