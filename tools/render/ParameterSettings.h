#pragma once

#include "catalogue/ParameterTable.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <optional>

// Sets the processor's parameters from command-line text and preset files,
// rejecting anything the parameter could not take as given. Names, units, plates,
// times and ranges all come from the parameter table and its text functions.
namespace ParameterSettings
{
// Finds a parameter by its identifier or its short name ("Input Gain" or "Input");
// case, spaces, '-' and '_' are ignored ("pre delay" and "PreDelay" find "Pre Delay").
std::optional<orvex::Parameter> find (const juce::String& name);

// Reads a value as the panel shows it, with or without its unit ("2.5s", "emt", "40%",
// "-6 dB", "5k", "off"). Fails, naming the parameter and its accepted values, when the
// text names no value or lies outside the parameter's range.
juce::Result parseValue (orvex::Parameter parameter, const juce::String& text, float& value);

// Applies one "Name=value" assignment.
juce::Result assign (juce::AudioProcessorValueTreeState& parameters, const juce::String& assignment);

// Replaces the whole parameter state with a preset file: an XML document whose root
// "op" holds one PARAM element (attributes id and value, the value as stored) per
// parameter. Every parameter it names must exist and every value must lie in range;
// nothing changes when the file is rejected.
juce::Result loadPresetFile (juce::AudioProcessorValueTreeState& parameters, const juce::File& file);

// One line per parameter: its name, current value and accepted values, for --list-parameters.
juce::String describe (juce::AudioProcessorValueTreeState& parameters);
} // namespace ParameterSettings
