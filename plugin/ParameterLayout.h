#pragma once

#include "plugin/ParameterTable.h"

#include <juce_audio_processors/juce_audio_processors.h>

// The value-tree type of the parameter tree, also the root tag of saved states and presets.
inline const juce::Identifier parameterTreeType { "op" };

// The host's parameters, made from the parameter table in its order.
juce::AudioProcessorValueTreeState::ParameterLayout createParameterLayout();

namespace orvex
{
// A parameter's value as the host and the panel show it.
juce::String valueToText (Parameter, float value);
} // namespace orvex
