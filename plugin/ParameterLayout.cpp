#include "plugin/ParameterLayout.h"

namespace
{
using Attributes = juce::AudioParameterFloatAttributes;
using Range = juce::NormalisableRange<float>;

// Places 1000 Hz at the middle of the filter controls' travel.
constexpr float filterSkew = 0.229905f;

juce::String decibels (float value, int) { return juce::String (value, 2) + "dB"; }

juce::String frequency (float value, float offValue)
{
    if (value == offValue)
        return "Off";
    return juce::String (static_cast<int> (value)) + "Hz";
}

std::unique_ptr<juce::AudioParameterFloat> makeFloat (const char* id, Range range, float defaultValue,
                                                      std::function<juce::String (float, int)> toText)
{
    return std::make_unique<juce::AudioParameterFloat> (juce::ParameterID { id, 1 }, id, range, defaultValue,
                                                        Attributes().withStringFromValueFunction (std::move (toText)));
}
} // namespace

juce::AudioProcessorValueTreeState::ParameterLayout createParameterLayout()
{
    namespace id = ParameterIds;
    juce::AudioProcessorValueTreeState::ParameterLayout layout;

    layout.add (std::make_unique<juce::AudioParameterBool> (juce::ParameterID { id::bypass, 1 }, id::bypass, false));
    layout.add (makeFloat (id::inputGain, Range (-18.0f, 18.0f, 0.0f, 1.0f), 0.0f, decibels));
    layout.add (makeFloat (id::outputGain, Range (-18.0f, 18.0f, 0.0f, 1.0f), 0.0f, decibels));
    layout.add (std::make_unique<juce::AudioParameterFloat> (juce::ParameterID { id::time, 1 }, id::time,
                                                             Range (0.0f, 6.0f, 1.0f, 1.0f), 2.0f));
    layout.add (makeFloat (id::mix, Range (0.0f, 1.0f, 0.0f, 1.0f), 0.3f, [] (float value, int) {
        return juce::String (static_cast<int> (static_cast<double> (value) * 100.0)) + "%";
    }));
    layout.add (std::make_unique<juce::AudioParameterFloat> (juce::ParameterID { id::plate, 1 }, id::plate,
                                                             Range (0.0f, 4.0f, 1.0f, 1.0f), 2.0f));
    layout.add (makeFloat (id::width, Range (0.0f, 2.0f, 0.0f, 1.0f), 1.0f, [] (float value, int) {
        return juce::String (value * 100.0f, 2) + "%";
    }));
    layout.add (makeFloat (id::preDelay, Range (0.0f, 500.0f, 0.0f, 0.2f), 2.8f, [] (float value, int) {
        return juce::String (value, 2) + "ms";
    }));
    layout.add (makeFloat (id::lowpass, Range (20.0f, 20000.0f, 0.0f, filterSkew), 20000.0f, [] (float value, int) {
        return frequency (value, 20000.0f);
    }));
    layout.add (makeFloat (id::highpass, Range (20.0f, 20000.0f, 0.0f, filterSkew), 20.0f, [] (float value, int) {
        return frequency (value, 20.0f);
    }));
    layout.add (std::make_unique<juce::AudioParameterBool> (juce::ParameterID { id::modulate, 1 }, id::modulate, true));
    layout.add (makeFloat (id::drive, Range (1.0f, 50.0f, 0.0f, 1.0f), 1.0f, [] (float value, int) {
        return juce::String (static_cast<int> ((value - 1.0f) * (100.0f / 49.0f))) + "%";
    }));

    return layout;
}
