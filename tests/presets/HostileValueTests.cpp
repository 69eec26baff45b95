/*
 * Feeds bad parameter values to the processor by two routes, a saved state block and a preset
 * file, and checks what the live parameters hold afterwards. The targeted tests take a default
 * document, change the text of chosen values, apply it by either route and compare the raw values.
 * The last test damages valid input at random many times and checks after each one that the values
 * are still legal. The processor keeps its values from one input to the next, so tests that
 * compare exact results reset them first.
 */
#include "PresetFiles.h"
#include "StateBlocks.h"
#include "TempPresetFolders.h"

#include "plugin/OrvexPlateProcessor.h"

#include <string>

namespace
{
enum class Route
{
    savedState,
    presetFile
};

const char* toString (Route route) { return route == Route::savedState ? "saved state" : "preset file"; }

// Answers with a bool instead of making test assertions, so the random test can call it after each
// input and report just the first failure. The finite check is needed because NaN compares false
// with both range ends and would pass them. The tree must also keep its own type.
bool allLegal (const juce::AudioProcessorValueTreeState& parameters)
{
    for (const auto& [id, value] : rawValues (parameters))
    {
        const auto range = parameters.getParameterRange (id);
        if (! std::isfinite (value) || value < range.start || value > range.end
            || (range.interval > 0.0f && value != std::round (value)))
            return false;
    }
    return parameters.state.getType() == parameterTreeType;
}

class HostileValueTest : public TempPresetFolders
{
protected:
    std::unique_ptr<OrvexPlateProcessor> processor;
    juce::File fuzzPreset;

    void SetUp() override
    {
        // The folders must be set up before the processor is made, because its preset manager
        // creates the user folder on construction. The check below confirms that it landed in the
        // fixture's folder.
        TempPresetFolders::SetUp();
        processor = std::make_unique<OrvexPlateProcessor>();
        ASSERT_TRUE (user.isDirectory());
        fuzzPreset = user.getChildFile ("Fuzz.preset");
    }

    juce::AudioProcessorValueTreeState& parameters() { return processor->parameters; }

    // A document holding every parameter at its default.
    std::unique_ptr<juce::XmlElement> defaultDocument()
    {
        // Uses a separate host, so the document holds defaults whatever the processor's parameters
        // are set to at the time.
        ParameterHost host;
        return host.parameters.copyState().createXml();
    }

    void apply (Route route, const std::string& text)
    {
        if (route == Route::savedState)
            restore (*processor, stateBlock (text));
        else
        {
            writeBytes (fuzzPreset, text);
            processor->presetManager.loadPreset ("Fuzz");
        }
    }

    void apply (Route route, const juce::XmlElement& document)
    {
        apply (route, document.toString().toStdString());
    }
};

void setValueText (juce::XmlElement& document, const juce::String& id, const juce::String& text)
{
    for (auto* param : document.getChildWithTagNameIterator ("PARAM"))
        if (param->getStringAttribute ("id") == id)
            param->setAttribute ("value", text);
}
} // namespace

TEST_F (HostileValueTest, ValueThatIsNotAFiniteNumberLeavesThatParameterAsItWas)
{
    // Some of these begin with a valid number, such as "3dB", "0x10" and "1 2". They must be
    // refused as a whole, not read as 3, 0 or 1.
    const char* texts[] = { "nan", "NaN", "-nan", "inf", "-inf", "Infinity", "1e999", "-1e999",
                            "", "  ", "text", "3dB", "0x10", "- 1", "1 2" };
    setValues (parameters(), unusualValues());
    // Read back from the parameters rather than taken from unusualValues(), since the trip through
    // the 0 to 1 scale may round a value and the comparison below is exact.
    const auto unusual = rawValues (parameters());

    for (auto route : { Route::savedState, Route::presetFile })
    {
        apply (route, *defaultDocument());
        const auto fromDocument = rawValues (parameters());

        for (const auto& id : parameterIds (*processor))
            for (auto* text : texts)
            {
                SCOPED_TRACE (juce::String (toString (route)) + ", " + id + " = \"" + text + "\"");
                setValues (parameters(), unusualValues());
                auto document = defaultDocument();
                setValueText (*document, id, text);
                apply (route, *document);

                // One bad value must not stop the rest of the document from loading. With "nan"
                // for Drive, Drive stays at 17 and the others take the document's values; with
                // "nan" for Time, Time stays at 5 and Drive is loaded.
                auto expected = fromDocument;
                expected[id] = unusual.at (id);
                EXPECT_EQ (rawValues (parameters()), expected);
            }
    }
}

TEST_F (HostileValueTest, FiniteValuesOutsideARangeAreClampedIntoIt)
{
    for (auto route : { Route::savedState, Route::presetFile })
        for (const auto& id : parameterIds (*processor))
        {
            const auto range = parameters().getParameterRange (id);
            // 1e300 fits a double but not a float, and -3.5e38 is just past the float limit of
            // about 3.4e38. Both are finite as written, so they must clamp to a range end and not
            // be dropped as infinite. Spaces around a number are allowed.
            const struct
            {
                const char* text;
                float expected;
            } cases[] = { { "-1e30", range.start }, { "1e30", range.end }, { "1e300", range.end },
                          { "-3.5e38", range.start }, { "  1e6 ", range.end } };
            for (const auto& c : cases)
            {
                SCOPED_TRACE (juce::String (toString (route)) + ", " + id + " = \"" + c.text + "\"");
                setValues (parameters(), unusualValues());
                auto document = defaultDocument();
                setValueText (*document, id, c.text);
                apply (route, *document);
                EXPECT_EQ (parameters().getRawParameterValue (id)->load(), c.expected);
                expectAllLegal (parameters());
            }
        }
}

