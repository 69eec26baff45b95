#pragma once

#include <juce_graphics/juce_graphics.h>

namespace artwork::meter
{
// Level bars: the meter's frames of one bar each (editor/Geometry.h), frame 0
// dark, each further frame lighting the segmented bar a step further, green,
// then yellow, then red.
juce::Image levelStrip();

// The clip lamp: 26 x 26 dark above, lit below.
juce::Image clipLamp();

// Colour of the bar at `proportion` of its length.
juce::Colour segmentColour (float proportion);
} // namespace artwork::meter
