/*
 * Turns the words of the command line into a CommandLine or into the first error found. One pass
 * stores the options and sets the other words aside; the checks on combinations follow, because
 * options may come in any order. The modes are then settled in turn: help, parameter list, demo,
 * batch, single file. Paths are resolved against the working directory, but no file is opened and
 * settings are not interpreted here.
 */
#include "CommandLine.h"

#include "OutputFile.h"

#include <cmath>
#include <cstdlib>

namespace
{
// Reads a number in (0, maximum], with an optional trailing "s" in either case: "2.5 s" gives 2.5.
// Value may be overwritten even when the result is false, so callers must not use it then.
bool parsePositive (juce::String text, double maximum, double& value)
{
    text = text.trim();
    if (text.endsWithIgnoreCase ("s"))
        text = text.dropLastCharacters (1).trim();
    if (text.isEmpty())
        return false;
    // This points into text, which must not change until the test below is done.
    const auto* start = text.toRawUTF8();
    char* end = nullptr;
    value = std::strtod (start, &end);
    // The tests reject in turn text without a number, text with something after it ("5x"), and the
    // "inf" and "nan" that strtod accepts. Zero and negative numbers fail the range.
    return end != start && *end == '\0' && std::isfinite (value) && value > 0.0 && value <= maximum;
}

// Every output being written at once is watched for Ctrl-C.
constexpr int maxJobs = OutputFile::maxOpenAtOnce;

// An absolute path stays as it is; only relative ones are placed under the working directory.
juce::File fileFromArgument (const juce::String& argument)
{
    return juce::File::getCurrentWorkingDirectory().getChildFile (argument);
}
} // namespace

