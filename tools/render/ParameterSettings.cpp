/*
 * Turns typed text and preset files into parameter values, and writes the current values back out
 * as a table. An assignment is resolved in stages: the name through find(), the text through
 * parseValue(), and only a value that passes both reaches the parameter. A preset takes a stricter
 * path, with exact identifiers and bare numbers, and is checked to its last PARAM element before
 * the state is replaced in one step. Both paths compare plain values, not normalised ones, with
 * the table's range.
 */
#include "ParameterSettings.h"

#include "plugin/ParameterLayout.h"
#include "presets/XmlText.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace
{
// Applied to both sides of a comparison, so "Pre-Delay" and "pre_delay" both become "predelay".
juce::String folded (const juce::String& name)
{
    return name.removeCharacters (" -_").toLowerCase();
}

juce::String number (double value)
{
    // The longest %g text of a double, such as "-1.79769e+308", fits easily.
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
    // An unmoved end means no number was read, and a leftover character rejects text such as
    // "1.5x". The finite check is needed because strtod accepts "inf" and "nan". On failure value
    // may already have been overwritten.
    return end != start && *end == '\0' && std::isfinite (value);
}

// Every parameter in the table must be registered with the state, because the result is
// dereferenced without a fallback.
juce::RangedAudioParameter& parameterOf (juce::AudioProcessorValueTreeState& parameters, orvex::Parameter p)
{
    auto* parameter = parameters.getParameter (orvex::idOf (p));
    jassert (parameter != nullptr);
    return *parameter;
}

// "Input Gain" is also "Input": the names a user may type for the parameter.
juce::String nameOf (orvex::Parameter p)
{
    const auto& spec = orvex::spec (p);
    const juce::String id (spec.id), shortName (spec.shortName);
    return shortName == id ? id : shortName + " (" + id + ")";
}
} // namespace

std::optional<orvex::Parameter> ParameterSettings::find (const juce::String& name)
{
    const auto wanted = folded (name);
    // The first match in table order wins, so folded names must stay distinct across the table.
    for (const auto& spec : orvex::parameterTable)
        if (folded (spec.id) == wanted || folded (spec.shortName) == wanted)
            return spec.parameter;
    return {};
}

juce::Result ParameterSettings::parseValue (orvex::Parameter p, const juce::String& text, float& value)
{
    const auto& spec = orvex::spec (p);
    const auto given = text.trim();
    const auto accepted = " (accepted: " + orvex::acceptedValues (p) + ")";

    const auto parsed = orvex::textToValue (p, given);
    if (! parsed)
    {
        // Empty text for a stepped parameter falls through to the general message below.
        if (spec.kind == orvex::ParameterKind::steps && given.isNotEmpty())
            return juce::Result::fail ("\"" + given + "\" is not one of the choices for " + spec.id + ": "
                                       + orvex::acceptedValues (p));
        return juce::Result::fail ("invalid value \"" + given + "\" for " + spec.id + accepted);
    }
    if (*parsed < spec.start || *parsed > spec.end)
        return juce::Result::fail ("value " + given + " for " + spec.id + " is out of range" + accepted);

    value = *parsed;
    return juce::Result::ok();
}

juce::Result ParameterSettings::assign (juce::AudioProcessorValueTreeState& parameters, const juce::String& assignment)
{
    if (! assignment.containsChar ('='))
        return juce::Result::fail ("expected Name=value, got \"" + assignment + "\"");

    // Only the first '=' separates, so "A=b=c" gives the name "A" and the value "b=c".
    const auto name = assignment.upToFirstOccurrenceOf ("=", false, false).trim();
    const auto p = find (name);
    if (! p)
        return juce::Result::fail ("unknown parameter \"" + name + "\" (see --list-parameters)");

    float value = 0.0f;
    if (const auto parsed = parseValue (*p, assignment.fromFirstOccurrenceOf ("=", false, false), value);
        parsed.failed())
        return parsed;

    auto& parameter = parameterOf (parameters, *p);
    // The setter expects the normalised 0 to 1 position, so the plain value goes through the
    // parameter's own range first.
    parameter.setValueNotifyingHost (parameter.convertTo0to1 (value));
    return juce::Result::ok();
}

juce::Result ParameterSettings::loadPresetFile (juce::AudioProcessorValueTreeState& parameters, const juce::File& file)
{
    const auto fail = [&] (const juce::String& why) {
        return juce::Result::fail ("preset " + file.getFullPathName() + ": " + why);
    };

    const auto xml = orvex::parseXmlFileSafely (file);
    if (xml == nullptr)
        return fail ("not a readable preset file");
    if (! xml->hasTagName (parameters.state.getType().toString()))
        return fail ("not a preset file of this plug-in");

    for (const auto* child : xml->getChildWithTagNameIterator ("PARAM"))
    {
        // Preset files name parameters by their exact identifier and store plain values.
        const auto id = child->getStringAttribute ("id");
        const auto p = find (id);
        // find() also accepts short names and loose spelling, but replaceState() matches
        // identifiers exactly, so a loosely spelled one must be refused here.
        if (! p || id != orvex::idOf (*p))
            return fail ("unknown parameter \"" + id + "\"");

        double value = 0.0;
        if (! parseNumber (child->getStringAttribute ("value"), value))
            return fail ("invalid value for \"" + id + "\"");

        const auto& spec = orvex::spec (*p);
        if (value < spec.start || value > spec.end)
            return fail ("value " + number (value) + " for \"" + id + "\" is out of range (stored from "
                         + number (spec.start) + " to " + number (spec.end) + ")");
    }

    // Applying values inside the loop instead would leave a half-loaded preset when a later
    // element fails.
    parameters.replaceState (juce::ValueTree::fromXml (*xml));
    return juce::Result::ok();
}

juce::String ParameterSettings::describe (juce::AudioProcessorValueTreeState& parameters)
{
    juce::String text;
    // The widths must match those of the rows below; a longer text is not cut but pushes its row's
    // later columns right.
    text << juce::String ("Parameter").paddedRight (' ', 22) << juce::String ("Now").paddedRight (' ', 12)
         << "Accepted values\n";
    for (const auto& spec : orvex::parameterTable)
    {
        const auto& parameter = parameterOf (parameters, spec.parameter);
        const auto now = orvex::valueToText (spec.parameter, parameter.convertFrom0to1 (parameter.getValue()));
        text << nameOf (spec.parameter).paddedRight (' ', 22) << now.paddedRight (' ', 12)
             << orvex::acceptedValues (spec.parameter) << "\n";
    }
    return text;
}
