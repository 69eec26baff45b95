#include "ParameterTurtle.h"

#include "plugin/ParameterLayout.h"
#include "catalogue/ParameterTable.h"

namespace orvex::lv2
{
namespace
{
// The LV2 unit of a table unit, for values kept in that unit. The parameters the table
// shows in % keep fractions or factors (Mix 0..1, Width 0..2, Drive 1..50), which a host
// would misread as percentages: they are coefficients. Time keeps a position on its steps,
// which its scale points name instead.
const char* lv2Unit (const ParameterSpec& s)
{
    if (s.kind != ParameterKind::continuous)
        return nullptr;

    const juce::String unit (s.unit);
    if (unit == "dB") return "units:db";
    if (unit == "ms") return "units:ms";
    if (unit == "Hz") return "units:hz";
    if (unit == "%") return "units:coef";
    if (unit == "s") return "units:s";
    return nullptr;
}

juce::String quoted (const juce::String& text)
{
    return "\"" + text.replace ("\\", "\\\\").replace ("\"", "\\\"") + "\"";
}
} // namespace

juce::String parameterName (const char* parameterId)
{
    // JUCE escapes the identifier for a URL, then replaces what a Turtle name cannot hold
    // (for ASCII: anything but letters, digits, '_' and '-', or a digit or '-' first) by '_'.
    const auto escaped = juce::URL::addEscapeChars (parameterId, true);
    juce::String name;
    for (int i = 0; i < escaped.length(); ++i)
    {
        const auto c = escaped[i];
        const bool letter = juce::CharacterFunctions::isLetter (c) && c < 128;
        const bool allowed = letter || c == '_' || (i > 0 && (c == '-' || juce::CharacterFunctions::isDigit (c)));
        name << juce::String::charToString (allowed ? c : (juce::juce_wchar) '_');
    }
    return name;
}

juce::String parameterTurtle (const juce::String& pluginUri, const juce::String& licenseUri)
{
    juce::String ttl;
    ttl << "@prefix doap:  <http://usefulinc.com/ns/doap#> .\n"
           "@prefix lv2:   <http://lv2plug.in/ns/lv2core#> .\n"
           "@prefix plug:  <" << pluginUri << ":> .\n"
           "@prefix rdf:   <http://www.w3.org/1999/02/22-rdf-syntax-ns#> .\n"
           "@prefix rdfs:  <http://www.w3.org/2000/01/rdf-schema#> .\n"
           "@prefix units: <http://lv2plug.in/ns/extensions/units#> .\n"
           "\n"
           "<" << pluginUri << ">\n"
           "\ta lv2:ReverbPlugin ;\n"
           "\tdoap:license <" << licenseUri << "> .\n";

    for (const auto& s : parameterTable)
    {
        juce::StringArray facts;
        if (const auto* unit = lv2Unit (s))
            facts.add (juce::String ("units:unit ") + unit);

        if (s.kind == ParameterKind::steps || s.kind == ParameterKind::marked)
        {
            juce::StringArray points;
            for (int step = (int) s.start; step <= (int) s.end; ++step)
                points.add ("[\n\t\trdfs:label " + quoted (valueToText (s.parameter, (float) step))
                            + " ;\n\t\trdf:value " + juce::String (step) + ".0\n\t]");
            facts.add ("lv2:scalePoint " + points.joinIntoString (" , "));
        }

        if (! facts.isEmpty())
            ttl << "\nplug:" << parameterName (s.id) << "\n\t" << facts.joinIntoString (" ;\n\t") << " .\n";
    }
    return ttl;
}
} // namespace orvex::lv2