juce::Result CommandLine::parse (const juce::StringArray& arguments, CommandLine& result)
{
    // Nothing from an earlier parse survives. After a failure the result holds whatever was read
    // before the error and should not be used.
    result = {};
    // A lone "-" counts as a file name. A file whose name starts with a dash has to be given as a
    // path, such as ./-take.wav.
    juce::StringArray positional;
    // These record that an option was given, which its value cannot show: "--format wav" leaves
    // flac false, just as no option does.
    bool hasRate = false, hasFormat = false, hasJobs = false;

    for (int i = 0; i < arguments.size(); ++i)
    {
        auto argument = arguments[i];
        juce::String inlineValue;
        bool hasInlineValue = false;
        // Only the first "=" splits, so "--set=Mix=40%" gives the value "Mix=40%". Short options
        // have no such form: "-s=Mix=40%" ends as an unknown option.
        if (argument.startsWith ("--") && argument.containsChar ('='))
        {
            inlineValue = argument.fromFirstOccurrenceOf ("=", false, false);
            argument = argument.upToFirstOccurrenceOf ("=", false, false);
            hasInlineValue = true;
        }

        // Without an inline value this takes the next word and moves i past it, so the loop does
        // not see that word again. The word is taken even if it starts with a dash: "--length -5"
        // fails on its range, not as a missing value. An empty inline value counts as given, so
        // options that cannot accept one test for it themselves.
        const auto value = [&] (juce::String& out) {
            if (hasInlineValue)
                out = inlineValue;
            else if (i + 1 < arguments.size())
                out = arguments[++i];
            else
                return juce::Result::fail ("option " + argument + " needs a value");
            return juce::Result::ok();
        };
        juce::String text;

        if (argument == "--help" || argument == "-h")
            result.help = true;
        else if (argument == "--list-parameters")
            result.listParameters = true;
        else if (argument == "--float")
            result.floatingPoint = true;
        else if (argument == "--set" || argument == "-s")
        {
            if (auto r = value (text); r.failed())
                return r;
            // Repeated options add up and keep their order, unlike --preset, where the last one
            // wins.
            result.assignments.add (text);
        }
        else if (argument == "--preset" || argument == "-p")
        {
            if (auto r = value (text); r.failed())
                return r;
            if (text.isEmpty())
                return juce::Result::fail ("option --preset needs a preset name or file");
            result.preset = text;
        }
        else if (argument == "--bits")
        {
            if (auto r = value (text); r.failed())
                return r;
            if (text.trim() != "24" && text.trim() != "32")
                return juce::Result::fail ("--bits takes 24 or 32 (float), not \"" + text + "\"");
            // This is the field --float sets, so the later option wins: "--float --bits 24" gives
            // 24-bit.
            result.floatingPoint = text.trim() == "32";
        }
        else if (argument == "--output-dir" || argument == "-o")
        {
            if (auto r = value (text); r.failed())
                return r;
            if (text.isEmpty())
                return juce::Result::fail ("option -o needs a folder");
            result.outputFolder = fileFromArgument (text);
        }
        else if (argument == "--format")
        {
            if (auto r = value (text); r.failed())
                return r;
            text = text.trim().toLowerCase();
            if (text != "wav" && text != "flac")
                return juce::Result::fail ("--format takes wav or flac, not \"" + text + "\"");
            result.flac = text == "flac";
            hasFormat = true;
        }
        else if (argument == "--jobs" || argument == "-j")
        {
            if (auto r = value (text); r.failed())
                return r;
            // Anything but digits, such as "-2" or "4x", becomes 0, and so does an empty value.
            // The range test below then refuses all of them with one message.
            result.jobs = text.trim().containsOnly ("0123456789") ? text.trim().getIntValue() : 0;
            if (result.jobs < 1 || result.jobs > maxJobs)
                return juce::Result::fail ("-j takes a number of files to render at once, 1 to "
                                           + juce::String (maxJobs) + ", not \"" + text + "\"");
            hasJobs = true;
        }
        else if (argument == "--length" || argument == "-l")
        {
            if (auto r = value (text); r.failed())
                return r;
            double seconds = 0.0;
            // The limit is one day in seconds. The local variable keeps lengthSeconds unset unless
            // the value is valid, since later code asks whether it has one.
            if (! parsePositive (text, 86400.0, seconds))
                return juce::Result::fail ("--length takes a positive number of seconds, not \"" + text + "\"");
            result.lengthSeconds = seconds;
        }
        else if (argument == "--demo")
            result.demo = true;
        else if (argument == "--rate")
        {
            if (auto r = value (text); r.failed())
                return r;
            // The parse must come first in this test, as it fills demoRate for the comparison with
            // the lower limit.
            if (! parsePositive (text, 384000.0, result.demoRate) || result.demoRate < 8000.0)
                return juce::Result::fail ("--rate takes a sample rate from 8000 to 384000 Hz, not \"" + text + "\"");
            hasRate = true;
        }
        else if (argument.startsWith ("-") && argument.length() > 1)
            return juce::Result::fail ("unknown option " + argument);
        else
            positional.add (arguments[i]);
    }

    // Help needs no files and skips the checks below, but a malformed option anywhere on the line
    // has already ended the parse: "--help --bits 12" is an error.
    if (result.help)
        return juce::Result::ok();
    // Only file names are refused here. A preset and assignments may come along, as the list shows
    // current values.
    if (result.listParameters)
        return positional.isEmpty() ? juce::Result::ok() : juce::Result::fail ("--list-parameters takes no files");

    // These checks wait until the loop is over because -o may follow --format or -j on the line.
    if (! result.isBatch() && hasFormat)
        return juce::Result::fail ("--format only applies with -o FOLDER (a single output's name gives its format)");
    if (! result.isBatch() && hasJobs)
        return juce::Result::fail ("-j only applies with -o FOLDER and several inputs");

    // This branch comes before the test of hasRate, since the demo is the one mode that accepts
    // --rate.
    if (result.demo)
    {
        if (positional.size() != 1 || result.isBatch())
            return juce::Result::fail ("--demo takes exactly one output file");
        // Options that would shape a render are refused rather than silently ignored.
        if (result.preset.isNotEmpty() || ! result.assignments.isEmpty() || result.lengthSeconds.has_value())
            return juce::Result::fail ("--demo writes the dry demo signal; render it in a second run");
        result.output = fileFromArgument (positional[0]);
        return juce::Result::ok();
    }

    // Demo runs have returned by now, so a rate given here belongs to a render.
    if (hasRate)
        return juce::Result::fail ("--rate only applies to --demo (a render runs at the input's rate)");

    // With an output folder every file name is an input, even when there are just two. Output
    // stays unset; the names are worked out later from the inputs and the folder.
    if (result.isBatch())
    {
        if (positional.isEmpty())
            return juce::Result::fail ("expected one or more input files to render into "
                                       + result.outputFolder->getFullPathName());
        for (const auto& name : positional)
            result.inputs.add (fileFromArgument (name));
        return juce::Result::ok();
    }

    // This must come before the general count test, which would also catch three or more names but
    // without pointing to -o.
    if (positional.size() > 2)
        return juce::Result::fail ("to render several files, name an output folder with -o FOLDER");
    if (positional.size() != 2)
        return juce::Result::fail ("expected an input file and an output file (or -o FOLDER and input files)");
    // The order decides the roles: first the input, then the output.
    result.inputs.add (fileFromArgument (positional[0]));
    result.output = fileFromArgument (positional[1]);
    return juce::Result::ok();
}

