#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <cstdint>
#include <functional>

// A seeded run of what a demanding host does to a plug-in: prepares at random rates and
// layouts, releases, processes blocks of 0..8192 samples, automates every parameter (range
// ends included), saves and restores state and loads presets between blocks. The same seed
// gives the same sequence, so a failing seed reproduces.
namespace StressSession
{
struct Options
{
    std::uint64_t seed = 1;
    int steps = 400; // one step: a block, a prepare, a release, a state or preset action
    // Counts heap allocations made while the callable runs on this thread; empty: no check.
    // The first block after each prepare is not counted (host sides size their buffers then).
    std::function<std::size_t (const std::function<void()>&)> countAllocations;
    // Lets the host side catch up between calls (e.g. deliver the message thread's updates);
    // run before the latency is read back after a prepare.
    std::function<void()> settle;
    // Loads some preset chosen with the random value (empty: none available).
    std::function<void (int)> loadPreset;
};

struct Report
{
    int prepares = 0, releases = 0, blocks = 0, stateRestores = 0, presetLoads = 0;
    std::int64_t samples = 0;
    juce::StringArray faults; // the first few faults, each with the step it happened at
};

// Runs the sequence on the calling thread and releases the processor at the end.
Report run (juce::AudioProcessor&, const Options&);

// Highest output magnitude a block may reach: a full-scale input through the largest input and
// output gains, with head room for the reverb's gain and the drive's compensation.
float outputBound (float inputGainDb, float outputGainDb);
} // namespace StressSession
