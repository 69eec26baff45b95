/*
 * Turns two shared level atomics into bars cut from a filmstrip. Each paint moves the shown levels
 * one step towards the current ones, so the speed of the fall depends on how often the meter is
 * painted.
 */
#include "editor/GainMeter.h"

#include "editor/Geometry.h"

#include <BinaryData.h>

#include <cmath>

namespace
{
namespace geometry = orvex::geometry;
constexpr int lastFrame = geometry::meterFrames - 1;
constexpr float floorDecibels = geometry::meterFloorDb;
constexpr double releaseCoefficient = 0.03;
constexpr float silenceDecibels = -100.0f; // the processor's floor
} // namespace

GainMeter::GainMeter (std::atomic<float>& left, std::atomic<float>& right,
                      const std::atomic<std::uint32_t>* blockCount)
    : meterImage (juce::ImageCache::getFromMemory (BinaryData::meter_png, BinaryData::meter_pngSize)),
      levels { &left, &right },
      stall (blockCount),
      vBlank (this, [this] { repaint(); })
{
}

int GainMeter::frameFor (float decibels) noexcept
{
    // Written so that a NaN shows the empty bar.
    if (! (decibels >= floorDecibels))
        return 0;
    // Maps the floor to frame 0 and 0 dB to the last: -10 dB gives 10 * 146 / 20 = frame 73.
    // Louder levels are held at 146, inside the strip.
    return static_cast<int> ((juce::jmin (decibels, 0.0f) - floorDecibels) * static_cast<float> (lastFrame) / -floorDecibels);
}

void GainMeter::paint (juce::Graphics& g)
{
    // Asked once per paint, so both channels share the answer.
    const bool silent = stall.stalled();
    for (size_t channel = 0; channel < 2; ++channel)
    {
        const float level = silent ? silenceDecibels : levels[channel]->load();
        float& shown = displayLevel[channel];
        // From 0 dB towards silence the first paint falls by 3 dB, to -3.
        const double coefficient = level > shown ? 1.0 : releaseCoefficient;
        shown = static_cast<float> (shown + (static_cast<double> (level) - shown) * coefficient);

        // A non-finite level would otherwise stick in the shown value for good.
        if (std::isnan (shown))
            shown = floorDecibels;
    }

    const int width = getWidth();
    const int bar = geometry::meterBarHeight;
    // Frame 73 starts at row 73 * 18 = 1314 of the strip.
    g.drawImage (meterImage, 0, 0, width, bar, 0, frameFor (displayLevel[0]) * bar, width, bar, false);
    g.drawImage (meterImage, 0, geometry::meterRightBarY, width, bar, 0, frameFor (displayLevel[1]) * bar, width, bar,
                 false);
}
