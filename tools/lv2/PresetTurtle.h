#pragma once

#include <juce_core/juce_core.h>

#include <functional>
#include <vector>

namespace orvex::lv2
{
struct FactoryPreset
{
    juce::String name;     // the file's name without ".preset"
    juce::String category; // the subfolder's name; empty for presets directly in the folder
};

// The presets of a factory preset folder as the editor lists them: the files directly
// in it and in its subfolders (the categories), in natural order, without INITIALIZE
// (the default settings, which every host has its own way to restore).
std::vector<FactoryPreset> factoryPresets (const juce::File& folder);

// The URI of a preset and of a category's bank, under the plug-in's URI.
juce::String presetUri (const juce::String& pluginUri, const FactoryPreset&);
juce::String bankUri (const juce::String& pluginUri, const juce::String& category);

// presets.ttl: each preset with its name, bank and state, and each bank with its name.
// The state has one property, stateProperty, whose text value stateOf gives: the plug-in's
// state with the preset loaded, as the LV2 client stores it.
juce::String presetTurtle (const juce::String& pluginUri, const juce::String& stateProperty,
                           const std::vector<FactoryPreset>&,
                           const std::function<juce::String (const FactoryPreset&)>& stateOf);

// The lines the bundle's manifest needs to list the presets and orvex.ttl.
juce::String manifestAdditions (const juce::String& pluginUri, const std::vector<FactoryPreset>&);
} // namespace orvex::lv2
