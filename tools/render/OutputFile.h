#pragma once

#include <juce_audio_formats/juce_audio_formats.h>

#include <memory>

// An audio file written under a hidden temporary name in the target's folder and
// renamed onto the target only by commit(), so the target never holds a partial
// file. The temporary file is removed if the object dies uncommitted, and also
// when the program is interrupted (SIGINT, SIGTERM, SIGHUP; on Windows a console's
// Ctrl-C, Ctrl-Break or closing) while writing: every output file open at that
// moment, from any thread.
class OutputFile
{
public:
    enum class Format
    {
        wav24,
        wavFloat,
        flac24,
    };

    // The format a file name asks for (".wav" or ".flac"), given whether float was asked for;
    // fails with the reason when there is none.
    static juce::Result formatFor (const juce::File& target, bool floatingPoint, Format& format);

    static juce::String describe (Format);
    static juce::String extension (Format);

    // Files open at once that an interruption still removes.
    static constexpr int maxOpenAtOnce = 64;

    static juce::Result open (const juce::File& target, Format format, double sampleRate, int numChannels,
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
    int watchSlot = -1;
    juce::int64 bytesPerFrame = 0; // of uncompressed output; 0 for FLAC
};
