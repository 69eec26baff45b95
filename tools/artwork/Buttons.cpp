/*
 * Renders push buttons as transparent ARGB pictures. Each is a raised plate from hardware with a
 * word drawn over it by Text. stateButton stacks two such plates in one bitmap through
 * drawStateHalf, released above pressed, so a user of the picture shows one 50-pixel half at a
 * time.
 */
#include "Buttons.h"

#include "Hardware.h"
#include "Palette.h"
#include "Text.h"
#include "Texture.h"

namespace artwork::buttons
{
namespace
{
void drawStateHalf (juce::Graphics& g, juce::Rectangle<float> area, const juce::String& word, juce::Colour lampColour,
                    bool on)
{
    // The inset leaves clear room round the cap for the shadow that raised() casts outside it.
    auto cap = area.reduced (6.0f, 5.0f);
    if (on)
    {
        // Pressed in: sits lower, less light on it.
        cap = cap.translated (0.0f, 1.0f);
        hardware::raised (g, cap, 5.0f, juce::Colour (0xff303135), juce::Colour (0xff1f2023));
    }
    else
    {
        hardware::raised (g, cap, 5.0f, juce::Colour (0xff45464b), juce::Colour (0xff26272a));
    }

    // With area.getX() at 0 the cap starts at x = 6, so the lamp centre is at 20 and the word's
    // box starts at 29, just past the bezel, which ends near 26.8.
    const auto lampCentre = juce::Point<float> (cap.getX() + 14.0f, cap.getCentreY());
    hardware::lamp (g, lampCentre, 4.5f, lampColour, on);

    Text::Style style;
    style.height = 16.0f;
    style.kerning = 0.04f;
    style.colour = on ? palette::legend : palette::legend.withMultipliedBrightness (0.72f);
    style.weight = 0.5f;
    style.shadow = 0.6f;
    style.justification = juce::Justification::centred;
    Text::draw (g, word, cap.withLeft (lampCentre.x + 9.0f).withTrimmedRight (3.0f), style);
}
} // namespace

juce::Image stateButton (const juce::String& word, juce::Colour lampColour)
{
    juce::Image image (juce::Image::ARGB, 129, 100, true);
    juce::Graphics g (image);
    drawStateHalf (g, { 0.0f, 0.0f, 129.0f, 50.0f }, word, lampColour, false);
    drawStateHalf (g, { 0.0f, 50.0f, 129.0f, 50.0f }, word, lampColour, true);
    return image;
}

juce::Image dialogButton (const juce::String& word, juce::Colour accent)
{
    juce::Image image (juce::Image::ARGB, 227, 68, true);
    juce::Graphics g (image);
    const auto area = juce::Rectangle<float> (0.0f, 0.0f, 227.0f, 68.0f).reduced (6.0f, 6.0f);
    hardware::raised (g, area, 7.0f, juce::Colour (0xff47484d), juce::Colour (0xff27282b));

    // Accent strip along the bottom edge.
    g.setColour (accent);
    // The last 7 pixels of the cap less their lower 4 leave a strip 3 high: the cap ends at y =
    // 62, the strip runs from 55 to 58.
    g.fillRoundedRectangle (area.reduced (14.0f, 0.0f).removeFromBottom (7.0f).withTrimmedBottom (4.0f), 1.5f);

    Text::Style style;
    style.height = 30.0f;
    style.kerning = 0.12f;
    style.colour = palette::legend;
    style.weight = 0.6f;
    style.shadow = 0.7f;
    Text::draw (g, word, area.withTrimmedBottom (4.0f), style);
    return image;
}
} // namespace artwork::buttons
