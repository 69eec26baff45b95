/*
 * Finds the selector step under a point by rebuilding where the lamps and names lie and testing
 * each in turn. Each step's lamp is tried before its name, and the lowest matching step wins where
 * areas overlap.
 */
#include "editor/SelectorSteps.h"

namespace
{
namespace geometry = orvex::geometry;

// How far round a lamp or a name a click still counts.
constexpr float lampReach = 11.0f;
// Added on every side, so a name's click box is 10 wider and 10 taller than the name.
constexpr float nameMargin = 5.0f;
// The legends' extra kerning on the panel.
constexpr float legendKerning = 0.02f;
} // namespace

int selectorStepAt (const geometry::Place& selector, const juce::StringArray& legends, const juce::Font& skinFont,
                    juce::Point<float> canvasPoint)
{
    const auto& look = geometry::selectorKnob;
    const auto centre = selector.bounds().getPosition() + look.centre();
    auto font = skinFont.withHeight (look.legendHeight);
    font.setExtraKerningFactor (legendKerning);

    for (int step = 0; step < legends.size(); ++step)
    {
        const auto angle = geometry::selectorAngle (step, legends.size());
        if (geometry::polar (centre, geometry::selectorLampRing, angle).getDistanceFrom (canvasPoint) <= lampReach)
            return step;

        // Kerning is added after every letter, the last included. One letter's share, the height
        // times the factor, is taken off to leave the visible width.
        const auto width = font.getStringWidthFloat (legends[step]) - look.legendHeight * legendKerning;
        const auto height = look.legendHeight * 0.75f;
        const auto box = juce::Rectangle<float> (width, height)
                             .withCentre (geometry::legendCentre (centre, look.legendRadius, angle, width, height))
                             .expanded (nameMargin);
        if (box.contains (canvasPoint))
            return step;
    }
    return -1;
}
