#pragma once

#include <juce_core/juce_core.h>

#include <optional>

// The renderer's command line, parsed and checked for form (not for content:
// files, parameters and presets are checked when they are used).
struct CommandLine
{
    juce::File input, output;
    juce::String preset;           // a preset file, or a preset name
    juce::StringArray assignments; // "Name=value", applied after the preset, in order
    std::optional<double> lengthSeconds;
    int bitsPerSample = 24;        // 24 (integer) or 32 (float)

    bool demo = false;             // write the demo signal to `output` instead of rendering
    double demoRate = 48000.0;

    bool listParameters = false;
    bool help = false;

    static juce::Result parse (const juce::StringArray& arguments, CommandLine& result);
    static juce::String usage();
};
