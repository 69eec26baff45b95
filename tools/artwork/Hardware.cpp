/*
 * Paints the panel's small parts straight into the caller's graphics context, layer over layer
 * from back to front: shadow or surrounding ring first, then the body, then the edge lights. Later
 * layers hide parts of earlier ones, so the order of the calls makes the relief. Clip changes are
 * undone on return, but the current colour or gradient is not, so callers set their own before
 * drawing on.
 */
#include "Hardware.h"

#include "Texture.h"

#include <cmath>

namespace artwork::hardware
{
void recess (juce::Graphics& g, juce::Rectangle<float> area, float corner, juce::Colour fill, float depth)
{
    // Light catching the lower lip of the cut.
    g.setColour (juce::Colours::white.withAlpha (0.07f * depth));
    // One larger and one lower than the recess: for an area from y = 0 to 50 the outline runs from
    // 0 to 52. The body painted next covers part of its top line, while the bottom line stays
    // clear as the lit lip.
    g.drawRoundedRectangle (area.expanded (1.0f).translated (0.0f, 1.0f), corner + 1.0f, 1.2f);

    juce::Path body;
    body.addRoundedRectangle (area, corner);
    g.setColour (fill);
    g.fillPath (body);

    // Inner shadow: the upper wall hides the light.
    juce::Graphics::ScopedSaveState save (g);
    // The shape casting the shadow lies outside the recess, so only the blur that falls inward may
    // show.
    g.reduceClipRegion (body);
    juce::Path outside;
    outside.addRectangle (area.expanded (40.0f));
    // With the even-odd rule the recess, covered by both shapes, becomes a hole in the larger
    // rectangle. The margin of 40 keeps that rectangle's outer edge away from the blur, which at
    // depth 1 is 8 wide and shifted by 3.
    outside.setUsingNonZeroWinding (false);
    outside.addRoundedRectangle (area, corner);
    texture::softShadow (g, outside, { 0.0f, 3.0f * depth }, (int) (8 * depth), juce::Colours::black.withAlpha (0.75f));

    g.setColour (juce::Colours::black.withAlpha (0.6f));
    // Half a pixel in, the 1-pixel line lies wholly inside the clip; on the edge itself half of it
    // would be cut off.
    g.drawRoundedRectangle (area.reduced (0.5f), corner, 1.0f);
}

void raised (juce::Graphics& g, juce::Rectangle<float> area, float corner, juce::Colour top, juce::Colour bottom)
{
    juce::Path body;
    body.addRoundedRectangle (area, corner);
    // Cast before the body is filled, so the plate covers the middle and only the part spilling
    // past its edge remains.
    texture::softShadow (g, body, { 0.0f, 3.0f }, 6, juce::Colours::black.withAlpha (0.7f));

    g.setGradientFill (juce::ColourGradient (top, 0.0f, area.getY(), bottom, 0.0f, area.getBottom(), false));
    g.fillPath (body);

    juce::Graphics::ScopedSaveState save (g);
    g.reduceClipRegion (body);
    g.setGradientFill (juce::ColourGradient (juce::Colours::white.withAlpha (0.28f), 0.0f, area.getY(),
                                             juce::Colours::white.withAlpha (0.0f), 0.0f, area.getY() + 6.0f, false));
    // Inset by half its width, the stroke covers the outer 1.5 pixels. Its gradient is gone 6
    // pixels below the top, so the sides catch light only near their upper ends and the bottom
    // gets none.
    g.drawRoundedRectangle (area.reduced (0.75f), corner, 1.5f);
    g.setColour (juce::Colours::black.withAlpha (0.55f));
    // Darkens the outer 1 of those 1.5 pixels, leaving a thin bright line just inside the edge.
    g.drawRoundedRectangle (area.reduced (0.5f), corner, 1.0f);
}

void screw (juce::Graphics& g, juce::Point<float> centre, float radius, float angle)
{
    auto head = juce::Rectangle<float> (radius * 2.0f, radius * 2.0f).withCentre (centre);

    // Countersink: a dark ring with light on its lower edge.
    g.setColour (juce::Colours::white.withAlpha (0.10f));
    g.fillEllipse (head.expanded (2.0f).translated (0.0f, 1.0f));
    g.setColour (juce::Colours::black.withAlpha (0.8f));
    // For a radius of 10 this ring reaches 11.5 from the centre each way, while the light one
    // reaches 11 up and 13 down, so light shows only below.
    g.fillEllipse (head.expanded (1.5f));

    g.setGradientFill (juce::ColourGradient (juce::Colour (0xffb9bbbf), head.getX(), head.getY(),
                                             juce::Colour (0xff3c3e42), head.getRight(), head.getBottom(), false));
    g.fillEllipse (head);
    g.setColour (juce::Colours::white.withAlpha (0.25f));
    g.drawEllipse (head.reduced (1.0f), 0.8f);

    // Hex socket.
    juce::Path hex;
    const auto r = radius * 0.42f;
    for (int i = 0; i < 6; ++i)
    {
        // Corners lie 60 degrees apart, with the first at `angle` in radians. Turning by pi / 3
        // gives the same hexagon again.
        const auto a = angle + (float) i * juce::MathConstants<float>::pi / 3.0f;
        const auto p = centre + juce::Point<float> (std::cos (a) * r, std::sin (a) * r);
        if (i == 0)
            hex.startNewSubPath (p);
        else
            hex.lineTo (p);
    }
    hex.closeSubPath();
    g.setColour (juce::Colour (0xff141416));
    g.fillPath (hex);
    g.setColour (juce::Colours::white.withAlpha (0.22f));
    // Shifted down by 0.6 so the light falls on the socket's lower lip.
    g.strokePath (hex, juce::PathStrokeType (0.7f), juce::AffineTransform::translation (0.0f, 0.6f));
}

void lamp (juce::Graphics& g, juce::Point<float> centre, float radius, juce::Colour colour, bool lit)
{
    auto lens = juce::Rectangle<float> (radius * 2.0f, radius * 2.0f).withCentre (centre);

    // Bezel.
    g.setGradientFill (juce::ColourGradient (juce::Colour (0xff0a0a0b), 0.0f, lens.getY() - 2.0f,
                                             juce::Colour (0xff5a5b5f), 0.0f, lens.getBottom() + 2.0f, false));
    g.fillEllipse (lens.expanded (radius * 0.28f + 1.0f));

    if (lit)
    {
        juce::Path halo;
        halo.addEllipse (lens);
        // Painted before the lens, which then covers the middle of the glow. A radius of 4.5 gives
        // ceil (6.3) = 7.
        texture::glow (g, halo, (int) std::ceil (radius * 1.4f), colour.withAlpha (0.8f));
        // The last argument makes the gradient radial: bright at the first point, darker towards
        // the lower right.
        g.setGradientFill (juce::ColourGradient (colour.brighter (0.9f), centre.x, centre.y - radius * 0.2f,
                                                 colour.darker (0.2f), centre.x + radius, centre.y + radius, true));
    }
    else
    {
        g.setGradientFill (juce::ColourGradient (colour.darker (2.2f).withMultipliedSaturation (0.7f), centre.x,
                                                 centre.y, juce::Colour (0xff0c0b0b), centre.x + radius,
                                                 centre.y + radius, true));
    }
    g.fillEllipse (lens);

    // Glass reflection at the top.
    auto shine = lens.reduced (radius * 0.3f).withHeight (radius * 0.6f).translated (0.0f, -radius * 0.22f);
    // For a radius of 10 the reflection spans 9.2 to 3.2 above the centre, so it stays inside the
    // lens.
    g.setGradientFill (juce::ColourGradient (juce::Colours::white.withAlpha (lit ? 0.55f : 0.28f), 0.0f, shine.getY(),
                                             juce::Colours::white.withAlpha (0.0f), 0.0f, shine.getBottom(), false));
    g.fillEllipse (shine);
}

void groove (juce::Graphics& g, juce::Line<float> line, float thickness)
{
    g.setColour (juce::Colours::white.withAlpha (0.08f));
    // Moved down by one thickness, so under a horizontal groove the light line touches the dark
    // one without overlapping it.
    g.drawLine (line.getStartX(), line.getStartY() + thickness, line.getEndX(), line.getEndY() + thickness, thickness);
    g.setColour (juce::Colours::black.withAlpha (0.55f));
    g.drawLine (line, thickness);
}
} // namespace artwork::hardware
