#pragma once

#include "catalogue/ParameterTable.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <optional>

// The value-tree type of the parameter tree, also the root tag of saved states and presets.
inline const juce::Identifier parameterTreeType { "op" };

// The host's parameters, made from the parameter table in its order. Each formats its
// value with valueToText and reads a host's typed text with textToValue; text that gives
// no value leaves the parameter where it is.
juce::AudioProcessorValueTreeState::ParameterLayout createParameterLayout();

namespace orvex
{
// A parameter's value as the host and the panel show it.
juce::String valueToText (Parameter, float value);

// The plain value a text names, in the units the parameter shows, with or without the unit
// ("40", "40%", "-6 dB", "120 ms", "5k", "5 kHz", "Off", "2.5 s", "emt"); case and spaces do
// not matter. Percentages are of the shown scale (Width "150%" is 1.5, Drive "0%" is 1).
// A number outside the range is returned as it is (each caller has its rule for that);
// text that does not parse, a Time between two steps and a name that is no plate give none.
std::optional<float> textToValue (Parameter, const juce::String& text);

// The values a parameter takes, as a user would write them: "1 s, 2 s, ..." for Time,
// the plates' names for Plate, "on or off", or the range with its unit.
juce::String acceptedValues (Parameter);
} // namespace orvex