juce::String CommandLine::usage()
{
    // The rate range and the choices for --bits and --format repeat what parse enforces, so a
    // change there needs one here. The literals join into a single string, which is why each line
    // carries its own line break. The text is returned, not printed, so the caller picks the
    // stream.
    return "Usage:\n"
           "  orvex-plate-render [options] INPUT OUTPUT\n"
           "  orvex-plate-render [options] -o FOLDER INPUT...\n"
           "  orvex-plate-render --list-parameters [--preset P] [--set NAME=VALUE]...\n"
           "  orvex-plate-render --demo OUTPUT [--rate HZ] [--float]\n"
           "\n"
           "Runs audio files (WAV, FLAC, AIFF or Ogg Vorbis; mono or stereo; any rate from\n"
           "8000 to 384000 Hz) through Orvex Plate and writes stereo files at the input's rate,\n"
           "with the plug-in's latency removed and the reverb tail kept until it falls below\n"
           "-90 dBFS. OUTPUT ending in .wav gives a WAV file, in .flac a FLAC file.\n"
           "\n"
           "Settings:\n"
           "  -p, --preset P         start from a preset: a preset file, or the name of a\n"
           "                         factory or user preset, e.g. --preset \"Vocal Plate\"\n"
           "  -s, --set NAME=VALUE   set a control as the plug-in shows it, after the preset;\n"
           "                         the unit may be left out. For example:\n"
           "                           --set Plate=EMT --set Time=2.5s --set Mix=40%\n"
           "                           --set \"Pre Delay=20 ms\" --set Lowpass=5k --set Highpass=off\n"
           "                           --set Input=-6dB --set Modulate=off\n"
           "                         --list-parameters shows every control and its values\n"
           "\n"
           "Output:\n"
           "  -l, --length SECONDS   make each output exactly this long (default: the input\n"
           "                         and its reverb tail)\n"
           "      --float            write 32-bit float WAV (default 24-bit; FLAC is 24-bit)\n"
           "      --bits 24|32       the same choice by number\n"
           "\n"
           "Several files:\n"
           "  -o, --output-dir FOLDER  render every INPUT into FOLDER, named after the input\n"
           "                           (vocal.wav becomes FOLDER/vocal.wav); an existing file\n"
           "                           is never overwritten\n"
           "      --format wav|flac    format of those outputs (default wav)\n"
           "  -j, --jobs N             render N files at once (default: one per processor core)\n"
           "\n"
           "Other:\n"
           "      --list-parameters  list the controls: current value and accepted values\n"
           "      --demo             write the built-in demo phrase (snare hits and a sung line)\n"
           "      --rate HZ          sample rate of the demo (default 48000)\n"
           "  -h, --help             show this text\n"
           "\n"
           "A file that fails is reported on one line and leaves no output behind; the other\n"
           "files of a batch still render, and the exit status is 1 when any file failed.\n"
           "Ctrl-C stops and removes every unfinished output.\n";
}
