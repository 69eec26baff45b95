#pragma once

#include <juce_core/juce_core.h>

namespace orvex
{
// True when a preset name can be turned into "<name>.preset" inside a preset
// folder without reaching anything outside it: not blank, no path separator,
// no leading dot (which also rules out "." and ".."), no control character.
// Names come from the user's typing and from restored host states.
bool isSafePresetName (const juce::String& name);
} // namespace orvex
