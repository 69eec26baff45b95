#include "HostHarness.h"

#include <gtest/gtest.h>

#if ORVEX_ALLOCATION_GUARD
 #include <AllocationGuard.h>
#endif

using HostHarness::Format;

#ifndef ORVEX_PATCHED_VST3_CLIENT
 #define ORVEX_PATCHED_VST3_CLIENT 0
#endif

namespace
{
struct ExpectedParameter
{
    const char* name;
    float start, end, defaultValue;
    const char* defaultText;
};

// What a host lists, in order: the twelve parameters, then the framework's host bypass.
const ExpectedParameter expectedParameters[] = {
    { "Bypass", 0.0f, 1.0f, 0.0f, "Off" },
    { "Input Gain", -18.0f, 18.0f, 0.0f, "0.00dB" },
    { "Output Gain", -18.0f, 18.0f, 0.0f, "0.00dB" },
    { "Time", 0.0f, 6.0f, 2.0f, "2.5 s" },
    { "Mix", 0.0f, 1.0f, 0.3f, "30%" },
    { "Plate", 0.0f, 4.0f, 2.0f, "EMT" },
    { "Width", 0.0f, 2.0f, 1.0f, "100.00%" },
    { "Pre Delay", 0.0f, 500.0f, 2.8f, "2.80ms" },
    { "Lowpass", 20.0f, 20000.0f, 20000.0f, "Off" },
    { "Highpass", 20.0f, 20000.0f, 20.0f, "Off" },
    { "Modulate", 0.0f, 1.0f, 1.0f, "On" },
    { "Drive", 1.0f, 50.0f, 1.0f, "0%" },
};

// The host's ranges for the float parameters, to turn plain values into the
// normalised values a host sends.
juce::NormalisableRange<float> rangeOf (const juce::String& name)
{
    if (name == "Lowpass" || name == "Highpass")
        return { 20.0f, 20000.0f, 0.0f, 0.229905f };
    if (name == "Pre Delay")
        return { 0.0f, 500.0f, 0.0f, 0.2f };
    for (auto& p : expectedParameters)
        if (name == p.name)
            return { p.start, p.end };
    return {};
}

class HostSees : public ::testing::TestWithParam<Format>
{
protected:
    void SetUp() override
    {
        plugin = HostHarness::load (GetParam());
        ASSERT_NE (plugin, nullptr);
    }

