#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

namespace orvex
{
// Turns a saved state or preset document into a tree that can replace the
// parameter state. Returns an invalid tree when the root tag is not the
// parameter tree's type (compared without regard to case). The result has the
// live tree's exact type and carries the document's attributes and children,
// except that a parameter "value" which is not a finite number is replaced by
// that parameter's current value (so the parameter stays as it was), and a
// finite value outside the parameter's range is clamped into it.
juce::ValueTree restorableState (const juce::XmlElement& document, const juce::AudioProcessorValueTreeState& parameters);
} // namespace orvex
