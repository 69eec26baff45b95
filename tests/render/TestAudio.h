#pragma once

#include <juce_audio_formats/juce_audio_formats.h>

#include <cstdint>
#include <memory>

// Audio files and signals for the renderer's tests.
namespace TestAudio
{
// Deterministic noise in [-amplitude, amplitude), a different sequence per channel.
juce::AudioBuffer<float> noise (int numChannels, int numSamples, float amplitude, std::uint32_t seed);

// WAV (or FLAC when the file ends in .flac) at the given bit depth.
void write (const juce::File& file, const juce::AudioBuffer<float>& audio, double sampleRate, int bitsPerSample);

// Empty buffer (and rate 0) when the file cannot be read.
juce::AudioBuffer<float> read (const juce::File& file, double& sampleRate);

// A reader over an in-memory 32-bit float WAV holding the audio.
std::unique_ptr<juce::AudioFormatReader> memoryReader (const juce::AudioBuffer<float>& audio, double sampleRate);

// Largest absolute sample difference over the common length and channels;
// infinity when the shapes differ.
float maxDifference (const juce::AudioBuffer<float>& a, const juce::AudioBuffer<float>& b, float gainOfB = 1.0f);

// 64-bit FNV-1a over the samples' bit patterns, channel after channel.
std::uint64_t hash (const juce::AudioBuffer<float>& audio);
} // namespace TestAudio