    std::unique_ptr<juce::AudioPluginInstance> plugin;
};

TEST_P (HostSees, IdentityOfThePlugin)
{
    auto description = plugin->getPluginDescription();
    EXPECT_EQ (description.name, "Orvex Plate");
    EXPECT_EQ (description.manufacturerName, "Quillmar Audio");
    EXPECT_FALSE (description.isInstrument);
    EXPECT_EQ (plugin->getName(), "Orvex Plate");
    if (GetParam() == Format::vst3)
    {
        EXPECT_EQ (description.version, ORVEX_VERSION);
        EXPECT_EQ (description.category, "Fx|Reverb");
        // The longest plate, the longest pre-delay and the wet path's latency, in whole
        // seconds, so that hosts do not cut the reverb off (JUCE's LV2 hosting reads no tail).
        EXPECT_EQ (plugin->getTailLengthSeconds(), 10.0);
    }
    else
    {
        // JUCE's LV2 host reads neither the version nor more than the plug-in class.
        EXPECT_EQ (description.category, "Reverb Plugin");
    }

    EXPECT_FALSE (plugin->acceptsMidi());
    EXPECT_FALSE (plugin->producesMidi());
    EXPECT_TRUE (plugin->hasEditor());
}

// The plug-in has one unnamed program; JUCE's VST3 client publishes no program
// list for a single program, so a VST3 host sees none. An LV2 bundle carries the
// factory presets, which JUCE's LV2 hosting lists as programs (below).
TEST (HostSeesPrograms, NoProgramsToChooseInTheVst3)
{
    auto plugin = HostHarness::load (Format::vst3);
    ASSERT_NE (plugin, nullptr);
    EXPECT_LE (plugin->getNumPrograms(), 1);
    EXPECT_EQ (plugin->getCurrentProgram(), 0);
    EXPECT_EQ (plugin->getProgramName (0), "");
    plugin->setCurrentProgram (0);
    plugin->changeProgramName (0, "Renamed");
    EXPECT_EQ (plugin->getCurrentProgram(), 0);
    EXPECT_EQ (plugin->getProgramName (0), "");
}

#if JUCE_PLUGINHOST_LV2
// JUCE's LV2 hosting lists the bundle's presets as programs: the factory presets, each
// with its name (INITIALIZE, the defaults, is not one of them).
TEST (HostSeesPrograms, FactoryPresetsAsProgramsOfTheLv2)
{
    auto plugin = HostHarness::load (Format::lv2);
    ASSERT_NE (plugin, nullptr);
    juce::StringArray names;
    for (int i = 0; i < plugin->getNumPrograms(); ++i)
        names.add (plugin->getProgramName (i));
    EXPECT_EQ (names.size(), 24);
    EXPECT_FALSE (names.contains ("")) << names.joinIntoString (", ");
    EXPECT_FALSE (names.contains ("INITIALIZE"));
    for (auto* name : { "Classic Plate", "Dark Plate", "Lead Vocal", "Snare Crack" })
        EXPECT_TRUE (names.contains (name)) << name;
}
#endif

// A VST3 host lists the twelve in their order and the framework's host bypass
// after them; JUCE's LV2 host lists all thirteen sorted by name.
TEST_P (HostSees, TwelveParametersWithRangesAndDefaults)
{
    const auto& params = plugin->getParameters();
    const bool isVst3 = GetParam() == Format::vst3;
    ASSERT_EQ (params.size(), 13);

    for (int i = 0; i < 12; ++i)
    {
        const auto& expected = expectedParameters[i];
        SCOPED_TRACE (expected.name);
        auto& p = isVst3 ? *params[i] : HostHarness::parameter (*plugin, expected.name);
        EXPECT_EQ (p.getName (1024), expected.name);

        auto normalisedDefault = p.getDefaultValue();
        // JUCE's LV2 host normalises linearly between the port's limits.
        auto range = isVst3 ? rangeOf (expected.name) : juce::NormalisableRange<float> (expected.start, expected.end);
        auto plainDefault = range.convertFrom0to1 (normalisedDefault);
        EXPECT_NEAR (plainDefault, expected.defaultValue, 1.0e-3f * std::max (1.0f, std::abs (expected.end)));
        EXPECT_NEAR (p.getValue(), normalisedDefault, 1.0e-6f);

        if (isVst3)
            EXPECT_EQ (p.getCurrentValueAsText(), expected.defaultText);
    }

    if (isVst3)
    {
        EXPECT_EQ (params[12]->getName (1024), "Bypass");
        EXPECT_EQ (plugin->getBypassParameter(), params[12]);
    }
}

TEST (HostSeesSteps, BooleanParametersOfTheVst3)
{
    auto plugin = HostHarness::load (Format::vst3);
    ASSERT_NE (plugin, nullptr);
    // "Plate" is a float parameter that snaps inside the plug-in and "Time" moves between
    // its steps: the host sees both as continuous.
    const std::pair<const char*, int> cases[] = { { "Bypass", 2 }, { "Modulate", 2 } };
    for (auto [name, steps] : cases)
        EXPECT_EQ (HostHarness::parameter (*plugin, name).getNumSteps(), steps) << name;
}

// Value texts as a host reads them: the plug-in formats the value the host sends.
TEST (HostSeesTexts, ValueTextsOfTheVst3)
{
    auto plugin = HostHarness::load (Format::vst3);
    ASSERT_NE (plugin, nullptr);

    struct Case { const char* name; float value; const char* text; };
    const Case cases[] = {
        { "Mix", 0.57f, "57%" },          { "Mix", 1.0f, "100%" },
        { "Lowpass", 19999.4f, "19999Hz" }, { "Lowpass", 20000.0f, "Off" },
        { "Highpass", 20.6f, "21Hz" },    { "Highpass", 20.0f, "Off" },
        { "Drive", 25.5f, "50%" },        { "Drive", 50.0f, "100%" },
        { "Width", 0.0f, "0.00%" },       { "Width", 2.0f, "200.00%" },
        { "Time", 2.4f, "2.69 s" },       { "Time", 2.6f, "2.79 s" },       { "Time", 2.0f, "2.5 s" },
        { "Time", 0.0f, "1 s" },          { "Time", 6.0f, "8 s" },
        { "Plate", 2.4f, "EMT" },         { "Plate", 2.6f, "Open Large" },
        { "Plate", 4.0f, "Stretched - Black" }, { "Lowpass", 5000.0f, "5000Hz" },
        { "Input Gain", -18.0f, "-18.00dB" }, { "Pre Delay", 500.0f, "500.00ms" },
    };

    for (auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.name) + " = " + juce::String (c.value));
        auto& p = HostHarness::parameter (*plugin, c.name);
        EXPECT_EQ (p.getText (rangeOf (c.name).convertTo0to1 (c.value), 1024), c.text);
    }
}

