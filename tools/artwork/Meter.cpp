/*
 * Paints the level bar frames and the clip lamp as images in memory. levelStrip stacks its frames
 * top to bottom, giving drawBar a row offset and a fill from 0 to 1; drawBar paints each segment
 * dim and then its lit share, with segmentColour choosing the hue. Sizes come from the shared
 * geometry, so frame k starts at row k times the bar height.
 */
#include "Meter.h"

#include "Hardware.h"
#include "Palette.h"

#include "editor/Geometry.h"

#include <cmath>

namespace geometry = orvex::geometry;

namespace artwork::meter
{
namespace
{
constexpr int width = geometry::inputMeter.w;
constexpr int barHeight = geometry::meterBarHeight;
constexpr int frames = geometry::meterFrames;
constexpr int segmentPitch = geometry::meterSegmentPitch;
constexpr int segmentGap = geometry::meterSegmentGap;

void drawBar (juce::Graphics& g, int y, float fill)
{
    g.setColour (juce::Colour (0xff060607));
    g.fillRect (0, y, width, barHeight);

    const auto litWidth = fill * (float) width;
    for (int x = 0; x < width; x += segmentPitch)
    {
        const auto segment = juce::Rectangle<float> ((float) x + 1.0f, (float) y + 2.0f,
                                                     (float) (segmentPitch - segmentGap), (float) barHeight - 4.0f);
        const auto colour = segmentColour (((float) x + segment.getWidth() * 0.5f) / (float) width);

        g.setColour (colour.withMultipliedBrightness (0.22f).withMultipliedSaturation (0.6f));
        g.fillRect (segment);

        // Lit part of the segment: the bar moves smoothly, not a segment at a time.
        const auto lit = segment.withWidth (juce::jlimit (0.0f, segment.getWidth(), litWidth - segment.getX()));
        // The clamp gives 0 for segments the fill has not reached and the full width for those it
        // has passed: a segment at x 21 with litWidth 24 lights 3 pixels.
        if (lit.getWidth() > 0.0f)
        {
            g.setGradientFill (juce::ColourGradient (colour.brighter (0.5f), 0.0f, segment.getY(), colour.darker (0.25f),
                                                     0.0f, segment.getBottom(), false));
            g.fillRect (lit);
        }

        // Glass highlight on the upper half of every segment.
        g.setColour (juce::Colours::white.withAlpha (0.07f));
        g.fillRect (segment.withHeight (segment.getHeight() * 0.4f));
    }
}
} // namespace

// The limits fit a linear scale from -20 dB at 0 to 0 dB at 1: (-6 + 20) / 20 = 0.70 and (-2 + 20)
// / 20 = 0.90. A value exactly on a limit takes the higher colour.
juce::Colour segmentColour (float proportion)
{
    // -20 .. -6 dB green, -6 .. -2 dB yellow, above -2 dB red.
    if (proportion < 0.70f)
        return palette::green;
    if (proportion < 0.90f)
        return palette::yellow;
    return palette::red;
}

juce::Image levelStrip()
{
    juce::Image strip (juce::Image::ARGB, width, barHeight * frames, true);
    juce::Graphics g (strip);
    // Dividing by frames - 1 makes the last frame exactly full; this needs at least two frames.
    for (int k = 0; k < frames; ++k)
        drawBar (g, k * barHeight, (float) k / (float) (frames - 1));
    return strip;
}

juce::Image clipLamp()
{
    juce::Image image (juce::Image::ARGB, 26, 52, true);
    juce::Graphics g (image);
    hardware::lamp (g, { 13.0f, 13.0f }, 8.5f, palette::red, false);
    {
        juce::Graphics::ScopedSaveState save (g);
        // The clip keeps the lit lamp's paint out of the dark half above.
        g.reduceClipRegion (0, 26, 26, 26);
        hardware::lamp (g, { 13.0f, 39.0f }, 8.5f, palette::red, true);
    }
    return image;
}
} // namespace artwork::meter
