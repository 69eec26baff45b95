#include "ParameterSettings.h"

#include "plugin/ParameterLayout.h"
#include "presets/XmlText.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <optional>

namespace
{
juce::String folded (const juce::String& name)
{
    return name.removeCharacters (" -_").toLowerCase();
}

juce::String number (double value)
{
    char text[32];
    std::snprintf (text, sizeof (text), "%g", value);
    return text;
}

// The whole text must be one finite number.
bool parseNumber (const juce::String& text, double& value)
{
    const auto trimmed = text.trim();
    if (trimmed.isEmpty())
        return false;
    const auto* start = trimmed.toRawUTF8();
    char* end = nullptr;
    value = std::strtod (start, &end);
    return end != start && *end == '\0' && std::isfinite (value);
}

std::optional<double> namedValue (const juce::RangedAudioParameter& parameter, const juce::String& text)
{
    const auto word = folded (text);

    if (dynamic_cast<const juce::AudioParameterBool*> (&parameter) != nullptr)
    {
        if (word == "on" || word == "true" || word == "yes")
            return 1.0;
        if (word == "off" || word == "false" || word == "no")
            return 0.0;
        return {};
    }

    const auto& id = parameter.getParameterID();
    if (id == ParameterIds::lowpass && word == "off")
        return 20000.0;
    if (id == ParameterIds::highpass && word == "off")
        return 20.0;

    if (id == ParameterIds::plate)
    {
        const char* plates[] = { "black", "drum", "emt", "openlarge", "stretchedblack" };
        for (int i = 0; i < 5; ++i)
            if (word == plates[i])
                return static_cast<double> (i);
    }

    if (id == ParameterIds::time && word.endsWithChar ('s'))
    {
        const double decays[] = { 1.0, 2.0, 2.5, 3.0, 4.0, 6.0, 8.0 };
        double seconds = 0.0;
        if (parseNumber (word.dropLastCharacters (1), seconds))
            for (int i = 0; i < 7; ++i)
                if (seconds == decays[i])
                    return static_cast<double> (i);
    }
    return {};
}

juce::String accepted (const juce::RangedAudioParameter& parameter)
{
    const auto& range = parameter.getNormalisableRange();
    const auto& id = parameter.getParameterID();
    if (dynamic_cast<const juce::AudioParameterBool*> (&parameter) != nullptr)
        return "on or off";
    if (id == ParameterIds::plate)
        return "0 to 4 or Black, Drum, EMT, Open Large, Stretched - Black";
    if (id == ParameterIds::time)
        return "0 to 6 or 1s, 2s, 2.5s, 3s, 4s, 6s, 8s";
    auto text = number (range.start) + " to " + number (range.end);
    if (id == ParameterIds::lowpass || id == ParameterIds::highpass)
        text << " or off";
    return text;
}
} // namespace

juce::RangedAudioParameter* ParameterSettings::find (juce::AudioProcessorValueTreeState& parameters,
                                                     const juce::String& name)
{
    const auto wanted = folded (name);
    for (auto* parameter : parameters.processor.getParameters())
        if (auto* ranged = dynamic_cast<juce::RangedAudioParameter*> (parameter))
            if (folded (ranged->getParameterID()) == wanted)
                return ranged;
    return nullptr;
}

juce::Result ParameterSettings::parseValue (const juce::RangedAudioParameter& parameter, const juce::String& text,
                                            float& value)
{
    const auto& range = parameter.getNormalisableRange();
    const auto problem = [&] (const juce::String& what) {
        return juce::Result::fail (what + " for \"" + parameter.getParameterID() + "\" (accepted: "
                                   + accepted (parameter) + ")");
    };

    double parsed = 0.0;
    if (const auto named = namedValue (parameter, text))
        parsed = *named;
    else if (! parseNumber (text, parsed))
        return problem ("invalid value \"" + text + "\"");

    if (parsed < range.start || parsed > range.end)
        return problem ("value " + text.trim() + " is out of range");
    if (range.interval > 0.0f && std::fmod (parsed - range.start, static_cast<double> (range.interval)) != 0.0)
        return problem ("value " + text.trim() + " is not a whole step");

    value = static_cast<float> (parsed);
    return juce::Result::ok();
}

juce::Result ParameterSettings::assign (juce::AudioProcessorValueTreeState& parameters, const juce::String& assignment)
{
    if (! assignment.containsChar ('='))
        return juce::Result::fail ("expected Name=value, got \"" + assignment + "\"");

    const auto name = assignment.upToFirstOccurrenceOf ("=", false, false).trim();
    auto* parameter = find (parameters, name);
    if (parameter == nullptr)
        return juce::Result::fail ("unknown parameter \"" + name + "\" (see --list-parameters)");

    float value = 0.0f;
    const auto parsed = parseValue (*parameter, assignment.fromFirstOccurrenceOf ("=", false, false), value);
    if (parsed.failed())
        return parsed;

    parameter->setValueNotifyingHost (parameter->convertTo0to1 (value));
    return juce::Result::ok();
}

juce::Result ParameterSettings::loadPresetFile (juce::AudioProcessorValueTreeState& parameters, const juce::File& file)
{
    const auto fail = [&] (const juce::String& why) {
        return juce::Result::fail ("preset " + file.getFullPathName() + ": " + why);
    };

    const auto xml = Utilities::parseXmlFileSafely (file);
    if (xml == nullptr)
        return fail ("not a readable XML document");
    if (! xml->hasTagName (parameters.state.getType().toString()))
        return fail ("root element is <" + xml->getTagName() + ">, expected <" + parameters.state.getType().toString()
                     + ">");

    for (const auto* child : xml->getChildWithTagNameIterator ("PARAM"))
    {
        const auto id = child->getStringAttribute ("id");
        const auto* parameter = find (parameters, id);
        if (parameter == nullptr || parameter->getParameterID() != id)
            return fail ("unknown parameter \"" + id + "\"");

        double value = 0.0;
        if (! parseNumber (child->getStringAttribute ("value"), value))
            return fail ("invalid value for \"" + id + "\"");

        const auto& range = parameter->getNormalisableRange();
        if (value < range.start || value > range.end)
            return fail ("value " + number (value) + " for \"" + id + "\" is out of range (accepted: "
                         + accepted (*parameter) + ")");
    }

    parameters.replaceState (juce::ValueTree::fromXml (*xml));
    return juce::Result::ok();
}

juce::String ParameterSettings::describe (juce::AudioProcessorValueTreeState& parameters)
{
    juce::String text;
    for (auto* parameter : parameters.processor.getParameters())
        if (auto* ranged = dynamic_cast<juce::RangedAudioParameter*> (parameter))
            text << ranged->getParameterID().paddedRight (' ', 12) << "  "
                 << accepted (*ranged).paddedRight (' ', 60) << "  now "
                 << number (ranged->convertFrom0to1 (ranged->getValue())) << " ("
                 << ranged->getCurrentValueAsText() << ")\n";
    return text;
}
