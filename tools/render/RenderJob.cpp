/*
 * Carries one file from input to finished output: open the input, hold the impulse responses for
 * its rate, build and configure a processor, render into a temporary output, then commit it. Any
 * failure returns at once with its reason, and destroying the uncommitted OutputFile discards the
 * partial result. Threads may run jobs side by side with one Shared between them, but a BankHold
 * is changed without a lock and so must belong to one thread at a time.
 */
#include "RenderJob.h"

#include "InputFile.h"
#include "ParameterSettings.h"
#include "Renderer.h"

#include "engine/ImpulseResponseBank.h"

#include <cmath>

namespace
{
juce::String seconds (juce::int64 samples, double sampleRate)
{
    return juce::String (static_cast<double> (samples) / sampleRate, 2) + " s";
}

// Takes a linear peak: 0.5 gives "-6.0 dBFS". Zero is handled apart because its logarithm is not
// finite.
juce::String decibels (float peak)
{
    if (peak <= 0.0f)
        return "-inf dBFS";
    return juce::String (20.0 * std::log10 (peak), 1) + " dBFS";
}
} // namespace

// The preset goes first so that assignments override it, and a later assignment to the same
// parameter wins. A failure leaves the earlier changes in the processor, which run() then throws
// away.
juce::Result RenderJob::applySettings (OrvexPlateProcessor& processor, const CommandLine& commandLine)
{
    if (commandLine.preset.isNotEmpty())
    {
        // A file when there is one at that path; otherwise the name of a factory or user
        // preset, found as the plug-in's preset box finds it.
        const auto file = juce::File::getCurrentWorkingDirectory().getChildFile (commandLine.preset);
        if (file.existsAsFile())
        {
            if (auto result = ParameterSettings::loadPresetFile (processor.parameters, file); result.failed())
                return result;
        }
        else if (! processor.presetManager.loadPreset (commandLine.preset))
        {
            return juce::Result::fail ("unknown preset \"" + commandLine.preset
                                       + "\": no such file, and no readable factory or user preset of that name");
        }
    }

    for (const auto& assignment : commandLine.assignments)
        if (auto result = ParameterSettings::assign (processor.parameters, assignment); result.failed())
            return result;

    return juce::Result::ok();
}

RenderJob::Outcome RenderJob::run (const CommandLine& commandLine, const juce::File& input, const juce::File& output,
                                   OutputFile::Format format, const Progress& progress, Shared& shared,
                                   BankHold& bankHold)
{
    Outcome outcome;
    // Returns a copy of the whole outcome, so a warning about damaged input survives a later
    // failure.
    const auto failed = [&outcome] (const juce::Result& result) {
        outcome.result = result;
        return outcome;
    };

    InputFile in;
    if (auto result = InputFile::open (input, in); result.failed())
        return failed (result);
    outcome.warning = in.damage;
    auto& reader = *in.reader;
    const auto sampleRate = reader.sampleRate;

    // A new BankHold has rate 0, so its first file always fetches a bank.
    if (bankHold.rate != sampleRate)
    {
        bankHold.bank.reset(); // before decoding another rate's
        bankHold.bank = orvex::ImpulseResponseBank::shared (sampleRate);
        bankHold.rate = sampleRate;
    }

    std::unique_ptr<OrvexPlateProcessor> processor;
    std::unique_ptr<OutputFile> file;
    {
        // The lock covers construction, settings and opening the output, and ends with this block,
        // so that the long render runs in parallel with others.
        const std::scoped_lock lock (shared.setup);
        processor = std::make_unique<OrvexPlateProcessor>();
        if (auto result = applySettings (*processor, commandLine); result.failed())
            return failed (result);
        if (auto result = OutputFile::open (output, format, sampleRate, processor->getTotalNumOutputChannels(), file);
            result.failed())
            return failed (result);
    }

    Renderer::Options options;
    // Rounds to the nearest sample but never to none: 2.5 s at 44100 Hz is 110250 samples, while
    // 0.00001 s would round to 0 and becomes 1.
    if (commandLine.lengthSeconds)
        options.length = std::max<juce::int64> (1, std::llround (*commandLine.lengthSeconds * sampleRate));

    if (progress)
        progress (0, 0, sampleRate);
    const auto started = juce::Time::getMillisecondCounterHiRes();
    Renderer::Report report;
    auto result = Renderer::render (*processor, reader, file->writer(), options,
                                    [&] (juce::int64 done, juce::int64 expected) {
                                        if (progress)
                                            progress (done, expected, sampleRate);
                                    },
                                    report);
    // A failed render must never be committed. The length passed on is what the renderer actually
    // wrote, which commit() checks against the file.
    if (result.wasOk())
        result = file->commit (report.outputLength);
    if (result.failed())
        return failed (result);
    // Covers rendering and committing, but not the processor's setup or any wait for the lock.
    const auto elapsed = (juce::Time::getMillisecondCounterHiRes() - started) / 1000.0;

    auto& summary = outcome.summary;
    summary << "Wrote " << output.getFullPathName() << ": " << seconds (report.outputLength, sampleRate) << " "
            << (processor->getTotalNumOutputChannels() == 1 ? "mono" : "stereo") << " "
            << juce::String (juce::roundToInt (sampleRate)) << " Hz " << OutputFile::describe (format);
    if (options.length)
        summary << " (fixed length; input " << seconds (report.inputLength, sampleRate) << ")";
    else
        summary << " (input " << seconds (report.inputLength, sampleRate) << " + tail "
                << seconds (report.outputLength - report.inputLength, sampleRate) << ")";
    summary << ", peak " << decibels (report.peak);
    // Integer formats cannot hold values beyond full scale, whereas float output keeps them, so a
    // high peak there is no clipping.
    if (format != OutputFile::Format::wavFloat && report.peak > 1.0f)
        summary << " (clipped; use --float or lower the Output Gain)";
    if (report.tailCut)
        summary << ", tail cut at " << juce::String (options.maxTailSeconds, 0) << " s";
    if (report.nonFiniteSamples > 0)
        summary << ", " << juce::String (report.nonFiniteSamples) << " non-finite samples written as 0";
    summary << ", rendered in " << juce::String (elapsed, 1) << " s";
    return outcome;
}
