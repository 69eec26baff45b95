#pragma once

#include <juce_core/juce_core.h>

namespace artwork::preview
{
// Composes the written pictures the way the editor shows them (controls at
// their default settings, one meter busy, the save overlay beside) into one
// PNG for a person to look at. Returns false when a picture is missing.
bool write (const juce::File& pictures, const juce::File& destination);
} // namespace artwork::preview
