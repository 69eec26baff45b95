// The parameter table's texts: what each value reads as and what each text names.
#include "plugin/ParameterLayout.h"

#include <gtest/gtest.h>

using orvex::Parameter;

TEST (ParameterText, ParsesEveryShownTextBackToItsValue)
{
    for (const auto& s : orvex::parameterTable)
    {
        const int steps = 40;
        for (int i = 0; i <= steps; ++i)
        {
            float value = s.start + (s.end - s.start) * (float) i / (float) steps;
            if (s.kind != orvex::ParameterKind::continuous)
                value = std::round (value);
            const auto text = orvex::valueToText (s.parameter, value);
            const auto parsed = orvex::textToValue (s.parameter, text);
            ASSERT_TRUE (parsed.has_value()) << s.id << " \"" << text << "\"";
            // Shown texts are rounded to what they show: a percent, a hundredth, a hertz.
            const float tolerance = s.kind == orvex::ParameterKind::continuous ? (s.end - s.start) * 0.01f + 1.0f : 0.0f;
            EXPECT_NEAR (*parsed, value, tolerance) << s.id << " \"" << text << "\"";
        }
    }
}

TEST (ParameterText, NamesNothingForTextThatIsNoValue)
{
    struct Case
    {
        Parameter parameter;
        const char* text;
    };
    const Case cases[] = {
        { Parameter::time, "2.7" },    { Parameter::time, "7 s" },   { Parameter::time, "" },
        { Parameter::plate, "2" },     { Parameter::plate, "Gold" }, { Parameter::mix, "40 dB" },
        { Parameter::mix, "nan" },     { Parameter::mix, "inf" },    { Parameter::mix, "0x10" },
        { Parameter::inputGain, "3 %" }, { Parameter::inputGain, "- 1" }, { Parameter::inputGain, "1 2" },
        { Parameter::lowpass, "5 ms" }, { Parameter::bypass, "maybe" }, { Parameter::preDelay, "1e999" },
    };
    for (const auto& c : cases)
        EXPECT_FALSE (orvex::textToValue (c.parameter, c.text).has_value()) << orvex::idOf (c.parameter) << " \"" << c.text << "\"";
}

TEST (ParameterText, ReturnsNumbersOutsideTheRangeForTheCallerToJudge)
{
    EXPECT_EQ (orvex::textToValue (Parameter::mix, "150%"), 1.5f);
    EXPECT_EQ (orvex::textToValue (Parameter::inputGain, "-40 dB"), -40.0f);
    EXPECT_EQ (orvex::textToValue (Parameter::lowpass, "30k"), 30000.0f);
}
