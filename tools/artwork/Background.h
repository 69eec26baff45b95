#pragma once

#include <juce_graphics/juce_graphics.h>

namespace artwork::background
{
// The 1826 x 1018 faceplate (RGB, no alpha) with every legend and scale printed
// round the places where the editor puts its controls.
juce::Image faceplate();
} // namespace artwork::background
