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

// A selector that turns between its steps: `frames` frames, the pointer sweeping the
// 270 degrees as on a continuous knob, every lamp of its `steps` dark. The editor lays
// the lamps of selectorLamps over it, lit as far as the value calls for.
juce::Image turningSelectorStrip (const orvex::geometry::Knob& look, int steps, int frames, std::uint64_t seed);

// The lit lamps of a selector with `steps` steps: one frame per step, that step's lamp
// lit on a clear ground, sized and placed as the selector's frames.
juce::Image selectorLamps (const orvex::geometry::Knob& look, int steps);
} // namespace artwork::knobs
