#include "plugin/ParameterLayout.h"

#include "catalogue/PlateCatalogue.h"

#include <cmath>
#include <cstdlib>

namespace orvex
{
namespace
{
// How a percentage maps onto the stored value: value = offset + percent * scale.
struct PercentScale
{
    float offset, perPercent;
};

PercentScale percentScale (Parameter p)
{
    switch (p)
    {
        case Parameter::drive: return { 1.0f, 49.0f / 100.0f }; // 1..50 shown as 0..100 %
        case Parameter::width: return { 0.0f, 2.0f / 200.0f };  // 0..2 shown as 0..200 %
        default: return { 0.0f, 1.0f / 100.0f };                // 0..1 shown as 0..100 %
    }
}

// The value a filter control has where it leaves the signal alone: shown as "Off".
bool isFilter (Parameter p) { return p == Parameter::lowpass || p == Parameter::highpass; }

// Lower case without spaces, hyphens or underscores: "Open Large" and "open-large" match.
juce::String folded (const juce::String& text) { return text.removeCharacters (" -_\t").toLowerCase(); }

// The whole text is one finite number followed by nothing but `rest`.
std::optional<double> leadingNumber (const juce::String& text, juce::String& rest)
{
    const auto* start = text.toRawUTF8();
    char* end = nullptr;
    const double value = std::strtod (start, &end);
    if (end == start || ! std::isfinite (value))
        return {};
    // strtod also reads hexadecimal, "inf" and "nan": plain decimals only.
    for (const char* c = start; c != end; ++c)
        if (! (std::isdigit ((unsigned char) *c) || *c == '.' || *c == '-' || *c == '+' || *c == 'e' || *c == 'E'))
            return {};
    rest = juce::String::fromUTF8 (end).trim();
    return value;
}

// The text's number when its unit is one of `units` (or absent), scaled by that unit's factor.
std::optional<double> numberIn (const juce::String& word, std::initializer_list<std::pair<const char*, double>> units)
{
    juce::String unit;
    const auto number = leadingNumber (word, unit);
    if (! number)
        return {};
    if (unit.isEmpty())
        return number;
    for (const auto& [name, factor] : units)
        if (unit == name)
            return *number * factor;
    return {};
}
} // namespace

juce::String valueToText (Parameter p, float value)
{
    switch (p)
    {
        case Parameter::inputGain:
        case Parameter::outputGain: return juce::String (value, 2) + "dB";
        case Parameter::mix: return juce::String (juce::roundToInt (value * 100.0f)) + "%";
        case Parameter::width: return juce::String (value * 100.0f, 2) + "%";
        case Parameter::preDelay: return juce::String (value, 2) + "ms";
        case Parameter::lowpass:
        case Parameter::highpass:
            if (value == spec (p).defaultValue)
                return "Off";
            // Whole hertz, rounded: a value that went through the host's 0..1 travel
            // (5000 comes back as 4999.9995) keeps its number.
            return juce::String (juce::roundToInt (value)) + "Hz";
        case Parameter::drive:
        {
            const auto scale = percentScale (p);
            return juce::String (juce::roundToInt ((value - scale.offset) / scale.perPercent)) + "%";
        }
        case Parameter::time:
        {
            // A step reads as it always has ("2.5 s"); between them, hundredths at most ("3.35 s").
            const int centiseconds = catalogue::decayCentiseconds (value);
            if (const int step = catalogue::stepAt (centiseconds); step >= 0)
                return juce::String (catalogue::decayTimes[(size_t) step].label) + " s";
            auto text = juce::String (centiseconds / 100.0, 2);
            return text.trimCharactersAtEnd ("0") + " s";
        }
        case Parameter::plate:
            return catalogue::plateNames[(size_t) juce::jlimit (0, catalogue::numPlates - 1, juce::roundToInt (value))];
        case Parameter::bypass:
        case Parameter::modulate: return value >= 0.5f ? "On" : "Off";
    }
    return {};
}

std::optional<float> textToValue (Parameter p, const juce::String& text)
{
    // Names compare without spaces and hyphens; numbers keep their sign.
    const auto name = folded (text);
    const auto word = text.trim().toLowerCase();
    if (word.isEmpty())
        return {};

    switch (spec (p).kind)
    {
        case ParameterKind::toggle:
            if (name == "on" || name == "true" || name == "yes" || word == "1")
                return 1.0f;
            if (name == "off" || name == "false" || name == "no" || word == "0")
                return 0.0f;
            return {};

        case ParameterKind::steps:
            for (int i = 0; i < catalogue::numPlates; ++i)
                if (name == folded (catalogue::plateNames[(size_t) i]))
                    return (float) i;
            return {};

        case ParameterKind::marked:
            // A time beyond the steps gives a position beyond the range, for the caller to judge.
            if (const auto seconds = numberIn (word, { { "s", 1.0 }, { "sec", 1.0 }, { "ms", 0.001 } }); seconds && *seconds > 0.0)
                return (float) catalogue::decayPosition (*seconds);
            return {};

        case ParameterKind::continuous: break;
    }

    std::optional<double> value;
    switch (p)
    {
        case Parameter::inputGain:
        case Parameter::outputGain: value = numberIn (word, { { "db", 1.0 } }); break;
        case Parameter::preDelay: value = numberIn (word, { { "ms", 1.0 }, { "s", 1000.0 } }); break;
        case Parameter::lowpass:
        case Parameter::highpass:
            if (name == "off")
                return spec (p).defaultValue;
            value = numberIn (word, { { "hz", 1.0 }, { "k", 1000.0 }, { "khz", 1000.0 } });
            break;
        case Parameter::mix:
        case Parameter::width:
        case Parameter::drive:
            if (const auto percent = numberIn (word, { { "%", 1.0 } }))
            {
                const auto scale = percentScale (p);
                value = scale.offset + *percent * scale.perPercent;
            }
            break;
        default: break;
    }
    if (! value || ! std::isfinite (*value))
        return {};
    return (float) *value;
}

juce::String acceptedValues (Parameter p)
{
    const auto& s = spec (p);
    juce::StringArray choices;
    switch (s.kind)
    {
        case ParameterKind::toggle: return "on or off";
        case ParameterKind::steps:
            for (int i = (int) s.start; i <= (int) s.end; ++i)
                choices.add (valueToText (p, (float) i));
            return choices.joinIntoString (", ");
        case ParameterKind::marked:
        case ParameterKind::continuous: break;
    }
    auto range = valueToText (p, s.start) + " to " + valueToText (p, s.end);
    if (isFilter (p))
        range = juce::String ((int) s.start) + "Hz to " + juce::String ((int) s.end) + "Hz, or Off";
    return range;
}
} // namespace orvex

