#include "CommandLine.h"

#include <cmath>
#include <cstdlib>

namespace
{
bool parsePositive (juce::String text, double maximum, double& value)
{
    text = text.trim();
    if (text.endsWithIgnoreCase ("s"))
        text = text.dropLastCharacters (1).trim();
    if (text.isEmpty())
        return false;
    const auto* start = text.toRawUTF8();
    char* end = nullptr;
    value = std::strtod (start, &end);
    return end != start && *end == '\0' && std::isfinite (value) && value > 0.0 && value <= maximum;
}

juce::File fileFromArgument (const juce::String& argument)
{
    return juce::File::getCurrentWorkingDirectory().getChildFile (argument);
}
} // namespace

juce::Result CommandLine::parse (const juce::StringArray& arguments, CommandLine& result)
{
    result = {};
    juce::StringArray positional;
    bool hasRate = false;

    for (int i = 0; i < arguments.size(); ++i)
    {
        auto argument = arguments[i];
        juce::String inlineValue;
        bool hasInlineValue = false;
        if (argument.startsWith ("--") && argument.containsChar ('='))
        {
            inlineValue = argument.fromFirstOccurrenceOf ("=", false, false);
            argument = argument.upToFirstOccurrenceOf ("=", false, false);
            hasInlineValue = true;
        }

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
            result.bitsPerSample = 32;
        else if (argument == "--set" || argument == "-s")
        {
            if (auto r = value (text); r.failed())
                return r;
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
            result.bitsPerSample = text.trim().getIntValue();
        }
        else if (argument == "--length" || argument == "-l")
        {
            if (auto r = value (text); r.failed())
                return r;
            double seconds = 0.0;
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
            if (! parsePositive (text, 384000.0, result.demoRate) || result.demoRate < 8000.0)
                return juce::Result::fail ("--rate takes a sample rate from 8000 to 384000 Hz, not \"" + text + "\"");
            hasRate = true;
        }
        else if (argument.startsWith ("-") && argument.length() > 1)
            return juce::Result::fail ("unknown option " + argument);
        else
            positional.add (arguments[i]);
    }

    if (result.help)
        return juce::Result::ok();
    if (result.listParameters)
        return positional.isEmpty() ? juce::Result::ok() : juce::Result::fail ("--list-parameters takes no files");

    if (result.demo)
    {
        if (positional.size() != 1)
            return juce::Result::fail ("--demo takes exactly one output file");
        if (result.preset.isNotEmpty() || ! result.assignments.isEmpty() || result.lengthSeconds.has_value())
            return juce::Result::fail ("--demo writes the dry demo signal; render it in a second run");
        result.output = fileFromArgument (positional[0]);
        return juce::Result::ok();
    }

    if (hasRate)
        return juce::Result::fail ("--rate only applies to --demo (a render runs at the input's rate)");
    if (positional.size() != 2)
        return juce::Result::fail ("expected an input file and an output file");
    result.input = fileFromArgument (positional[0]);
    result.output = fileFromArgument (positional[1]);
    return juce::Result::ok();
}

juce::String CommandLine::usage()
{
    return "Usage:\n"
           "  orvex-plate-render INPUT OUTPUT.wav [options]\n"
           "  orvex-plate-render --demo OUTPUT.wav [--rate HZ] [--float]\n"
           "  orvex-plate-render --list-parameters [--preset P] [--set NAME=VALUE]...\n"
           "\n"
           "Renders an audio file (WAV, FLAC, AIFF or Ogg Vorbis; mono or stereo; any rate)\n"
           "through Orvex Plate and writes a stereo WAV at the input's rate, with the plug-in's\n"
           "latency removed and the reverb tail kept until it falls below -90 dBFS.\n"
           "\n"
           "Options:\n"
           "  -p, --preset P         load a preset: a file (root \"op\", PARAM id/value children),\n"
           "                         or the name of a factory or user preset, e.g. \"Vocal Plate\"\n"
           "  -s, --set NAME=VALUE   set a parameter (after the preset), in its own units, e.g.\n"
           "                         --set \"Pre Delay=20\" --set Mix=0.4 --set Plate=Drum\n"
           "                         --set Time=2.5s --set Modulate=off --set Lowpass=off\n"
           "  -l, --length SECONDS   output exactly this long instead of input plus tail\n"
           "      --float            write 32-bit float (default 24-bit integer)\n"
           "      --bits 24|32       the same choice by number\n"
           "      --demo             write the built-in demo phrase (snare hits and a sung line)\n"
           "      --rate HZ          sample rate of the demo (default 48000)\n"
           "      --list-parameters  list the parameters, their accepted values and current values\n"
           "  -h, --help             show this text\n";
}
