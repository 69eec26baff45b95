/*
 * Draws knobs as filmstrips, one frame per pointer position, stacked downwards in a single
 * transparent image. frameStrip owns the image and gives a callback each frame with its origin and
 * clip already set. Continuous knobs draw their unchanging body once, then copy it into each frame
 * and add the lit ring and pointer. Selectors are redrawn in full, since their fluted skirt turns
 * with the pointer. Within a frame the order is ring or lamps, skirt, cap, pointer, each covering
 * part of what lies below.
 */
#include "Knobs.h"

#include "Hardware.h"
#include "Palette.h"
#include "Random.h"
#include "Texture.h"

#include "editor/Geometry.h"

#include <cmath>
#include <functional>

namespace geometry = orvex::geometry;

namespace artwork::knobs
{
namespace
{
using geometry::polar;

constexpr float pi = juce::MathConstants<float>::pi;

// Direction the light comes from, clockwise from twelve o'clock.
constexpr float lightAngle = -0.35f;

// Gives a plain circle for zero flutes, otherwise a closed polygon of 720 points whose radius dips
// once per flute. drawSkirt uses the result for shadow, fill, clip and rim alike, so they all
// follow the same edge.
juce::Path skirtOutline (juce::Point<float> c, float radius, int flutes, float rotation)
{
    juce::Path p;
    if (flutes == 0)
    {
        p.addEllipse (c.x - radius, c.y - radius, radius * 2.0f, radius * 2.0f);
        return p;
    }
    constexpr int steps = 720;
    for (int i = 0; i < steps; ++i)
    {
        const auto a = 2.0f * pi * (float) i / (float) steps;
        // Runs from 0 to 1 and peaks at `rotation`, so one flute is always centred there;
        // drawSelector passes the pointer's angle.
        const auto wave = 0.5f + 0.5f * std::cos ((float) flutes * (a - rotation));
        // The cube keeps the dips narrow and the ridges broad. For a radius of 100 the edge is at
        // 94.5 where the wave is 1, but already back at about 99.3 where it is 0.5.
        const auto r = radius * (1.0f - 0.055f * std::pow (wave, 3.0f));
        const auto pt = polar (c, r, a);
        if (i == 0)
            p.startNewSubPath (pt);
        else
            p.lineTo (pt);
    }
    p.closeSubPath();
    return p;
}

// Shadow, body and lighting of the knob skirt.
void drawSkirt (juce::Graphics& g, const geometry::Knob& look, int flutes, float rotation)
{
    const auto c = look.centre();
    const auto R = look.skirt;
    const auto outline = skirtOutline (c, R, flutes, rotation);

    // Two shadows: a wide one thrown down and slightly right, and a tight dark one that seats the
    // knob on the panel. For R = 64 the wide one is shifted by about 3.8 and 10.2 with a blur of
    // 15.
    texture::softShadow (g, outline, { R * 0.06f, R * 0.16f }, (int) std::ceil (R * 0.22f),
                         juce::Colours::black.withAlpha (0.85f));
    texture::softShadow (g, outline, { 0.0f, R * 0.04f }, 2, juce::Colours::black.withAlpha (0.8f));

    g.setGradientFill (juce::ColourGradient (palette::knobTop, c.x, c.y - R, palette::knobBottom, c.x, c.y + R, false));
    g.fillPath (outline);

    juce::Graphics::ScopedSaveState save (g);
    // Keeps the grip lines and sheen inside the outline, and cuts the rim strokes below to their
    // inner half.
    g.reduceClipRegion (outline);

    // Grip: fine knurling on round knobs, shaded flutes on fluted ones.
    const auto count = flutes > 0 ? flutes : (int) std::round (2.0f * pi * R / 3.4f);
    // Round knobs get a line about every 3.4 pixels of circumference, whatever their size: R = 25
    // gives 157 / 3.4, rounded to 46.
    for (int i = 0; i < count; ++i)
    {
        const auto a = rotation + 2.0f * pi * (float) i / (float) count;
        // 1 where the rim faces the light, 0 a quarter turn away and negative behind. The clamp
        // leaves the far side with only the faint base alpha.
        const auto facing = std::cos (a - lightAngle);
        const auto light = juce::jmax (0.0f, facing);
        if (flutes > 0)
        {
            // Edge between two flutes: a highlight on the lit side.
            const auto edge = a + pi / (float) count;
            g.setColour (juce::Colours::white.withAlpha (0.05f + 0.22f * light));
            // The flute is deepest at `a`, so half a step further on lies the ridge. The line
            // starts beyond the cap's chamfer and stops 1 short of the rim.
            g.drawLine (juce::Line<float> (polar (c, look.cap + 3.0f, edge), polar (c, R - 1.0f, edge)), 1.6f);
            g.setColour (juce::Colours::black.withAlpha (0.45f));
            // The dark side of the ridge, 0.03 radians clockwise: about 1.8 pixels at a radius of
            // 60.
            g.drawLine (juce::Line<float> (polar (c, look.cap + 3.0f, edge + 0.03f), polar (c, R - 1.0f, edge + 0.03f)),
                        1.2f);
        }
        else
        {
            g.setColour (juce::Colours::white.withAlpha (0.04f + 0.13f * light));
            g.drawLine (juce::Line<float> (polar (c, look.cap + 2.0f, a), polar (c, R, a)), 0.9f);
            // Dark lines sit midway between the light ones, so the two alternate evenly round the
            // rim.
            const auto b = a + pi / (float) count;
            g.setColour (juce::Colours::black.withAlpha (0.4f));
            g.drawLine (juce::Line<float> (polar (c, look.cap + 2.0f, b), polar (c, R, b)), 1.0f);
        }
    }

    // Sheen over the upper half and the rim catching the light.
    g.setGradientFill (juce::ColourGradient (juce::Colours::white.withAlpha (0.12f), c.x, c.y - R,
                                             juce::Colours::white.withAlpha (0.0f), c.x, c.y + R * 0.2f, false));
    g.fillPath (outline);
    g.setGradientFill (juce::ColourGradient (juce::Colours::white.withAlpha (0.45f), c.x - R * 0.3f, c.y - R,
                                             juce::Colours::white.withAlpha (0.0f), c.x, c.y, false));
    // Centred on the outline and clipped to it, so 0.8 of the 1.6 shows. The dark stroke after it
    // shows 0.4, leaving a light line just inside a dark edge.
    g.strokePath (outline, juce::PathStrokeType (1.6f));
    g.setColour (juce::Colours::black.withAlpha (0.6f));
    g.strokePath (outline, juce::PathStrokeType (0.8f));
}

// The spun-aluminium cap, with reflections that stay put as the knob turns.
void drawCap (juce::Graphics& g, const geometry::Knob& look, std::uint64_t seed)
{
    // Takes no pointer angle: the same look and seed give the same cap in every frame, so only
    // skirt and pointer seem to move.
    const auto c = look.centre();
    const auto r = look.cap;
    auto disc = juce::Rectangle<float> (r * 2.0f, r * 2.0f).withCentre (c);

    // Chamfer between skirt and cap.
    g.setColour (juce::Colours::black.withAlpha (0.75f));
    // Reaches 1.8 past the cap, just short of the grip lines, which drawSkirt starts at 2 or 3
    // past it.
    g.fillEllipse (disc.expanded (1.8f));
    g.setGradientFill (juce::ColourGradient (juce::Colours::white.withAlpha (0.0f), c.x, c.y - r,
                                             juce::Colours::white.withAlpha (0.18f), c.x, c.y + r, false));
    g.drawEllipse (disc.expanded (1.2f), 1.0f);

    juce::Graphics::ScopedSaveState save (g);
    juce::Path discPath;
    discPath.addEllipse (disc);
    g.reduceClipRegion (discPath);

    // Anisotropic reflections: two bright lobes on opposite sides.
    constexpr int wedges = 180;
    for (int i = 0; i < wedges; ++i)
    {
        const auto a0 = 2.0f * pi * (float) i / (float) wedges;
        // Each wedge spans 2 degrees, plus 0.01 radians of overlap so that no antialiased seam
        // shows between neighbours.
        const auto a1 = 2.0f * pi * (float) (i + 1) / (float) wedges + 0.01f;
        const auto mid = 0.5f * (a0 + a1);
        // Doubling the angle gives two peaks per turn, one towards the light and one opposite. The
        // power below narrows them: 45 degrees off a peak the lobe is 0.5 but the level only about
        // 0.22.
        const auto lobe = 0.5f + 0.5f * std::cos (2.0f * (mid - lightAngle));
        const auto level = std::pow (lobe, 2.2f);
        juce::Path wedge;
        wedge.startNewSubPath (c);
        // Goes beyond the cap so that the wedge's straight outer side is never seen; the clip
        // makes the round edge.
        wedge.lineTo (polar (c, r * 1.5f, a0));
        wedge.lineTo (polar (c, r * 1.5f, a1));
        wedge.closeSubPath();
        g.setColour (palette::capDark.interpolatedWith (palette::capLight, level));
        g.fillPath (wedge);
    }

    // Lathe rings.
    Random random (seed);
    // Each ring takes the next random value: its sign picks light or dark, its size the strength.
    // Changing the step or the cap radius changes how many values are drawn.
    for (float ring = 1.0f; ring < r; ring += 0.8f)
    {
        const auto v = random.symmetric();
        g.setColour ((v > 0 ? juce::Colours::white : juce::Colours::black).withAlpha (std::abs (v) * 0.07f));
        g.drawEllipse (juce::Rectangle<float> (ring * 2.0f, ring * 2.0f).withCentre (c), 0.8f);
    }

    // Overall shading from above, and the edge.
    g.setGradientFill (juce::ColourGradient (juce::Colours::white.withAlpha (0.10f), c.x, c.y - r,
                                             juce::Colours::black.withAlpha (0.25f), c.x, c.y + r, false));
    // Laid over wedges and rings together, so they share one fall of light from top to bottom.
    g.fillEllipse (disc);
    g.setGradientFill (juce::ColourGradient (juce::Colours::white.withAlpha (0.7f), c.x, c.y - r,
                                             juce::Colours::black.withAlpha (0.5f), c.x, c.y + r, false));
    g.drawEllipse (disc.reduced (0.5f), 1.0f);
}

void drawPointer (juce::Graphics& g, const geometry::Knob& look, float angle, float widthScale)
{
    const auto c = look.centre();
    // Small knobs keep a readable line: a skirt of 20 would give 1.5 and gets 1.8, one of 58 gives
    // 4.35. The scale comes after the minimum, so it widens small pointers too.
    const auto w = juce::jmax (1.8f, look.skirt * 0.075f) * widthScale;

    // White line across the skirt.
    juce::Path line;
    line.startNewSubPath (polar (c, look.cap + 3.0f, angle));
    // The rounded ends add half the line's width, so it stops 2.5 short of the rim to stay on the
    // skirt.
    line.lineTo (polar (c, look.skirt - 2.5f, angle));
    g.setColour (juce::Colours::black.withAlpha (0.5f));
    // 1.6 wider than the white line drawn over it, which leaves a dark border of 0.8 on either
    // side.
    g.strokePath (line, juce::PathStrokeType (w + 1.6f, juce::PathStrokeType::curved, juce::PathStrokeType::rounded));
    g.setColour (palette::pointer);
    g.strokePath (line, juce::PathStrokeType (w, juce::PathStrokeType::curved, juce::PathStrokeType::rounded));

    // Engraved mark on the cap.
    juce::Path mark;
    mark.startNewSubPath (polar (c, look.cap * 0.45f, angle));
    mark.lineTo (polar (c, look.cap * 0.86f, angle));
    const auto markWidth = juce::jmax (1.4f, look.cap * 0.08f);
    g.setColour (juce::Colours::white.withAlpha (0.5f));
    // The light copy goes first, 0.8 lower; the dark mark then covers all but its lower lip, and
    // so looks cut in.
    g.strokePath (mark, juce::PathStrokeType (markWidth, juce::PathStrokeType::curved, juce::PathStrokeType::rounded),
                  juce::AffineTransform::translation (0.0f, 0.8f));
    g.setColour (juce::Colour (0xff1a1a1c));
    g.strokePath (mark, juce::PathStrokeType (markWidth, juce::PathStrokeType::curved, juce::PathStrokeType::rounded));
}

juce::Path arcPath (const geometry::Knob& look, float from, float to)
{
    juce::Path p;
    const auto c = look.centre();
    // The angles are radians clockwise from twelve o'clock. The final true starts a new subpath,
    // so no line is drawn to the arc from elsewhere.
    p.addCentredArc (c.x, c.y, look.arc, look.arc, 0.0f, from, to, true);
    return p;
}

void drawRingTrack (juce::Graphics& g, const geometry::Knob& look)
{
    const auto track = arcPath (look, geometry::startAngle, geometry::endAngle);
    // 2 wider than the lit arc of drawRingValue, so a rim of the well stays visible on both sides.
    // An arc width of 5 gives a well of 7 and a dim centre line of 2.25.
    const juce::PathStrokeType stroke (look.arcWidth + 2.0f, juce::PathStrokeType::curved,
                                       juce::PathStrokeType::rounded);
    g.setColour (juce::Colours::white.withAlpha (0.08f));
    g.strokePath (track, stroke, juce::AffineTransform::translation (0.0f, 1.0f));
    g.setColour (palette::well);
    g.strokePath (track, stroke);
    g.setColour (palette::accentDim);
    g.strokePath (track, juce::PathStrokeType (look.arcWidth * 0.45f, juce::PathStrokeType::curved,
                                               juce::PathStrokeType::rounded));
}

void drawRingValue (juce::Graphics& g, const geometry::Knob& look, float angle, bool bipolar)
{
    const auto from = bipolar ? 0.0f : geometry::startAngle;
    // Nothing to light at the resting point: the start of the travel, or twelve o'clock on a
    // bipolar ring.
    if (std::abs (angle - from) < 1.0e-4f)
        return;
    // A bipolar value left of twelve has a negative angle. Ordering the ends makes -1 run from -1
    // to 0, the same way round as a positive one.
    const auto lit = arcPath (look, juce::jmin (from, angle), juce::jmax (from, angle));
    const juce::PathStrokeType stroke (look.arcWidth, juce::PathStrokeType::curved, juce::PathStrokeType::rounded);
    juce::Path glowShape;
    // Turns the stroke into a filled shape, so the glow follows the band with its rounded ends and
    // the fill matches it exactly.
    stroke.createStrokedPath (glowShape, lit);
    texture::glow (g, glowShape, (int) std::ceil (look.arcWidth * 1.2f), palette::accent.withAlpha (0.55f));
    g.setColour (palette::accent);
    g.fillPath (glowShape);
    g.setColour (juce::Colours::white.withAlpha (0.35f));
    g.strokePath (lit, juce::PathStrokeType (look.arcWidth * 0.3f, juce::PathStrokeType::curved,
                                             juce::PathStrokeType::rounded));
}

// One frame of a selector: its lamps (the one of `litStep` lit, -1 for none), the fluted
// skirt and the pointer at `angle`.
void drawSelector (juce::Graphics& g, const geometry::Knob& look, int steps, int litStep, float angle, std::uint64_t seed)
{
    constexpr int flutes = 14;
    // Lamps come first, so the skirt and its shadow fall over them where they meet. A `litStep` of
    // -1 equals no index and leaves them all dark.
    for (int i = 0; i < steps; ++i)
        hardware::lamp (g, polar (look.centre(), geometry::selectorLampRing, geometry::selectorAngle (i, steps)),
                        geometry::selectorLampRadius, palette::accent, i == litStep);
    drawSkirt (g, look, flutes, angle);
    drawCap (g, look, seed);
    drawPointer (g, look, angle, 1.4f);
}

// `frames` frames of one knob stacked top to bottom, each drawn by `drawFrame` in its own
// clipped area.
juce::Image frameStrip (const geometry::Knob& look, int frames, const std::function<void (juce::Graphics&, int)>& drawFrame)
{
    juce::Image image (juce::Image::ARGB, look.frameWidth, look.frameHeight * frames, true);
    juce::Graphics g (image);
    for (int k = 0; k < frames; ++k)
    {
        // Restores origin and clip after each frame. setOrigin is relative to the current origin,
        // so without this the offsets would add up: with frames 100 high, frame 2 would land at
        // 300 instead of 200.
        juce::Graphics::ScopedSaveState save (g);
        g.setOrigin (0, k * look.frameHeight);
        // In the frame's own coordinates, hence after setOrigin. It stops shadows and glows from
        // spilling into the neighbouring frames.
        g.reduceClipRegion (0, 0, look.frameWidth, look.frameHeight);
        drawFrame (g, k);
    }
    return image;
}
} // namespace

juce::Image rotaryStrip (const geometry::Knob& look, int frames, bool bipolar, std::uint64_t seed)
{
    // Everything but the pointer and the lit ring is the same in every frame.
    juce::Image body (juce::Image::ARGB, look.frameWidth, look.frameHeight, true);
    {
        // The block ends this context before `body` is read, so all drawing into it is finished by
        // then.
        juce::Graphics g (body);
        if (look.arc > 0.0f)
            drawRingTrack (g, look);
        // No flutes and no rotation: a round knurled skirt can stay still while the pointer turns.
        drawSkirt (g, look, 0, 0.0f);
        drawCap (g, look, seed);
    }

    return frameStrip (look, frames, [&] (juce::Graphics& g, int k)
    {
        // Needs at least two frames, as one would divide zero by zero. With 101 frames, frame 50
        // is at 0.5, the middle of the travel.
        const auto angle = geometry::angleAt ((float) k / (float) (frames - 1));
        g.setOpacity (1.0f); // images are drawn with the current colour's opacity
        g.drawImageAt (body, 0, 0);
        if (look.arc > 0.0f)
            drawRingValue (g, look, angle, bipolar);
        drawPointer (g, look, angle, 1.0f);
    });
}

juce::Image selectorStrip (const geometry::Knob& look, int positions, std::uint64_t seed)
{
    // Frame k lights lamp k and points at it with the same angle function, so the two agree. At k
    // = 1 the second lamp is lit.
    return frameStrip (look, positions, [&] (juce::Graphics& g, int k)
                  { drawSelector (g, look, positions, k, geometry::selectorAngle (k, positions), seed); });
}

juce::Image turningSelectorStrip (const geometry::Knob& look, int steps, int frames, std::uint64_t seed)
{
    // The pointer follows the frame number, not the steps, so `frames` may be far larger than
    // `steps`; it must be at least two.
    return frameStrip (look, frames, [&] (juce::Graphics& g, int k)
                  { drawSelector (g, look, steps, -1, geometry::angleAt ((float) k / (float) (frames - 1)), seed); });
}

juce::Image selectorLamps (const geometry::Knob& look, int steps)
{
    return frameStrip (look, steps, [&] (juce::Graphics& g, int k)
                  {
                      // Uses the same centre, ring and angle as the lamps in drawSelector. Change
                      // one without the other and the lit lamps no longer cover the dark ones.
                      hardware::lamp (g, polar (look.centre(), geometry::selectorLampRing, geometry::selectorAngle (k, steps)),
                                      geometry::selectorLampRadius, palette::accent, true);
                  });
}
} // namespace artwork::knobs
