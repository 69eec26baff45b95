// Parameter values and preset files as the renderer takes them from its command line.

#include "ParameterSettings.h"

#include "catalogue/PlateCatalogue.h"
#include "plugin/OrvexPlateProcessor.h"

#include <gtest/gtest.h>

#include <optional>

namespace
{
// Feeds typed assignments and preset files to ParameterSettings and checks what they do to a real
// processor's parameters. Each test starts from a new processor; raw() reads one parameter's plain
// value, while state() turns the whole parameter tree into text, so that "nothing changed" is a
// plain string comparison. The table pairs an assignment with either the value it must give or the
// words its refusal must contain.
class ParameterSettingsTest : public ::testing::Test
{
protected:
    // Gives the plain value, not JUCE's normalised 0 to 1, so Drive at 100% reads 50. The id must
    // match a parameter exactly: JUCE returns a null pointer for an unknown one, and it is
    // dereferenced here.
    float raw (const char* id) { return processor->parameters.getRawParameterValue (id)->load(); }

    juce::String state() { return processor->parameters.copyState().toXmlString(); }

    // Must stay declared ahead of the processor: members are destroyed in reverse order, so JUCE's
    // message manager outlives the processor that needs it.
    juce::ScopedJuceInitialiser_GUI juceInitialiser;
    std::unique_ptr<OrvexPlateProcessor> processor = std::make_unique<OrvexPlateProcessor>();
    juce::TemporaryFile presetFile { ".preset" };
};

// What a user types after --set, as the panel and the README show the value: the plain
// value that reaches the parameter, or the words the refusal must contain.
struct ValueCase
{
    const char* id;
    const char* assignment;
    std::optional<float> expected; // empty: refused
    const char* message = "";       // part of the refusal
};

// Several parameters store something other than what is typed. Time stores a position among decay
// steps: 1 s is 0, 2 s is 1, 2.5 s is 2, 8 s is 6, and values between steps go through
// decayPosition. Drive maps its percentage onto 1 to 50, so 25 gives 1 + 0.25 * 49 = 13.25. Mix
// and Width store the percentage divided by 100.
const ValueCase valueCases[] = {
    { "Time", "Time=2", 1.0f },
    { "Time", "Time=2.5s", 2.0f },
    { "Time", "time = 8 s", 6.0f },
    { "Time", "Time=1 sec", 0.0f },
    { "Time", "Time=6", 5.0f },
    { "Time", "Time=3.35s", (float) orvex::catalogue::decayPosition (3.35) },
    { "Time", "Time=3.35", (float) orvex::catalogue::decayPosition (3.35) },
    { "Time", "Time=3350 ms", (float) orvex::catalogue::decayPosition (3.35) },
    { "Time", "Time=5", (float) orvex::catalogue::decayPosition (5.0) },
    { "Time", "Time=9 s", {}, "out of range (accepted: 1 s to 8 s)" },
    { "Time", "Time=0.5", {}, "out of range (accepted: 1 s to 8 s)" },
    { "Time", "Time=long", {}, "invalid value" },
    { "Plate", "Plate=emt", 2.0f },
    { "Plate", "plate=STRETCHED - BLACK", 4.0f },
    { "Plate", "Plate=open large", 3.0f },
    { "Plate", "Plate=Copper", {}, "Black, Drum, EMT, Open Large, Stretched - Black" },
    { "Plate", "Plate=2", {}, "Black, Drum, EMT" },
    { "Mix", "Mix=40", 0.4f },
    { "Mix", "Mix=40%", 0.4f },
    { "Mix", "Mix=100 %", 1.0f },
    { "Mix", "Mix=101", {}, "out of range" },
    { "Mix", "Mix=half", {}, "invalid value" },
    { "Width", "Width=150%", 1.5f },
    { "Width", "Width=201", {}, "0.00% to 200.00%" },
    { "Drive", "Drive=0", 1.0f },
    { "Drive", "Drive=100%", 50.0f },
    { "Drive", "Drive=25", 13.25f },
    { "Drive", "Drive=-1", {}, "out of range" },
    { "Pre Delay", "Pre Delay=20", 20.0f },
    { "Pre Delay", " predelay = 20ms ", 20.0f },
    { "Pre Delay", "PRE-DELAY=0.5 s", 500.0f },
    { "Pre Delay", "Pre Delay=500.1", {}, "out of range" },
    { "Pre Delay", "Pre Delay=nan", {}, "invalid value" },
    { "Pre Delay", "Pre Delay=", {}, "invalid value" },
    { "Lowpass", "Lowpass=5000", 5000.0f },
    { "Lowpass", "Lowpass=5k", 5000.0f },
    { "Lowpass", "Lowpass=5 kHz", 5000.0f },
    { "Lowpass", "Lowpass=off", 20000.0f },
    { "Highpass", "Highpass=Off", 20.0f },
    { "Highpass", "Highpass=120Hz", 120.0f },
    { "Highpass", "Highpass=19", {}, "20Hz to 20000Hz, or Off" },
    { "Input Gain", "Input=-6 dB", -6.0f },
    { "Input Gain", "Input Gain=-18", -18.0f },
    { "Output Gain", "output=+3dB", 3.0f },
    { "Output Gain", "Output=18.5", {}, "out of range" },
    { "Output Gain", "Output=6 ms", {}, "invalid value" },
    { "Bypass", "Bypass=on", 1.0f },
    { "Modulate", "Modulate=Off", 0.0f },
    { "Modulate", "Modulate=0.5", {}, "on or off" },
};
} // namespace

