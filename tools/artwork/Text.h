#pragma once

#include <juce_graphics/juce_graphics.h>

namespace artwork
{
// The skin typeface, loaded once from the font file that ships with the plug-in,
// and the one text-drawing routine every picture uses.
class Text
{
public:
    static bool loadTypeface (const juce::File& fontFile);
    static void releaseTypeface();

    static juce::Font font (float height, float extraKerning = 0.0f);

    static float width (const juce::String& text, float height, float extraKerning = 0.0f);

    struct Style
    {
        float height = 20.0f;
        juce::Colour colour;
        float kerning = 0.0f;
        float weight = 0.0f;     // outline thickness added to thicken the strokes
        float shadow = 0.0f;     // alpha of a dark copy one pixel below, 0 for none
        juce::Justification justification = juce::Justification::centred;
    };

    // Draws one line of text placed in `area` by the style's justification.
    static void draw (juce::Graphics& g, const juce::String& text, juce::Rectangle<float> area, const Style& style);

    // Draws text so that its box touches the circle of `radius` around `centre`
    // at `angle` (radians, clockwise from twelve o'clock): scale legends round a knob.
    static void drawAround (juce::Graphics& g, const juce::String& text, juce::Point<float> centre, float radius,
                            float angle, const Style& style);

private:
    static juce::Typeface::Ptr& typeface();
};
} // namespace artwork
