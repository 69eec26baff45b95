// orvex-plate-render: renders audio files through the plug-in's processor offline,
// and writes the demo phrase that the README renders.

#include "Batch.h"
#include "CommandLine.h"
#include "DemoSignal.h"
#include "OutputFile.h"
#include "ParameterSettings.h"
#include "ProgressBar.h"
#include "RenderJob.h"

#include "plugin/OrvexPlateProcessor.h"

#include <juce_events/juce_events.h>

#include <cstdio>
#include <memory>

namespace
{
constexpr const char* programName = "orvex-plate-render";

// Prints one error line to stderr and hands back the exit code, so that a caller can report and
// leave with a single return statement.
int fail (const juce::String& message, int exitCode = 1)
{
    // Each carriage return or line feed becomes a space, so a message of several lines still takes
    // up one line.
    const auto line = message.replaceCharacters ("\r\n", "  ");
    std::fprintf (stderr, "%s: %s\n", programName, line.toRawUTF8());
    return exitCode;
}

// Drops the exit code that fail returns: a warning does not change how the program ends.
void warn (const juce::String& message) { fail ("warning: " + message); }

// The single output's format, from its name; fails when it cannot be written there.
juce::Result checkOutput (const CommandLine& commandLine, OutputFile::Format& format)
{
    const auto& output = commandLine.output;
    // Sets the format as a side effect, and rejects a name that ends in neither .wav nor .flac, or
    // .flac combined with 32-bit float. All the checks here run before any audio is produced, so a
    // bad target costs no rendering time.
    if (auto result = OutputFile::formatFor (output, commandLine.floatingPoint, format); result.failed())
        return result;
    if (output.isDirectory())
        return juce::Result::fail ("output " + output.getFullPathName() + " is a folder");
    if (! output.getParentDirectory().isDirectory())
        return juce::Result::fail ("output folder " + output.getParentDirectory().getFullPathName()
                                   + " does not exist");
    // The finished file replaces whatever has the output's name, so an output equal to an input
    // would destroy the source.
    if (commandLine.inputs.contains (output))
        return juce::Result::fail ("output would overwrite the input " + output.getFullPathName());
    return juce::Result::ok();
}

// Generates the phrase in memory, then opens, writes and commits the file, each step only if the
// one before succeeded. If commit is not reached, the OutputFile's destructor removes the
// temporary file and an existing target stays untouched.
int writeDemo (const CommandLine& commandLine)
{
    // Only a starting value; checkOutput sets the real format whenever it succeeds.
    auto format = OutputFile::Format::wav24;
    if (auto result = checkOutput (commandLine, format); result.failed())
        return fail (result.getErrorMessage());

    const auto demo = DemoSignal::generate (commandLine.demoRate);
    std::unique_ptr<OutputFile> file;
    auto result = OutputFile::open (commandLine.output, format, commandLine.demoRate, demo.getNumChannels(), file);
    if (result.wasOk() && ! file->writer().writeFromAudioSampleBuffer (demo, 0, demo.getNumSamples()))
        result = juce::Result::fail ("writing the output failed (disk full?)");
    // Commit gets the number of samples written so that it can compare a WAV file's size with it
    // before replacing the target.
    if (result.wasOk())
        result = file->commit (demo.getNumSamples());
    if (result.failed())
        return fail (result.getErrorMessage());

    std::printf ("Wrote %s: demo phrase, %s s stereo %d Hz %s\n", commandLine.output.getFullPathName().toRawUTF8(),
                 juce::String (demo.getNumSamples() / commandLine.demoRate, 2).toRawUTF8(),
                 juce::roundToInt (commandLine.demoRate), OutputFile::describe (format).toRawUTF8());
    return 0;
}

int listParameters (const CommandLine& commandLine)
{
    auto processor = std::make_unique<OrvexPlateProcessor>();
    // Settings are applied before the listing, so one that fails ends the command with exit code 1
    // and no list.
    if (auto result = RenderJob::applySettings (*processor, commandLine); result.failed())
        return fail (result.getErrorMessage());
    std::printf ("%s", ParameterSettings::describe (processor->parameters).toRawUTF8());
    return 0;
}

// Renders the first input to the single output. RenderJob::run reports back through the callback
// while it works and through the outcome at the end.
int renderOne (const CommandLine& commandLine)
{
    auto format = OutputFile::Format::wav24;
    if (auto result = checkOutput (commandLine, format); result.failed())
        return fail (result.getErrorMessage());

    RenderJob::Shared shared;
    RenderJob::BankHold bankHold;
    RenderJob::Outcome outcome;
    {
        // The inner block destroys the progress bar before any warning, error or summary is
        // printed below.
        ProgressBar progressBar;
        outcome = RenderJob::run (commandLine, commandLine.inputs[0], commandLine.output, format,
                                  [&] (juce::int64 done, juce::int64 expected, double sampleRate) {
                                      // An expected length of zero selects the status text, so
                                      // update only gets a length other than zero.
                                      if (expected == 0)
                                          progressBar.status ("preparing the plug-in...");
                                      else
                                          progressBar.update (done, expected, sampleRate);
                                  },
                                  shared, bankHold);
    }
    // Comes before the check for failure, so a warning is shown even when the render failed.
    if (outcome.warning.isNotEmpty())
        warn (outcome.warning);
    if (outcome.result.failed())
        return fail (outcome.result.getErrorMessage());
    std::printf ("%s\n", outcome.summary.toRawUTF8());
    return 0;
}
} // namespace

// Parses the arguments and runs exactly one mode. The order of the tests decides when several are
// set: help comes first, then the parameter list, the demo, a batch and finally a single render.
int main (int argc, char* argv[])
{
    // The parameter tree runs a timer, which needs the message manager.
    juce::ScopedJuceInitialiser_GUI initialiser;

    juce::StringArray arguments;
    for (int i = 1; i < argc; ++i)
        arguments.add (juce::String::fromUTF8 (argv[i]));

    CommandLine commandLine;
    // Exit code 2 marks a command line that could not be parsed; failures reported later by the
    // functions above give 1.
    if (auto result = CommandLine::parse (arguments, commandLine); result.failed())
        return fail (result.getErrorMessage() + " (see --help)", 2);

    if (commandLine.help)
    {
        std::printf ("%s", CommandLine::usage().toRawUTF8());
        return 0;
    }
    if (commandLine.listParameters)
        return listParameters (commandLine);
    if (commandLine.demo)
        return writeDemo (commandLine);
    if (commandLine.isBatch())
        return Batch::run (commandLine);
    return renderOne (commandLine);
}
