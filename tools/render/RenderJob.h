#pragma once

#include "CommandLine.h"
#include "OutputFile.h"

#include "plugin/OrvexPlateProcessor.h"

#include <functional>
#include <memory>
#include <mutex>

namespace orvex
{
class ImpulseResponseBank;
}

// One input rendered to one output with the command line's settings: the part that a
// single render and each file of a batch share.
namespace RenderJob
{
// Loads the preset and applies the --set assignments, in order.
juce::Result applySettings (OrvexPlateProcessor& processor, const CommandLine& commandLine);

struct Outcome
{
    juce::Result result = juce::Result::ok();
    juce::String summary; // "Wrote ...", when it worked
    juce::String warning; // about damaged input, which was still rendered
};

// Samples decided of those expected, at the input's rate; first called with 0 of 0
// once the input is open and the plug-in is being prepared.
using Progress = std::function<void (juce::int64 done, juce::int64 expected, double sampleRate)>;

// What several renders running in one process share.
struct Shared
{
    // Held while a processor is made and set up, so that renders on other threads
    // make theirs one at a time.
    std::mutex setup;
};

// A render's hold on the decoded impulse responses for its rate, kept from one file to
// the next at the same rate so that a thread rendering many files decodes them once.
struct BankHold
{
    double rate = 0.0;
    std::shared_ptr<const orvex::ImpulseResponseBank> bank;
};

Outcome run (const CommandLine& commandLine, const juce::File& input, const juce::File& output,
             OutputFile::Format format, const Progress& progress, Shared& shared, BankHold& bankHold);
} // namespace RenderJob