TEST_F (ParameterSettingsTest, AssignmentsTakeTheShownUnitsOrAreRefusedAndChangeNothing)
{
    for (const auto& c : valueCases)
    {
        // The old processor goes first, so two never exist at once; every row then starts from
        // defaults, whatever the row before it set.
        processor.reset();
        processor = std::make_unique<OrvexPlateProcessor>();
        const auto before = state();

        const auto result = ParameterSettings::assign (processor->parameters, c.assignment);

        if (c.expected)
        {
            ASSERT_TRUE (result.wasOk()) << c.assignment << ": " << result.getErrorMessage();
            // The tolerance is absolute up to 1 and relative above it: 0.0001 for a Mix of 0.4,
            // but 2 for a Lowpass of 20000.
            EXPECT_NEAR (raw (c.id), *c.expected, 1.0e-4f * juce::jmax (1.0f, std::abs (*c.expected))) << c.assignment;
        }
        else
        {
            EXPECT_TRUE (result.failed()) << c.assignment;
            // The refusal has to give the parameter's full id even when a short name was typed:
            // "Output=18.5" must mention "Output Gain".
            EXPECT_TRUE (result.getErrorMessage().contains (c.id)) << result.getErrorMessage();
            EXPECT_TRUE (result.getErrorMessage().contains (c.message)) << result.getErrorMessage();
            EXPECT_EQ (state(), before) << c.assignment;
        }
    }
}

TEST_F (ParameterSettingsTest, MalformedAssignmentsAndUnknownNamesAreRejected)
{
    // In turn: no equals sign, a near miss, no name, and two names that only resemble real ones.
    // "Gain" could end either Input Gain or Output Gain, so it must not pick one.
    for (const char* assignment : { "Mix", "Mixx=50", "=50", "Bypass Gain=1", "Gain=1" })
        EXPECT_TRUE (ParameterSettings::assign (processor->parameters, assignment).failed()) << assignment;
}

TEST_F (ParameterSettingsTest, PresetFileReplacesTheState)
{
    presetFile.getFile().replaceWithText (R"(<?xml version="1.0" encoding="UTF-8"?>
<op presetName="Somewhere">
  <PARAM id="Mix" value="0.8"/>
  <PARAM id="Plate" value="4.0"/>
  <PARAM id="Pre Delay" value="100.0"/>
  <PARAM id="Modulate" value="0.0"/>
</op>)");

    const auto result = ParameterSettings::loadPresetFile (processor->parameters, presetFile.getFile());

    ASSERT_TRUE (result.wasOk()) << result.getErrorMessage();
    EXPECT_NEAR (raw ("Mix"), 0.8f, 1.0e-6f);
    EXPECT_EQ (raw ("Plate"), 4.0f);
    EXPECT_NEAR (raw ("Pre Delay"), 100.0f, 1.0e-3f);
    EXPECT_EQ (raw ("Modulate"), 0.0f);
    // Position 2 is 2.5 s, the value a new processor starts with.
    EXPECT_EQ (raw ("Time"), 2.0f); // not in the file: unchanged
}

TEST_F (ParameterSettingsTest, RejectedPresetFilesChangeNothing)
{
    // Three of these put a valid Mix before or inside the fault, so a loader that applied values
    // while reading would leave Mix at 0.8. The last shows that ids in files are case-sensitive,
    // unlike names in assignments.
    const char* files[] = {
        "this is not XML",
        R"(<other><PARAM id="Mix" value="0.8"/></other>)",
        R"(<op><PARAM id="Mix" value="0.8"/><PARAM id="Room" value="1"/></op>)",
        R"(<op><PARAM id="Mix" value="0.8"/><PARAM id="Pre Delay" value="900"/></op>)",
        R"(<op><PARAM id="Mix" value="lots"/></op>)",
        R"(<op><PARAM id="mix" value="0.8"/></op>)",
    };
    for (const auto* text : files)
    {
        presetFile.getFile().replaceWithText (text);
        const auto before = state();

        const auto result = ParameterSettings::loadPresetFile (processor->parameters, presetFile.getFile());

        EXPECT_TRUE (result.failed()) << text;
        EXPECT_TRUE (result.getErrorMessage().contains (presetFile.getFile().getFileName())) << text;
        EXPECT_EQ (state(), before) << text;
    }
}
