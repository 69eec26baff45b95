#include "plugin/ParameterLayout.h"

namespace orvex
{
juce::String valueToText (Parameter p, float value)
{
    switch (p)
    {
        case Parameter::inputGain:
        case Parameter::outputGain: return juce::String (value, 2) + "dB";
        case Parameter::mix: return juce::String (static_cast<int> (static_cast<double> (value) * 100.0)) + "%";
        case Parameter::width: return juce::String (value * 100.0f, 2) + "%";
        case Parameter::preDelay: return juce::String (value, 2) + "ms";
        case Parameter::lowpass:
        case Parameter::highpass:
            // The end of the range where the filter leaves the signal alone.
            if (value == spec (p).defaultValue)
                return "Off";
            return juce::String (static_cast<int> (value)) + "Hz";
        case Parameter::drive: return juce::String (static_cast<int> ((value - 1.0f) * (100.0f / 49.0f))) + "%";
        case Parameter::time:
        case Parameter::plate: return juce::String (juce::roundToInt (value));
        case Parameter::bypass:
        case Parameter::modulate: return value >= 0.5f ? "On" : "Off";
    }
    return {};
}
} // namespace orvex

juce::AudioProcessorValueTreeState::ParameterLayout createParameterLayout()
{
    using namespace orvex;
    juce::AudioProcessorValueTreeState::ParameterLayout layout;

    for (const auto& s : parameterTable)
    {
        const juce::ParameterID id { s.id, 1 };
        if (s.kind == ParameterKind::toggle)
        {
            layout.add (std::make_unique<juce::AudioParameterBool> (id, s.id, s.defaultValue >= 0.5f));
            continue;
        }

        const float interval = s.kind == ParameterKind::steps ? 1.0f : 0.0f;
        const juce::NormalisableRange<float> range (s.start, s.end, interval, s.skew);
        auto attributes = juce::AudioParameterFloatAttributes();
        if (s.kind == ParameterKind::continuous)
            attributes = attributes.withStringFromValueFunction ([p = s.parameter] (float value, int) { return valueToText (p, value); });
        layout.add (std::make_unique<juce::AudioParameterFloat> (id, s.id, range, s.defaultValue, attributes));
    }
    return layout;
}
