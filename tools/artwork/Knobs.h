#pragma once

#include "editor/Geometry.h"

#include <juce_graphics/juce_graphics.h>

namespace artwork::knobs
{
// A continuous knob: `frames` frames stacked top to bottom, the pointer and the
// lit value ring sweeping 270 degrees from the first frame to the last. A
// bipolar ring lights from twelve o'clock outwards.
juce::Image rotaryStrip (const orvex::geometry::Knob& look, int frames, bool bipolar, std::uint64_t seed);

// A stepped selector: one frame per position, the positions spread over the
// same 270 degrees, the lamp of the chosen position lit.
juce::Image selectorStrip (const orvex::geometry::Knob& look, int positions, std::uint64_t seed);
} // namespace artwork::knobs
