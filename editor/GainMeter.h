#pragma once

#include "editor/Geometry.h"
#include "editor/StalledLevels.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <array>
#include <atomic>

// A stereo level meter: two horizontal bars (left above, right below) cut from
// the meter filmstrip, which covers the meter's floor (empty) to 0 dB (full). The shown value
// follows a rise at once and falls by 3 % of the remaining distance per paint;
// the meter repaints on every vertical blank of its display.
class GainMeter : public juce::Component
{
public:
    // With a block count, levels older than a stall read as silence (StalledLevels.h).
    GainMeter (std::atomic<float>& left, std::atomic<float>& right,
               const std::atomic<std::uint32_t>* blockCount = nullptr);

    void paint (juce::Graphics&) override;

    // The filmstrip frame that shows a level in dB.
    static int frameFor (float decibels) noexcept;

private:
    juce::Image meterImage;
    std::array<std::atomic<float>*, 2> levels;
    StalledLevels stall;
    std::array<float, 2> displayLevel { orvex::geometry::meterFloorDb, orvex::geometry::meterFloorDb };
    juce::VBlankAttachment vBlank;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (GainMeter)
};
