#include "editor/TimeSelectorStyle.h"

#include <algorithm>
#include <cmath>

namespace
{
namespace catalogue = orvex::catalogue;

// A lamp between steps never reaches full light: from this at the far neighbour's end ...
constexpr float dimmest = 0.15f;
// ... to this next to it.
constexpr float dimBrightest = 0.6f;
} // namespace

std::array<float, catalogue::numTimes> timeLampLevels (double position)
{
    std::array<float, catalogue::numTimes> levels {};
    if (const int step = catalogue::stepAt (catalogue::decayCentiseconds (position)); step >= 0)
    {
        levels[(size_t) step] = 1.0f;
        return levels;
    }
    const auto held = std::clamp (position, 0.0, (double) (catalogue::numTimes - 1));
    const auto below = catalogue::segmentAt (held);
    const auto towardsAbove = (float) (held - below);
    levels[(size_t) below] = dimmest + (dimBrightest - dimmest) * (1.0f - towardsAbove);
    levels[(size_t) below + 1] = dimmest + (dimBrightest - dimmest) * towardsAbove;
    return levels;
}

TimeSelectorStyle::TimeSelectorStyle (juce::Image knobFrames, juce::Image lampFrames)
    : Style (std::move (knobFrames)), lamps (std::move (lampFrames))
{
}

void TimeSelectorStyle::drawRotarySlider (juce::Graphics& g, int, int, int, int, float sliderPosProportional, float,
                                          float, juce::Slider& slider)
{
    // The nearest frame, not the one below: each step has a frame of its own.
    drawFrame (g, juce::roundToInt (sliderPosProportional * (float) (orvex::geometry::timeFrames - 1)));

    const int width = lamps.getWidth();
    const int height = lamps.getHeight() / orvex::geometry::timeLampFrames;
    const auto levels = timeLampLevels (slider.getValue());
    for (int step = 0; step < (int) levels.size(); ++step)
        if (levels[(size_t) step] > 0.0f)
        {
            g.setOpacity (levels[(size_t) step]);
            g.drawImage (lamps, 0, 0, width, height, 0, step * height, width, height, false);
        }
}
