// The parameter table's texts: what each value reads as and what each text names.
#include "plugin/ParameterLayout.h"
#include "tests/presets/ParameterHost.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using orvex::Parameter;

TEST (ParameterText, ParsesEveryShownTextBackToItsValue)
{
    for (const auto& s : orvex::parameterTable)
    {
        // 40 steps make 41 values, with both ends of the range among them.
        const int steps = 40;
        for (int i = 0; i <= steps; ++i)
        {
            float value = s.start + (s.end - s.start) * (float) i / (float) steps;
            // Kinds other than continuous are tried at whole numbers only. On a range from 0 to 1,
            // i = 20 gives 0.5, which std::round takes to 1.
            if (s.kind != orvex::ParameterKind::continuous)
                value = std::round (value);
            const auto text = orvex::valueToText (s.parameter, value);
            const auto parsed = orvex::textToValue (s.parameter, text);
            // Has to stop the test here, because reading an empty optional below would be
            // undefined.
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
    // A number with another parameter's unit is refused, not read as if the unit were absent.
    // "nan", "inf" and "0x10" are forms the C library's strtod accepts, and 1e999 is beyond the
    // largest double, about 1.8e308.
    const Case cases[] = {
        { Parameter::time, "3 dB" },   { Parameter::time, "0 s" },   { Parameter::time, "" },
        { Parameter::plate, "2" },     { Parameter::plate, "Gold" }, { Parameter::mix, "40 dB" },
        { Parameter::mix, "nan" },     { Parameter::mix, "inf" },    { Parameter::mix, "0x10" },
        { Parameter::inputGain, "3 %" }, { Parameter::inputGain, "- 1" }, { Parameter::inputGain, "1 2" },
        { Parameter::lowpass, "5 ms" }, { Parameter::bypass, "maybe" }, { Parameter::preDelay, "1e999" },
    };
    for (const auto& c : cases)
        EXPECT_FALSE (orvex::textToValue (c.parameter, c.text).has_value()) << orvex::idOf (c.parameter) << " \"" << c.text << "\"";
}

// Time reads and takes any decay time from 1 s to 8 s; its steps keep their positions.
TEST (ParameterText, TimeReadsAndTakesEveryDecayBetweenItsSteps)
{
    struct Case
    {
        const char* typed;
        float position; // NaN: between the steps, reading back as `shown`
        const char* shown;
    };
    // NaN can mark these rows because no real position is NaN. It has to be tested with
    // std::isnan, as it compares unequal even to itself.
    const float between = std::numeric_limits<float>::quiet_NaN();
    // A bare number counts as seconds and milliseconds are converted, so "2.5 s" and "2500 ms"
    // both give position 2. The shown text has at most two decimals, which is why 2.504 reads back
    // as 2.5 s.
    const Case cases[] = {
        { "1", 0.0f, "1 s" },           { "2.5 s", 2.0f, "2.5 s" }, { "2500 ms", 2.0f, "2.5 s" },
        { "8 sec", 6.0f, "8 s" },       { "3.35", between, "3.35 s" }, { "3.35 s", between, "3.35 s" },
        { "3.4", between, "3.4 s" },    { "1.01 s", between, "1.01 s" }, { "7.99", between, "7.99 s" },
        { "2.504", between, "2.5 s" },
    };
    for (const auto& c : cases)
    {
        const auto parsed = orvex::textToValue (Parameter::time, c.typed);
        ASSERT_TRUE (parsed.has_value()) << c.typed;
        if (! std::isnan (c.position))
            EXPECT_EQ (*parsed, c.position) << c.typed;
        EXPECT_EQ (orvex::valueToText (Parameter::time, *parsed), c.shown) << c.typed;
    }

    // Between the steps the time rises without a jump, a step's own time at its whole number.
    double last = 0.0;
    for (int i = 0; i <= 6000; ++i)
    {
        // Worked out from i each time instead of adding 0.001, so errors don't add up and i = 2000
        // gives exactly 2.
        const double position = i / 1000.0;
        const double seconds = orvex::catalogue::decaySeconds (position);
        EXPECT_GT (seconds, last) << position;
        // At i = 0 there is no earlier time: last is still 0 and the 1 s at position 0 would look
        // like a jump. The 7 s from first to last step spread over 6000 moves average about 0.0012
        // s, so 0.01 s leaves room for uneven steps but not for a break.
        if (i > 0)
            EXPECT_LT (seconds - last, 0.01) << position;
        EXPECT_NEAR (orvex::catalogue::decayPosition (seconds), position, 1.0e-9);
        last = seconds;
    }
    // Compared exactly, so a formula that only comes close to a step's own time would fail here.
    for (int step = 0; step < orvex::catalogue::numTimes; ++step)
        EXPECT_EQ (orvex::catalogue::decaySeconds (step), orvex::catalogue::decayTimes[(size_t) step].seconds);
    EXPECT_EQ (orvex::acceptedValues (Parameter::time), "1 s to 8 s");
}

TEST (ParameterText, ReturnsNumbersOutsideTheRangeForTheCallerToJudge)
{
    // Positions run from 0 to 6, so 9 s must land above the last step and 0.5 s below the first,
    // without being clipped to the range.
    EXPECT_GT (*orvex::textToValue (Parameter::time, "9 s"), 6.0f);
    EXPECT_LT (*orvex::textToValue (Parameter::time, "0.5 s"), 0.0f);
    // An optional equals a plain number only when it holds one, so these lines also check that the
    // text was understood. The percent sign divides by 100 and k multiplies by 1000.
    EXPECT_EQ (orvex::textToValue (Parameter::mix, "150%"), 1.5f);
    EXPECT_EQ (orvex::textToValue (Parameter::inputGain, "-40 dB"), -40.0f);
    EXPECT_EQ (orvex::textToValue (Parameter::lowpass, "30k"), 30000.0f);
}

// What a user types into a host's field comes back as the same text: each whole value of
// each parameter's unit goes through the parser, the host's 0..1 travel and the text.
TEST (ParameterText, EveryWholeValueTypedReadsBackAsTyped)
{
    // Declared before the processor so that it is destroyed after it: the parameter tree runs a
    // JUCE timer, which needs the framework to be up.
    juce::ScopedJuceInitialiser_GUI juce;
    ParameterHost processor;
    auto parameter = [&] (const char* id) -> juce::RangedAudioParameter& { return *processor.parameters.getParameter (id); };
    struct Unit
    {
        Parameter parameter;
        int first, last;
        const char* typedUnit;
        const char* shownDecimals; // what the panel adds after the whole number
        const char* shownUnit;
    };
    const Unit units[] = {
        { Parameter::inputGain, -18, 18, " dB", ".00", "dB" }, { Parameter::outputGain, -18, 18, "dB", ".00", "dB" },
        { Parameter::mix, 0, 100, "%", "", "%" },               { Parameter::drive, 0, 100, " %", "", "%" },
        { Parameter::width, 0, 200, "%", ".00", "%" },          { Parameter::preDelay, 0, 500, " ms", ".00", "ms" },
        { Parameter::lowpass, 20, 20000, "Hz", "", "Hz" },      { Parameter::highpass, 20, 20000, " Hz", "", "Hz" },
    };
    for (const auto& unit : units)
    {
        auto& host = parameter (orvex::idOf (unit.parameter));
        const auto& s = orvex::spec (unit.parameter);
        // Lowpass alone tries 19981 values, so a fault in the text could flood the log if each one
        // were reported.
        int misread = 0;
        for (int n = unit.first; n <= unit.last; ++n)
        {
            // The typed value is turned into a 0..1 position and back, through float and the
            // parameter's range, and the rounding on that way must not reach the shown text.
            host.setValueNotifyingHost (host.getValueForText (juce::String (n) + unit.typedUnit));
            const auto shown = host.getCurrentValueAsText();
            // The two filters read "Off" at their default: 20000 typed for Lowpass gives "Off",
            // while 19999 gives "19999Hz".
            const bool off = (float) n == s.defaultValue && (unit.parameter == Parameter::lowpass || unit.parameter == Parameter::highpass);
            const auto expected = off ? juce::String ("Off") : juce::String (n) + unit.shownDecimals + unit.shownUnit;
            // The count goes up only when the text is wrong, as && skips its right side otherwise.
            // From the fourth wrong text on they are counted without a message.
            if (shown != expected && misread++ < 3)
                ADD_FAILURE() << s.id << ": typed " << n << unit.typedUnit << ", reads " << shown;
        }
        EXPECT_EQ (misread, 0) << s.id;
    }

    for (const auto p : { Parameter::time, Parameter::plate, Parameter::bypass, Parameter::modulate })
    {
        auto& host = parameter (orvex::idOf (p));
        // The number of steps between the ends: for Time it is 6, so the positions tried are 0,
        // 1/6, 2/6 and so on up to 1.
        const int last = (int) (orvex::spec (p).end - orvex::spec (p).start);
        for (int step = 0; step <= last; ++step)
        {
            const auto text = host.getText ((float) step / (float) last, 100);
            host.setValueNotifyingHost (host.getValueForText (text));
            EXPECT_EQ (host.getCurrentValueAsText(), text) << orvex::idOf (p);
        }
    }
}
