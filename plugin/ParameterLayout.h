#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

namespace ParameterIds
{
inline constexpr const char* bypass = "Bypass";
inline constexpr const char* inputGain = "Input Gain";
inline constexpr const char* outputGain = "Output Gain";
inline constexpr const char* time = "Time";
inline constexpr const char* mix = "Mix";
inline constexpr const char* plate = "Plate";
inline constexpr const char* width = "Width";
inline constexpr const char* preDelay = "Pre Delay";
inline constexpr const char* lowpass = "Lowpass";
inline constexpr const char* highpass = "Highpass";
inline constexpr const char* modulate = "Modulate";
inline constexpr const char* drive = "Drive";
} // namespace ParameterIds

// The value-tree type of the parameter tree, also the root tag of saved states and presets.
inline const juce::Identifier parameterTreeType { "op" };

// The twelve host-automatable parameters, in the order the host lists them.
juce::AudioProcessorValueTreeState::ParameterLayout createParameterLayout();
