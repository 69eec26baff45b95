#pragma once

#include <juce_graphics/juce_graphics.h>

namespace artwork::presetbar
{
// The closed preset box, 730 x 64: a dark display window with a drop arrow;
// the preset name is drawn over it by the editor.
juce::Image dropdown();

enum class Icon
{
    save,
    remove,
    previous,
    next
};

// A 40 x 40 light-grey icon on a transparent ground.
juce::Image icon (Icon which);
} // namespace artwork::presetbar