juce::AudioProcessorValueTreeState::ParameterLayout createParameterLayout()
{
    using namespace orvex;
    juce::AudioProcessorValueTreeState::ParameterLayout layout;

    for (const auto& s : parameterTable)
    {
        const juce::ParameterID id { s.id, 1 };
        const auto p = s.parameter;
        // The parser must return a number: text that names none keeps the current value.
        auto self = std::make_shared<juce::RangedAudioParameter*> (nullptr);
        auto fromText = [p, self] (const juce::String& text)
        {
            if (const auto value = textToValue (p, text))
                return *value;
            return *self != nullptr ? (*self)->convertFrom0to1 ((*self)->getValue()) : spec (p).defaultValue;
        };
        auto toText = [p] (float value, int) { return valueToText (p, value); };

        std::unique_ptr<juce::RangedAudioParameter> parameter;
        if (s.kind == ParameterKind::toggle)
        {
            parameter = std::make_unique<juce::AudioParameterBool> (
                id, s.id, s.defaultValue >= 0.5f,
                juce::AudioParameterBoolAttributes().withStringFromValueFunction ([p] (bool on, int) { return valueToText (p, on ? 1.0f : 0.0f); })
                                                    .withValueFromStringFunction ([fromText] (const juce::String& text) { return fromText (text) >= 0.5f; }));
        }
        else
        {
            const float interval = s.kind == ParameterKind::steps ? 1.0f : 0.0f;
            parameter = std::make_unique<juce::AudioParameterFloat> (
                id, s.id, juce::NormalisableRange<float> (s.start, s.end, interval, s.skew), s.defaultValue,
                juce::AudioParameterFloatAttributes().withStringFromValueFunction (toText).withValueFromStringFunction (fromText));
        }
        *self = parameter.get();
        layout.add (std::move (parameter));
    }
    return layout;
}
