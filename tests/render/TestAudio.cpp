/*
 * Makes, stores, reloads and compares audio buffers for tests. noise gives a repeatable signal,
 * write puts a buffer on disk and read brings it back, while memoryReader makes the same trip
 * through memory. maxDifference then measures how far two buffers are apart, and hash reduces one
 * to a single number. The functions share no state.
 */
#include "TestAudio.h"

#include "tests/support/PinnedRender.h"

#include <cstring>
#include <limits>

juce::AudioBuffer<float> TestAudio::noise (int numChannels, int numSamples, float amplitude, std::uint32_t seed)
{
    juce::AudioBuffer<float> audio (numChannels, numSamples);
    for (int c = 0; c < numChannels; ++c)
    {
        // Each channel gets its own start: with seed 1, channel 0 starts from 7920 and channel 1
        // from 15839. Unsigned arithmetic wraps, so overflow is well defined.
        std::uint32_t state = seed + 7919u * static_cast<std::uint32_t> (c + 1);
        for (int i = 0; i < numSamples; ++i)
        {
            state = state * 1664525u + 1013904223u;
            // The top 24 bits fit a float exactly: 0 maps to -amplitude, 8388608 to 0 and 16777215
            // to just under +amplitude.
            audio.setSample (c, i, amplitude * (static_cast<float> (state >> 8) / 8388608.0f - 1.0f));
        }
    }
    return audio;
}

void TestAudio::write (const juce::File& file, const juce::AudioBuffer<float>& audio, double sampleRate,
                       int bitsPerSample)
{
    std::unique_ptr<juce::AudioFormat> format;
    if (file.hasFileExtension ("flac"))
        format = std::make_unique<juce::FlacAudioFormat>();
    else
        format = std::make_unique<juce::WavAudioFormat>();

    // FileOutputStream appends to an existing file, so the old contents must go first.
    file.deleteFile();
    auto stream = std::make_unique<juce::FileOutputStream> (file);
    std::unique_ptr<juce::AudioFormatWriter> writer (format->createWriterFor (
        stream.get(), sampleRate, static_cast<unsigned int> (audio.getNumChannels()), bitsPerSample, {}, 0));
    if (writer == nullptr)
        return;
    // The writer owns the stream from here on. When none could be made, the unique_ptr still
    // deletes it.
    stream.release();
    writer->writeFromAudioSampleBuffer (audio, 0, audio.getNumSamples());
}

juce::AudioBuffer<float> TestAudio::read (const juce::File& file, double& sampleRate)
{
    juce::AudioFormatManager formats;
    formats.registerBasicFormats();
    std::unique_ptr<juce::AudioFormatReader> reader (formats.createReaderFor (file));
    // Set before the null check, so a failed read does not leave the caller's old rate in place.
    sampleRate = 0.0;
    if (reader == nullptr)
        return {};

    sampleRate = reader->sampleRate;
    juce::AudioBuffer<float> audio (static_cast<int> (reader->numChannels), static_cast<int> (reader->lengthInSamples));
    reader->read (&audio, 0, audio.getNumSamples(), 0, true, true);
    return audio;
}

std::unique_ptr<juce::AudioFormatReader> TestAudio::memoryReader (const juce::AudioBuffer<float>& audio,
                                                                 double sampleRate)
{
    juce::MemoryBlock data;
    {
        // The writer must be destroyed before data is used: that completes the WAV header and
        // trims the block to the bytes written.
        juce::WavAudioFormat wav;
        std::unique_ptr<juce::AudioFormatWriter> writer (
            wav.createWriterFor (new juce::MemoryOutputStream (data, false), sampleRate,
                                 static_cast<unsigned int> (audio.getNumChannels()), 32, {}, 0));
        writer->writeFromAudioSampleBuffer (audio, 0, audio.getNumSamples());
    }
    juce::WavAudioFormat wav;
    // Moving data into the stream lets the bytes outlive this function along with the reader.
    return std::unique_ptr<juce::AudioFormatReader> (
        wav.createReaderFor (new juce::MemoryInputStream (std::move (data)), true));
}

float TestAudio::maxDifference (const juce::AudioBuffer<float>& a, const juce::AudioBuffer<float>& b, float gainOfB)
{
    if (a.getNumChannels() != b.getNumChannels() || a.getNumSamples() != b.getNumSamples())
        return std::numeric_limits<float>::infinity();

    float largest = 0.0f;
    for (int c = 0; c < a.getNumChannels(); ++c)
        for (int i = 0; i < a.getNumSamples(); ++i)
            largest = juce::jmax (largest, std::abs (a.getSample (c, i) - gainOfB * b.getSample (c, i)));
    return largest;
}

std::uint64_t TestAudio::hash (const juce::AudioBuffer<float>& audio)
{
    pinned::Hash hash;
    for (int c = 0; c < audio.getNumChannels(); ++c)
        hash.add (audio.getReadPointer (c), (size_t) audio.getNumSamples());
    return hash.value;
}
