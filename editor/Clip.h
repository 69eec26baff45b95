#pragma once

#include "editor/StalledLevels.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <array>
#include <atomic>

// A clip lamp: lit while either channel of its level pair is above 0 dBFS.
// The picture holds the unlit lamp above and the lit lamp below; the lamp
// repaints on every vertical blank of its display.
class Clip : public juce::Component
{
public:
    // With a block count, the lamp goes dark when no block has arrived for a while.
    Clip (std::atomic<float>& left, std::atomic<float>& right, const std::atomic<std::uint32_t>* blockCount = nullptr);

    void paint (juce::Graphics&) override;

private:
    juce::Image clipImage;
    std::array<std::atomic<float>*, 2> levels;
    StalledLevels stall;
    juce::VBlankAttachment vBlank;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Clip)
};