// A host's text field takes what the plug-in shows, and other ways of writing it; text that
// names no value leaves the parameter as it is.
TEST (HostSeesTexts, TypedTextsOfTheVst3)
{
    auto plugin = HostHarness::load (Format::vst3);
    ASSERT_NE (plugin, nullptr);

    struct Case { const char* name; const char* text; float value; };
    const Case cases[] = {
        { "Time", "2.5 s", 2.0f },  { "Time", "8", 6.0f },          { "Time", "1s", 0.0f },
        { "Time", "2.7 s", 2.42212f }, { "Time", "3350 ms", 3.38358f }, // between the steps
        { "Plate", "emt", 2.0f },   { "Plate", "Open Large", 3.0f }, { "Plate", "stretched - black", 4.0f },
        { "Mix", "40%", 0.4f },     { "Mix", "55", 0.55f },         { "Width", "150 %", 1.5f },
        { "Drive", "0%", 1.0f },    { "Drive", "100", 50.0f },      { "Input Gain", "-6 dB", -6.0f },
        { "Output Gain", "3.5", 3.5f }, { "Pre Delay", "120 ms", 120.0f }, { "Pre Delay", "0.25 s", 250.0f },
        { "Lowpass", "5k", 5000.0f }, { "Lowpass", "5 kHz", 5000.0f }, { "Lowpass", "Off", 20000.0f },
        { "Highpass", "off", 20.0f }, { "Highpass", "250Hz", 250.0f },
    };
    for (auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.name) + " <- " + c.text);
        auto& p = HostHarness::parameter (*plugin, c.name);
        EXPECT_NEAR (p.getValueForText (c.text), rangeOf (c.name).convertTo0to1 (c.value), 1.0e-4f);
    }

    // Text that names nothing: the current value.
    for (auto [name, text] : { std::pair { "Time", "soon" }, std::pair { "Plate", "Gold" }, std::pair { "Mix", "loud" } })
    {
        auto& p = HostHarness::parameter (*plugin, name);
        EXPECT_NEAR (p.getValueForText (text), p.getValue(), 1.0e-6f) << name << " <- " << text;
    }
}

// LV2 ports are fixed at stereo, so only a VST3 host can ask for other layouts.
TEST (HostSeesLayouts, MonoAndStereoLayoutsOnly)
{
    auto plugin = HostHarness::load (Format::vst3);
    ASSERT_NE (plugin, nullptr);

    using Set = juce::AudioChannelSet;
    struct Case { Set in, out; bool accepted; };
    const Case cases[] = {
        { Set::stereo(), Set::stereo(), true },
        { Set::mono(), Set::mono(), true },
        { Set::mono(), Set::stereo(), false },
        { Set::stereo(), Set::mono(), false },
        { Set::stereo(), Set::create5point1(), false },
    };

    for (auto& c : cases)
    {
        SCOPED_TRACE ((c.in.getDescription() + " -> " + c.out.getDescription()).toStdString());
        juce::AudioProcessor::BusesLayout layout;
        layout.inputBuses.add (c.in);
        layout.outputBuses.add (c.out);
        EXPECT_EQ (plugin->checkBusesLayoutSupported (layout), c.accepted);
    }
}

TEST_P (HostSees, LatencyOfOnePointFiveMilliseconds)
{
    EXPECT_EQ (plugin->getLatencySamples(), 0);
    const std::pair<double, int> cases[] = { { 44100.0, 66 }, { 48000.0, 72 }, { 88200.0, 132 }, { 96000.0, 144 } };
    for (auto [rate, latency] : cases)
    {
        HostHarness::prepareStereo (*plugin, rate, 512);
        juce::AudioBuffer<float> buffer (2, 512);
        juce::MidiBuffer midi;
        buffer.clear();
        plugin->processBlock (buffer, midi); // LV2 reports latency through a port written while running
        HostHarness::pumpMessages();         // VST3 announces a latency change asynchronously
        EXPECT_EQ (plugin->getLatencySamples(), latency) << rate;
        plugin->releaseResources();
    }
}

#if ORVEX_ALLOCATION_GUARD // counts through glibc's hooks
TEST_P (HostSees, ProcessesBlocksWithoutAllocatingOnTheAudioThread)
{
    HostHarness::prepareStereo (*plugin, 48000.0, 512);
    juce::AudioBuffer<float> buffer (2, 512);
    juce::MidiBuffer midi;
    juce::Random random (1);

    // A first block lets the host side settle its own buffers.
    plugin->processBlock (buffer, midi);

    if (GetParam() == Format::vst3 && ! ORVEX_PATCHED_VST3_CLIENT)
        GTEST_SKIP() << "JUCE 7.0.5's VST3 client allocates in every process call";

    AllocationGuard::ScopedAllocationWatch watch;
    for (int block = 0; block < 200; ++block)
    {
        for (int ch = 0; ch < 2; ++ch)
            for (int i = 0; i < buffer.getNumSamples(); ++i)
                buffer.setSample (ch, i, random.nextFloat() * 0.5f - 0.25f);
        plugin->processBlock (buffer, midi);
        for (int ch = 0; ch < 2; ++ch)
            for (int i = 0; i < buffer.getNumSamples(); ++i)
                ASSERT_TRUE (std::isfinite (buffer.getSample (ch, i)));
    }
    EXPECT_EQ (watch.allocations(), 0u);
    plugin->releaseResources();
}
#endif

INSTANTIATE_TEST_SUITE_P (Formats, HostSees, ::testing::ValuesIn (HostHarness::formats()),
                          [] (const auto& info) { return HostHarness::formatName (info.param).toStdString(); });
} // namespace
