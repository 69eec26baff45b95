#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

// Sets the processor's parameters from command-line text and preset files,
// rejecting anything the parameter could not take as given.
namespace ParameterSettings
{
// Finds a parameter by its identifier; case, spaces, '-' and '_' are ignored
// ("pre delay", "PreDelay" and "Pre Delay" all find "Pre Delay").
juce::RangedAudioParameter* find (juce::AudioProcessorValueTreeState& parameters, const juce::String& name);

// Parses a value given in the parameter's own units. Besides plain numbers it takes
// on/off (and true/false, yes/no) for switches, "off" for the two filters, a plate
// name for "Plate" and a decay such as "2.5s" for "Time". Fails when the text is no
// such value or lies outside the parameter's range.
juce::Result parseValue (const juce::RangedAudioParameter& parameter, const juce::String& text, float& value);

// Applies one "Name=value" assignment.
juce::Result assign (juce::AudioProcessorValueTreeState& parameters, const juce::String& assignment);

// Replaces the whole parameter state with a preset file: an XML document whose root
// "op" holds one PARAM element (attributes id and value) per parameter. Every
// parameter it names must exist and every value must lie in range; nothing changes
// when the file is rejected.
juce::Result loadPresetFile (juce::AudioProcessorValueTreeState& parameters, const juce::File& file);

// One line per parameter: identifier, range and current value, for --list-parameters.
juce::String describe (juce::AudioProcessorValueTreeState& parameters);
} // namespace ParameterSettings
