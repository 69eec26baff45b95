// orvex-plate-render: renders audio files through the plug-in's processor offline,
// and writes the demo phrase that the README renders.

#include "CommandLine.h"
#include "DemoSignal.h"
#include "OutputFile.h"
#include "ParameterSettings.h"
#include "ProgressBar.h"
#include "Renderer.h"

#include "plugin/OrvexPlateProcessor.h"

#include <juce_events/juce_events.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <memory>

namespace
{
constexpr const char* programName = "orvex-plate-render";
constexpr double lowestRate = 8000.0;
constexpr double highestRate = 384000.0;

int fail (const juce::String& message, int exitCode = 1)
{
    const auto line = message.replaceCharacters ("\r\n", "  ");
    std::fprintf (stderr, "%s: %s\n", programName, line.toRawUTF8());
    return exitCode;
}

juce::String seconds (juce::int64 samples, double sampleRate)
{
    return juce::String (static_cast<double> (samples) / sampleRate, 2) + " s";
}

juce::String describeFormat (int channels, double sampleRate, int bits)
{
    return juce::String (channels == 1 ? "mono" : "stereo") + " " + juce::String (juce::roundToInt (sampleRate))
           + " Hz " + (bits == 32 ? "32-bit float" : "24-bit");
}

juce::String decibels (float peak)
{
    if (peak <= 0.0f)
        return "-inf dBFS";
    return juce::String (20.0 * std::log10 (peak), 1) + " dBFS";
}

juce::Result checkOutput (const CommandLine& commandLine)
{
    const auto& output = commandLine.output;
    if (! output.hasFileExtension ("wav"))
        return juce::Result::fail ("output " + output.getFullPathName() + " must be a .wav file");
    if (output.isDirectory())
        return juce::Result::fail ("output " + output.getFullPathName() + " is a folder");
    if (! output.getParentDirectory().isDirectory())
        return juce::Result::fail ("output folder " + output.getParentDirectory().getFullPathName()
                                   + " does not exist");
    if (commandLine.input != juce::File() && output == commandLine.input)
        return juce::Result::fail ("output would overwrite the input " + output.getFullPathName());
    return juce::Result::ok();
}

juce::Result applySettings (OrvexPlateProcessor& processor, const CommandLine& commandLine)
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

int writeDemo (const CommandLine& commandLine)
{
    if (auto result = checkOutput (commandLine); result.failed())
        return fail (result.getErrorMessage());

    const auto demo = DemoSignal::generate (commandLine.demoRate);
    std::unique_ptr<OutputFile> file;
    auto result = OutputFile::open (commandLine.output, commandLine.demoRate, demo.getNumChannels(),
                                    commandLine.bitsPerSample, file);
    if (result.wasOk() && ! file->writer().writeFromAudioSampleBuffer (demo, 0, demo.getNumSamples()))
        result = juce::Result::fail ("writing the output failed (disk full?)");
    if (result.wasOk())
        result = file->commit (demo.getNumSamples());
    if (result.failed())
        return fail (result.getErrorMessage());

    std::printf ("Wrote %s: demo phrase, %s %s\n", commandLine.output.getFullPathName().toRawUTF8(),
                 seconds (demo.getNumSamples(), commandLine.demoRate).toRawUTF8(),
                 describeFormat (demo.getNumChannels(), commandLine.demoRate, commandLine.bitsPerSample).toRawUTF8());
    return 0;
}

int listParameters (const CommandLine& commandLine)
{
    auto processor = std::make_unique<OrvexPlateProcessor>();
    if (auto result = applySettings (*processor, commandLine); result.failed())
        return fail (result.getErrorMessage());
    std::printf ("%s", ParameterSettings::describe (processor->parameters).toRawUTF8());
    return 0;
}

int render (const CommandLine& commandLine)
{
    const auto& inputFile = commandLine.input;
    if (! inputFile.exists())
        return fail ("input file not found: " + inputFile.getFullPathName());
    if (inputFile.isDirectory())
        return fail ("input " + inputFile.getFullPathName() + " is a folder");

    juce::AudioFormatManager formats;
    formats.registerBasicFormats();
    std::unique_ptr<juce::AudioFormatReader> reader (formats.createReaderFor (inputFile));
    if (reader == nullptr)
        return fail ("cannot read " + inputFile.getFullPathName()
                     + ": not a readable WAV, FLAC, AIFF or Ogg Vorbis file");
    if (reader->numChannels < 1 || reader->numChannels > 2)
        return fail ("input " + inputFile.getFullPathName() + " has " + juce::String (reader->numChannels)
                     + " channels; only mono and stereo are supported");
    const auto sampleRate = reader->sampleRate;
    if (! (sampleRate >= lowestRate && sampleRate <= highestRate))
        return fail ("input " + inputFile.getFullPathName() + " has a sample rate of " + juce::String (sampleRate)
                     + " Hz; supported are 8000 to 384000 Hz");

    if (auto result = checkOutput (commandLine); result.failed())
        return fail (result.getErrorMessage());

    auto processor = std::make_unique<OrvexPlateProcessor>();
    if (auto result = applySettings (*processor, commandLine); result.failed())
        return fail (result.getErrorMessage());

    Renderer::Options options;
    if (commandLine.lengthSeconds)
        options.length = std::max<juce::int64> (1, std::llround (*commandLine.lengthSeconds * sampleRate));

    const auto outputChannels = processor->getTotalNumOutputChannels();
    std::unique_ptr<OutputFile> file;
    if (auto result = OutputFile::open (commandLine.output, sampleRate, outputChannels, commandLine.bitsPerSample,
                                        file);
        result.failed())
        return fail (result.getErrorMessage());

    const auto started = juce::Time::getMillisecondCounterHiRes();
    Renderer::Report report;
    auto result = juce::Result::ok();
    {
        ProgressBar progressBar;
        progressBar.status ("preparing the plug-in...");
        result = Renderer::render (*processor, *reader, file->writer(), options,
                                   [&] (juce::int64 done, juce::int64 expected) {
                                       progressBar.update (done, expected, sampleRate);
                                   },
                                   report);
    }
    if (result.wasOk())
        result = file->commit (report.outputLength);
    if (result.failed())
        return fail (result.getErrorMessage());
    const auto elapsed = (juce::Time::getMillisecondCounterHiRes() - started) / 1000.0;

    juce::String summary;
    summary << "Wrote " << commandLine.output.getFullPathName() << ": " << seconds (report.outputLength, sampleRate)
            << " " << describeFormat (outputChannels, sampleRate, commandLine.bitsPerSample);
    if (options.length)
        summary << " (fixed length; input " << seconds (report.inputLength, sampleRate) << ")";
    else
        summary << " (input " << seconds (report.inputLength, sampleRate) << " + tail "
                << seconds (report.outputLength - report.inputLength, sampleRate) << ")";
    summary << ", peak " << decibels (report.peak);
    if (commandLine.bitsPerSample == 24 && report.peak > 1.0f)
        summary << " (clipped; use --float or lower the Output Gain)";
    if (report.tailCut)
        summary << ", tail cut at " << juce::String (options.maxTailSeconds, 0) << " s";
    if (report.nonFiniteSamples > 0)
        summary << ", " << juce::String (report.nonFiniteSamples) << " non-finite samples written as 0";
    summary << ", rendered in " << juce::String (elapsed, 1) << " s";
    std::printf ("%s\n", summary.toRawUTF8());
    return 0;
}
} // namespace

int main (int argc, char* argv[])
{
    // The parameter tree runs a timer, which needs the message manager.
    juce::ScopedJuceInitialiser_GUI initialiser;

    juce::StringArray arguments;
    for (int i = 1; i < argc; ++i)
        arguments.add (juce::String::fromUTF8 (argv[i]));

    CommandLine commandLine;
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
    return render (commandLine);
}
