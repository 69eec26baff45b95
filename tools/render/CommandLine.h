#pragma once

#include <juce_core/juce_core.h>

#include <optional>

// The renderer's command line, parsed and checked for form (not for content:
// files, parameters and presets are checked when they are used).
struct CommandLine
{
    // One input and its output file, or (with -o) any number of inputs and the folder
    // their outputs go to.
    juce::Array<juce::File> inputs;
    juce::File output;
    std::optional<juce::File> outputFolder;
    bool flac = false;             // the batch's format (--format); a single output's comes from its name
    int jobs = 0;                  // files rendered at once; 0: one per core

    juce::String preset;           // a preset file, or a preset name
    juce::StringArray assignments; // "Name=value", applied after the preset, in order
    std::optional<double> lengthSeconds;
    bool floatingPoint = false;    // 32-bit float instead of 24-bit

    bool demo = false;             // write the demo signal to `output` instead of rendering
    double demoRate = 48000.0;

    bool listParameters = false;
    bool help = false;

    bool isBatch() const noexcept { return outputFolder.has_value(); }

    static juce::Result parse (const juce::StringArray& arguments, CommandLine& result);
    static juce::String usage();
};
