#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <memory>
#include <vector>

// Loads the built plug-in the way a host does: through JUCE's plug-in format
// classes, on the message thread.
namespace HostHarness
{
enum class Format { vst3, lv2 };

juce::String formatName (Format);

// The formats this build hosts: the VST3 everywhere, the LV2 where JUCE hosts it (Linux).
std::vector<Format> formats();

// A freshly created instance, at the given rate and block size (not yet prepared).
std::unique_ptr<juce::AudioPluginInstance> load (Format, double sampleRate = 48000.0, int blockSize = 512);

// The parameter the host lists at the given index.
juce::AudioProcessorParameter& parameter (juce::AudioPluginInstance&, int index);

// The plug-in's own parameter with that name (the first of two "Bypass" entries).
juce::AudioProcessorParameter& parameter (juce::AudioPluginInstance&, const juce::String& name);

// Lets the message thread deliver what the plug-in posted to the host.
void pumpMessages (int milliseconds = 50);

// Prepares with a stereo layout and processes `blocks` blocks of the given signal.
void prepareStereo (juce::AudioPluginInstance&, double sampleRate, int blockSize);
} // namespace HostHarness
