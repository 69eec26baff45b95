#pragma once

#include <juce_audio_formats/juce_audio_formats.h>
#include <juce_audio_processors/juce_audio_processors.h>

#include <functional>
#include <optional>

// Runs an audio processor over a whole file the way a host's offline bounce does:
// prepared at the file's rate, fed in fixed-size blocks, with the reported latency
// removed from the output and the reverb's tail kept.
namespace Renderer
{
struct Options
{
    int blockSize = 512;

    // Output length in samples; without it the output is the input plus its tail.
    std::optional<juce::int64> length;

    // The tail ends at the last sample above this level (-90 dBFS)...
    float tailThreshold = 3.16227766e-5f;
    // ...once this much output has stayed below it (covers the longest pre-delay)...
    double quietSeconds = 1.0;
    // ...or, at the latest, this long after the input ends.
    double maxTailSeconds = 60.0;

    // Silence run through the processor before the input, so that it has settled
    // (parameter glides finished, a response loaded in the background fully in place):
    // this long, and never fewer than warmUpMinimum samples (at low rates).
    double warmUpSeconds = 5.0;
    int warmUpMinimum = 131072;
};

struct Report
{
    juce::int64 inputLength = 0;
    juce::int64 outputLength = 0;
    float peak = 0.0f;
    juce::int64 nonFiniteSamples = 0; // written as 0
    bool tailCut = false;             // still above the threshold when maxTailSeconds ran out
};

// Called after every block with the number of output samples decided so far and
// the number expected (the input length, or the given length).
using Progress = std::function<void (juce::int64 done, juce::int64 expected)>;

// The processor must accept the reader's channel count (1 or 2) as input, or
// stereo when the reader is mono; mono input is then fed to both channels. The
// writer receives as many channels as it has. Prepares and releases the processor.
juce::Result render (juce::AudioProcessor& processor, juce::AudioFormatReader& input,
                     juce::AudioFormatWriter& output, const Options& options, const Progress& progress,
                     Report& report);
} // namespace Renderer
