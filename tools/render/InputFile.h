#pragma once

#include <juce_audio_formats/juce_audio_formats.h>

#include <memory>

// An input audio file opened for rendering: checked to be a mono or stereo file
// the framework can read at a rate the plug-in runs at. When the file ends before
// its header says its audio does (a copy or download cut short), the reader is
// trimmed to the audio that is there and `damage` says so.
struct InputFile
{
    std::unique_ptr<juce::AudioFormatReader> reader;
    juce::String damage; // empty when the file is whole

    static juce::Result open (const juce::File& file, InputFile& result);
};
