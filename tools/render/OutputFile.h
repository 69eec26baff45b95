#pragma once

#include <juce_audio_formats/juce_audio_formats.h>

#include <memory>

// A WAV file written under a hidden temporary name in the target's folder and
// renamed onto the target only by commit(), so the target never holds a partial
// file. The temporary file is removed if the object dies uncommitted, and also
// when the program is interrupted (SIGINT, SIGTERM, SIGHUP) while writing.
class OutputFile
{
public:
    // bitsPerSample: 24 (integer) or 32 (floating point).
    static juce::Result open (const juce::File& target, double sampleRate, int numChannels, int bitsPerSample,
                              std::unique_ptr<OutputFile>& result);

    ~OutputFile();

    juce::AudioFormatWriter& writer() { return *audioWriter; }

    // Finishes the file, checks that all samples reached the disk and moves the file
    // onto the target.
    juce::Result commit (juce::int64 samplesWritten);

    OutputFile (const OutputFile&) = delete;
    OutputFile& operator= (const OutputFile&) = delete;

private:
    explicit OutputFile (const juce::File& target);

    juce::TemporaryFile temporary;
    std::unique_ptr<juce::AudioFormatWriter> audioWriter;
    juce::int64 bytesPerFrame = 0;
};
