#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

// A short stereo test phrase made from scratch: a few synthesised snare hits,
// then a sung-vowel-like line (a band-limited sawtooth through moving formant
// resonators). The same sample rate always gives the same samples.
namespace DemoSignal
{
inline constexpr double lengthSeconds = 6.0;

juce::AudioBuffer<float> generate (double sampleRate);
} // namespace DemoSignal