// Plate and the switches snap to their steps; Time keeps a value between its steps.
TEST_F (HostileValueTest, StepParametersSnapToWholeNumbers)
{
    for (auto route : { Route::savedState, Route::presetFile })
    {
        SCOPED_TRACE (toString (route));
        auto document = defaultDocument();
        setValueText (*document, "Time", "2.6");
        // 0.4 must become 0 and 0.7 must become 1, so neither rounding up nor cutting off the
        // fraction would pass both.
        setValueText (*document, "Plate", "0.4");
        setValueText (*document, "Modulate", "0.7");
        apply (route, *document);
        EXPECT_EQ (parameters().getRawParameterValue ("Time")->load(), 2.6f);
        EXPECT_EQ (parameters().getRawParameterValue ("Plate")->load(), 0.0f);
        EXPECT_EQ (parameters().getRawParameterValue ("Modulate")->load(), 1.0f);
    }
}

// Randomly damaged saved states and preset files: truncated, bytes changed,
// inserted or removed, parts repeated, values swapped for hostile text.
TEST_F (HostileValueTest, CorruptedStatesAndPresetsNeverCrashOrLeaveARange)
{
    setValues (parameters(), unusualValues());
    processor->presetManager.setCurrentPresetName ("Fuzz");
    const auto valid = savedState (*processor);
    const std::string validBlock (static_cast<const char*> (valid.getData()), valid.getSize());
    // Strips the 8 bytes in front of the XML and the single zero after it: a block of 509 bytes
    // holds 500 bytes of text.
    const auto validText = validBlock.substr (8, validBlock.size() - 9);
    const auto validPreset = processor->parameters.copyState().createXml()->toString().toStdString();

    const char* tokens[] = { "nan", "-nan", "inf", "-inf", "1e999", "-1e30", "1e30", "", "text", "3dB",
                             "0", "1", "0.5", "-0", "2.4999", "1e-320", "6.0000001", "\"", "<", "&amp;", "&#0;" };
    // The fixed seed gives the same inputs in the same order on each run, so a failure can be
    // repeated. Adding or removing a draw changes all the inputs after it.
    juce::Random random (20240611);

    // Works on its own copy of the text and applies one to three kinds of damage in turn, each to
    // the result of the one before.
    const auto mutated = [&] (std::string text) {
        for (int steps = 1 + random.nextInt (3); --steps >= 0;)
        {
            const auto size = static_cast<int> (text.size());
            // May equal the size, which is still a valid position for insert, erase, substr and
            // find, and works for empty text too.
            const auto at = static_cast<size_t> (random.nextInt (size + 1));
            switch (random.nextInt (6))
            {
                case 0: text.resize (at); break;
                case 1:
                    // Empty text has no byte to change, and nextInt needs a limit above zero.
                    if (size > 0)
                        for (int n = 1 + random.nextInt (8); --n >= 0;)
                            text[static_cast<size_t> (random.nextInt (size))] = static_cast<char> (random.nextInt (256));
                    break;
                case 2:
                    for (int n = 1 + random.nextInt (8); --n >= 0;)
                        text.insert (at, 1, static_cast<char> (random.nextInt (256)));
                    break;
                case 3: text.erase (at, static_cast<size_t> (random.nextInt (64))); break;
                case 4: text.insert (at, text.substr (static_cast<size_t> (random.nextInt (size + 1)), 80)); break;
                default:
                {
                    // Replace the content of one value="..." with a token or a random number.
                    const auto start = text.find ("value=\"", at);
                    if (start == std::string::npos)
                        break;
                    // Skips the seven characters of value=" to reach the content. If the closing
                    // quote is gone, the token is inserted and nothing is removed.
                    const auto from = start + 7;
                    const auto to = text.find ('"', from);
                    // The random numbers reach about 5e38 in size, so some of them are too large
                    // for a float.
                    const auto token = random.nextBool()
                                           ? std::string (tokens[random.nextInt (juce::numElementsInArray (tokens))])
                                           : juce::String ((random.nextDouble() - 0.5) * std::pow (10.0, random.nextInt (40))).toStdString();
                    text.replace (from, to == std::string::npos ? 0 : to - from, token);
                }
            }
        }
        return text;
    };

    constexpr int numStates = 100000, numPresets = 100000;
    int failures = 0;
    std::string firstFailure;
    const auto check = [&] (const std::string& input) {
        if (! allLegal (parameters()) && failures++ == 0)
            firstFailure = input;
    };

    for (int i = 0; i < numStates; ++i)
    {
        // Half the inputs have damaged text inside a well-formed block, so the damage gets as far
        // as the XML parser. The other half damage the whole block, including the bytes before the
        // text, and go straight to the processor without being wrapped again.
        if (random.nextBool())
        {
            const auto text = mutated (validText);
            restore (*processor, stateBlock (text));
            check (text);
        }
        else
        {
            const auto block = mutated (validBlock);
            processor->setStateInformation (block.data(), static_cast<int> (block.size()));
            check (block);
        }
    }
    for (int i = 0; i < numPresets; ++i)
    {
        const auto text = mutated (validPreset);
        apply (Route::presetFile, text);
        check (text);
    }

    EXPECT_EQ (failures, 0) << "first failing input:\n" << firstFailure;

    // The untouched state still restores exactly.
    restore (*processor, valid);
    // The reference gets its values through the same conversion, so the comparison can be exact.
    ParameterHost reference;
    setValues (reference.parameters, unusualValues());
    EXPECT_EQ (rawValues (parameters()), rawValues (reference.parameters));
    EXPECT_EQ (processor->presetManager.getCurrentPresetName(), "Fuzz");
}
