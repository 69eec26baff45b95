#pragma once

#include <juce_core/juce_core.h>

namespace orvex::lv2
{
// The name JUCE's LV2 client gives a parameter in its description, after the prefix
// "plug:" (the plug-in's URI and a colon): "Input Gain" is "Input_20Gain".
juce::String parameterName (const char* parameterId);

// Turtle stating the plug-in's class and licence, and for each parameter of the
// table its unit and, for "Time" and "Plate", a scale point per step with the text
// the plug-in shows for it.
juce::String parameterTurtle (const juce::String& pluginUri, const juce::String& licenseUri);
} // namespace orvex::lv2
