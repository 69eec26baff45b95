#pragma once

#include "plugin/ParameterLayout.h"
#include "tests/support/StubProcessor.h"

#include <gtest/gtest.h>

#include <cmath>
#include <map>

// The plug-in's parameter tree on a bare processor: cheap to make, for tests of
// the preset manager that need no audio engine.
class ParameterHost : public StubProcessor
{
public:
    ParameterHost() : parameters (*this, nullptr, parameterTreeType, createParameterLayout()) {}

    const juce::String getName() const override { return "host"; }

    juce::AudioProcessorValueTreeState parameters;
};

using ParameterValues = std::map<juce::String, float>;

inline juce::StringArray parameterIds (const juce::AudioProcessor& processor)
{
    juce::StringArray ids;
    for (auto* parameter : processor.getParameters())
        if (auto* ranged = dynamic_cast<juce::RangedAudioParameter*> (parameter))
            ids.add (ranged->paramID);
    return ids;
}

// The raw values the audio thread reads.
inline ParameterValues rawValues (const juce::AudioProcessorValueTreeState& parameters)
{
    ParameterValues values;
    for (const auto& id : parameterIds (parameters.processor))
        values[id] = parameters.getRawParameterValue (id)->load();
    return values;
}

inline void setValue (juce::AudioProcessorValueTreeState& parameters, const juce::String& id, float value)
{
    auto* parameter = parameters.getParameter (id);
    parameter->setValueNotifyingHost (parameter->convertTo0to1 (value));
}

inline void setValues (juce::AudioProcessorValueTreeState& parameters, const ParameterValues& values)
{
    for (const auto& [id, value] : values)
        setValue (parameters, id, value);
}

// A legal, non-default value for every parameter.
inline ParameterValues unusualValues()
{
    return { { "Bypass", 1.0f },     { "Input Gain", -6.5f }, { "Output Gain", 4.25f }, { "Time", 5.0f },
             { "Mix", 0.625f },      { "Plate", 4.0f },       { "Width", 1.75f },       { "Pre Delay", 123.5f },
             { "Lowpass", 6000.0f }, { "Highpass", 250.0f },  { "Modulate", 0.0f },     { "Drive", 17.0f } };
}

// Every raw value finite, inside its range and on its step (whole numbers for
// "Plate", 0 or 1 for the switches).
inline void expectAllLegal (const juce::AudioProcessorValueTreeState& parameters)
{
    for (const auto& [id, value] : rawValues (parameters))
    {
        const auto range = parameters.getParameterRange (id);
        ASSERT_TRUE (std::isfinite (value)) << id;
        EXPECT_GE (value, range.start) << id;
        EXPECT_LE (value, range.end) << id;
        if (range.interval > 0.0f)
        {
            EXPECT_EQ (value, std::round (value)) << id;
        }
    }
}
