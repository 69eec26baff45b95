#pragma once

#include <juce_graphics/juce_graphics.h>

// The opaque panel in the middle of a preset overlay: 1023 x 628, centred.
inline juce::Rectangle<int> dialogPanel (juce::Rectangle<int> overlay) noexcept
{
    constexpr int width = 1023;
    constexpr int height = 628;
    return { overlay.getX() + (overlay.getWidth() - width) / 2, overlay.getY() + (overlay.getHeight() - height) / 2,
             width, height };
}
