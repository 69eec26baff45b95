/*
 * Paints the two dialog pictures that cover the whole canvas. Each starts as a transparent image,
 * goes through frame for the dimmed surround and the decorated panel, then through prompt for its
 * question, and last gets its own recess for the name. Later steps paint over earlier ones, so the
 * order of calls decides what stays visible. Positions are canvas pixels taken from the shared
 * geometry or measured from the panel's edges.
 */
#include "Overlays.h"

#include "Hardware.h"
#include "Palette.h"
#include "Text.h"
#include "Texture.h"

#include "editor/Geometry.h"

namespace geometry = orvex::geometry;

namespace artwork::overlays
{
namespace
{
// The justification is left at its default, so text in this style is centred in the area it is
// given.
Text::Style style (float height, juce::Colour colour, float kerning, float weight)
{
    Text::Style s;
    s.height = height;
    s.colour = colour;
    s.kerning = kerning;
    s.weight = weight;
    s.shadow = 0.7f;
    return s;
}

// The dimmed surround and the panel with its title; returns the panel's area.
juce::Rectangle<float> frame (juce::Image& image, juce::Graphics& g, const juce::String& titleText, std::uint64_t seed)
{
    // About 85 % opaque grey: the window shows through, dimmed.
    g.fillAll (juce::Colour (0xff1a1b1e).withAlpha (0.85f));

    const auto panel = geometry::dialogPanel.bounds();
    juce::Path panelPath;
    panelPath.addRoundedRectangle (panel, 12.0f);
    // The shadow is filled under the whole panel shape as well as around it, so it has to come
    // before the opaque panel that hides its middle.
    texture::softShadow (g, panelPath, { 0.0f, 10.0f }, 24, juce::Colours::black.withAlpha (0.8f));

    // The panel itself is opaque: clear the surround's tint first.
    {
        juce::Graphics::ScopedSaveState save (g);
        g.reduceClipRegion (panelPath);
        g.setColour (palette::faceplate);
        g.fillRect (panel);
    }
    // This works on the image's pixels, not through g. It follows the opaque fill because shading
    // is scaled by a pixel's alpha, and precedes the gradient, which is translucent and lets the
    // grain show through.
    texture::brushed (image, panel.getSmallestIntegerContainer(), 5.0f, seed);
    {
        juce::Graphics::ScopedSaveState save (g);
        g.reduceClipRegion (panelPath);
        g.setGradientFill (juce::ColourGradient (juce::Colour (0xff3a3c41), 0.0f, panel.getY(), juce::Colour (0xff1f2023),
                                                 0.0f, panel.getBottom(), false));
        // Set after the gradient, since choosing a new fill replaces the opacity along with it.
        g.setOpacity (0.55f);
        g.fillRect (panel);
        g.setOpacity (1.0f);
        g.setColour (juce::Colours::white.withAlpha (0.18f));
        g.drawRoundedRectangle (panel.reduced (1.5f), 11.0f, 1.5f);
    }
    g.setColour (juce::Colours::black);
    // A stroke straddles its path, so the half-pixel inset makes the 1-pixel line cover just the
    // outermost pixel of the panel.
    g.drawRoundedRectangle (panel.reduced (0.5f), 12.0f, 1.0f);

    const auto titleArea = juce::Rectangle<float> (panel.getX(), panel.getY() + 80.0f, panel.getWidth(), 56.0f);
    Text::draw (g, titleText, titleArea, style (40.0f, palette::legend, 0.2f, 0.8f));
    g.setColour (palette::accent);
    g.fillRect (juce::Rectangle<float> (90.0f, 3.0f).withCentre ({ panel.getCentreX(), titleArea.getBottom() + 14.0f }));

    // Screw centres sit 22 pixels in from both edges. The last argument follows x, so the left
    // pair and the right pair get different values.
    for (const auto& corner : { panel.getTopLeft() + juce::Point<float> (22.0f, 22.0f),
                                panel.getTopRight() + juce::Point<float> (-22.0f, 22.0f),
                                panel.getBottomLeft() + juce::Point<float> (22.0f, -22.0f),
                                panel.getBottomRight() + juce::Point<float> (-22.0f, -22.0f) })
        hardware::screw (g, corner, 7.0f, corner.x * 0.01f);

    // Maker's mark along the bottom.
    hardware::groove (g, { panel.getX() + 60.0f, panel.getBottom() - 92.0f, panel.getRight() - 60.0f,
                           panel.getBottom() - 92.0f });
    Text::draw (g, juce::String::fromUTF8 ("Orvex Plate  \u00b7  Quillmar Audio"),
                { panel.getX(), panel.getBottom() - 78.0f, panel.getWidth(), 40.0f },
                style (20.0f, palette::scale.withMultipliedBrightness (0.8f), 0.1f, 0.2f));

    return panel;
}

// The y is a canvas row, not an offset from the panel; only the horizontal extent comes from the
// panel.
void prompt (juce::Graphics& g, const juce::String& text, float y)
{
    const auto panel = geometry::dialogPanel.bounds();
    Text::draw (g, text, { panel.getX(), y, panel.getWidth(), 40.0f }, style (28.0f, palette::scale, 0.02f, 0.2f));
}
} // namespace

juce::Image savePresetWindow()
{
    juce::Image image (juce::Image::ARGB, geometry::canvasWidth, geometry::canvasHeight, true);
    juce::Graphics g (image);
    // The seed is fixed so the brushed grain repeats from run to run, and differs from the other
    // dialog's so the two panels do not share a pattern.
    frame (image, g, "SAVE USER PRESET", 0x5eed0101);
    prompt (g, "Name of the new preset", 410.0f);

    // Seat for the white name field that the editor lays over it.
    const auto field = geometry::nameEditor.bounds();
    // The recess is 5 pixels larger on each side, which leaves a dark rim once the white field is
    // painted over it.
    hardware::recess (g, field.expanded (5.0f), 6.0f, palette::well, 0.6f);
    g.setColour (juce::Colours::white);
    g.fillRect (field);
    return image;
}

juce::Image deletePresetWindow()
{
    juce::Image image (juce::Image::ARGB, geometry::canvasWidth, geometry::canvasHeight, true);
    juce::Graphics g (image);
    frame (image, g, "DELETE USER PRESET", 0x5eed0102);
    prompt (g, "Delete this preset for good?", 410.0f);

    // Band behind the preset name that the editor prints in white.
    const auto name = geometry::presetNameLabel.bounds().reduced (150.0f, 4.0f);
    // The 150-pixel inset on both sides makes the band 300 pixels narrower than the label it
    // backs.
    hardware::recess (g, name, 8.0f, palette::well, 0.6f);
    return image;
}
} // namespace artwork::overlays
