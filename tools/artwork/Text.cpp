#include "Text.h"

#include "editor/Geometry.h"

#include <cmath>

namespace artwork
{
namespace
{
// A hyphen before a digit is a negative number's sign: drawn as the true minus sign, whose
// bar matches the plus', where the hyphen's would be a faint dash at scale sizes.
juce::String withMinusSigns (const juce::String& text)
{
    juce::String result;
    for (auto p = text.getCharPointer(); ! p.isEmpty(); ++p)
    {
        const auto c = *p;
        result += (c == '-' && juce::CharacterFunctions::isDigit (*(p + 1))) ? (juce::juce_wchar) 0x2212 : c;
    }
    return result;
}
} // namespace

juce::Typeface::Ptr& Text::typeface()
{
    static juce::Typeface::Ptr face;
    return face;
}

bool Text::loadTypeface (const juce::File& fontFile)
{
    juce::MemoryBlock data;
    if (! fontFile.loadFileAsData (data) || data.getSize() == 0)
        return false;
    typeface() = juce::Typeface::createSystemTypefaceFor (data.getData(), data.getSize());
    return typeface() != nullptr;
}

void Text::releaseTypeface()
{
    typeface() = nullptr;
}

juce::Font Text::font (float height, float extraKerning)
{
    jassert (typeface() != nullptr);
    juce::Font f (typeface());
    f.setHeight (height);
    f.setExtraKerningFactor (extraKerning);
    return f;
}

float Text::width (const juce::String& text, float height, float extraKerning)
{
    // The kerning is added after every glyph; the last one's does not count.
    return font (height, extraKerning).getStringWidthFloat (withMinusSigns (text)) - height * extraKerning;
}

void Text::draw (juce::Graphics& g, const juce::String& text, juce::Rectangle<float> area, const Style& style)
{
    juce::GlyphArrangement glyphs;
    glyphs.addLineOfText (font (style.height, style.kerning), withMinusSigns (text), 0.0f, 0.0f);
    glyphs.justifyGlyphs (0, glyphs.getNumGlyphs(), area.getX(), area.getY(), area.getWidth(), area.getHeight(),
                          style.justification);

    juce::Path outline;
    glyphs.createPath (outline);

    auto paint = [&] (juce::Colour colour, float dy)
    {
        auto placed = juce::AffineTransform::translation (0.0f, dy);
        g.setColour (colour);
        g.fillPath (outline, placed);
        if (style.weight > 0.0f)
            g.strokePath (outline, juce::PathStrokeType (style.weight), placed);
    };

    if (style.shadow > 0.0f)
        paint (juce::Colours::black.withAlpha (style.shadow), 1.0f);
    paint (style.colour, 0.0f);
}

void Text::drawAround (juce::Graphics& g, const juce::String& text, juce::Point<float> centre, float radius,
                       float angle, const Style& style)
{
    const auto w = width (text, style.height, style.kerning);
    const auto h = style.height * 0.75f; // about the cap height plus a little
    auto boxStyle = style;
    boxStyle.justification = juce::Justification::centred;
    draw (g, text, juce::Rectangle<float> (w + 40.0f, style.height * 2.0f)
                       .withCentre (orvex::geometry::legendCentre (centre, radius, angle, w, h)),
          boxStyle);
}
} // namespace artwork
