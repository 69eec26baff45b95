/*
 * Draws the closed preset box and the 40 x 40 icons as transparent images. dropdown builds up
 * layers from bezel to glass, inner shadow, reflection and arrow. icon picks a path from one of
 * the helpers, then gives each shape the same shadow and gradient, so the helpers supply only
 * outlines. Cut-outs in those outlines rely on the even-odd fill rule.
 */
#include "PresetBar.h"

#include "Hardware.h"
#include "Palette.h"
#include "Texture.h"

namespace artwork::presetbar
{
juce::Image dropdown()
{
    juce::Image image (juce::Image::ARGB, 730, 64, true);
    juce::Graphics g (image);
    const auto area = juce::Rectangle<float> (0.0f, 0.0f, 730.0f, 64.0f).reduced (2.0f);

    // Bezel, then the display glass inside it.
    g.setGradientFill (juce::ColourGradient (juce::Colour (0xff111214), 0.0f, area.getY(), juce::Colour (0xff4a4b50),
                                             0.0f, area.getBottom(), false));
    g.fillRoundedRectangle (area, 8.0f);
    const auto glass = area.reduced (3.0f);
    g.setGradientFill (juce::ColourGradient (juce::Colour (0xff0b0c0e), 0.0f, glass.getY(), juce::Colour (0xff17181b),
                                             0.0f, glass.getBottom(), false));
    g.fillRoundedRectangle (glass, 6.0f);

    {
        juce::Graphics::ScopedSaveState save (g);
        juce::Path glassPath;
        glassPath.addRoundedRectangle (glass, 6.0f);
        // Limits the shadow and the reflection to the rounded glass, so only the part of the
        // shadow that falls inwards shows.
        g.reduceClipRegion (glassPath);
        juce::Path outside;
        outside.addRectangle (glass.expanded (30.0f));
        // With even-odd filling the glass becomes a hole in the larger rectangle, and the blurred
        // surround then darkens the glass from its edges. The 30-pixel margin keeps the
        // rectangle's own outer fade away: radius 6 blurs over 9 pixels and the offset adds 3.
        outside.setUsingNonZeroWinding (false);
        outside.addRoundedRectangle (glass, 6.0f);
        texture::softShadow (g, outside, { 0.0f, 3.0f }, 6, juce::Colours::black.withAlpha (0.9f));
        // A faint reflection across the upper part of the glass.
        g.setGradientFill (juce::ColourGradient (juce::Colours::white.withAlpha (0.06f), 0.0f, glass.getY(),
                                                 juce::Colours::white.withAlpha (0.0f), 0.0f, glass.getCentreY(), false));
        g.fillRect (glass.withHeight (glass.getHeight() * 0.5f));
    }

    // Divider and drop arrow in the right-hand 39 pixels that the label leaves free.
    const auto arrowArea = juce::Rectangle<float> (691.0f, 0.0f, 39.0f, 64.0f);
    hardware::groove (g, { arrowArea.getX(), 12.0f, arrowArea.getX(), 52.0f });
    juce::Path arrow;
    const auto c = arrowArea.getCentre().translated (-2.0f, 1.0f);
    // The centre is (708.5, 33), so the arrow spans x 700.5 to 716.5 and y 28.5 to 38.5, pointing
    // down.
    arrow.addTriangle (c.x - 8.0f, c.y - 4.5f, c.x + 8.0f, c.y - 4.5f, c.x, c.y + 5.5f);
    g.setColour (palette::accent);
    g.fillPath (arrow);
    return image;
}

namespace
{
juce::Path savePath()
{
    // A floppy disk.
    juce::Path p;
    p.startNewSubPath (8.0f, 7.0f);
    p.lineTo (27.0f, 7.0f);
    p.lineTo (33.0f, 13.0f);
    p.lineTo (33.0f, 33.0f);
    p.lineTo (7.0f, 33.0f);
    p.lineTo (7.0f, 8.0f);
    p.closeSubPath();
    // Even-odd filling turns the first two rectangles into holes in the body. The third lies
    // inside the first, so it is covered three times and comes out solid again.
    p.setUsingNonZeroWinding (false);
    p.addRectangle (12.0f, 10.0f, 13.0f, 8.0f);
    p.addRectangle (11.0f, 22.0f, 18.0f, 8.0f);
    p.addRectangle (20.5f, 11.5f, 3.0f, 5.0f);
    return p;
}

juce::Path deletePath()
{
    // A bin with its lid.
    juce::Path p;
    p.addRoundedRectangle (7.0f, 9.0f, 26.0f, 3.5f, 1.0f);
    p.addRoundedRectangle (16.0f, 5.0f, 8.0f, 3.5f, 1.0f);
    juce::Path can;
    can.startNewSubPath (10.0f, 14.5f);
    can.lineTo (30.0f, 14.5f);
    can.lineTo (28.0f, 34.0f);
    can.lineTo (12.0f, 34.0f);
    can.closeSubPath();
    p.addPath (can);
    // The slots lie wholly inside the can and become holes. Lid and handle do not overlap, as the
    // handle ends at y 8.5 and the lid starts at 9, so both stay solid.
    p.setUsingNonZeroWinding (false);
    for (const auto x : { 15.0f, 19.0f, 23.0f })
        p.addRoundedRectangle (x, 18.0f, 2.0f, 12.5f, 1.0f);
    return p;
}

juce::Path arrowPath (bool left)
{
    juce::Path p;
    p.addTriangle (14.0f, 8.0f, 14.0f, 32.0f, 31.0f, 20.0f);
    // Mirrors the right-hand arrow within the 40-pixel icon by x to 40 - x: the tip moves from 31
    // to 9 and the base from 14 to 26.
    if (left)
        p.applyTransform (juce::AffineTransform::scale (-1.0f, 1.0f).translated (40.0f, 0.0f));
    return p;
}
} // namespace

juce::Image icon (Icon which)
{
    juce::Image image (juce::Image::ARGB, 40, 40, true);
    juce::Graphics g (image);

    juce::Path shape;
    switch (which)
    {
        case Icon::save: shape = savePath(); break;
        case Icon::remove: shape = deletePath(); break;
        case Icon::previous: shape = arrowPath (true); break;
        case Icon::next: shape = arrowPath (false); break;
    }

    // Drawn first so that the icon covers the shadow's middle; holes in the shape let it show.
    texture::softShadow (g, shape, { 0.0f, 1.5f }, 2, juce::Colours::black.withAlpha (0.8f));
    g.setGradientFill (juce::ColourGradient (juce::Colour (0xffeeede8), 0.0f, 5.0f, juce::Colour (0xffa9aaad), 0.0f,
                                             35.0f, false));
    g.fillPath (shape);
    return image;
}
} // namespace artwork::presetbar
