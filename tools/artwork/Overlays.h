#pragma once

#include <juce_graphics/juce_graphics.h>

namespace artwork::overlays
{
// Full-canvas overlays: translucent grey round an opaque, centred 1023 x 628
// dialog panel.
juce::Image savePresetWindow();
juce::Image deletePresetWindow();
} // namespace artwork::overlays
