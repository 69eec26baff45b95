/*
 * Holds OrvexPlateProcessor to what hosts and saved sessions rely on: parameter ids and order,
 * defaults, ranges, texts, programs, channel layouts and the loading of stored states. The fixture
 * gives each test a fresh processor and reaches its parameters in two ways, as host-facing objects
 * that work in 0..1 and as raw values in their own units. The saved-state test stands apart from
 * the fixture and builds a new processor for each stored file.
 */
#include "plugin/OrvexPlateProcessor.h"

#include <gtest/gtest.h>

namespace
{
struct ProcessorFrame : ::testing::Test
{
    // Members are destroyed in reverse order, so the processor goes before the framework shuts
    // down. Swapping these two would break that.
    juce::ScopedJuceInitialiser_GUI juce;
    std::unique_ptr<OrvexPlateProcessor> processor = std::make_unique<OrvexPlateProcessor>();

    juce::RangedAudioParameter& parameter (const char* id) { return *processor->parameters.getParameter (id); }
    float raw (const char* id) { return processor->parameters.getRawParameterValue (id)->load(); }
};

TEST_F (ProcessorFrame, ParameterTreeAsTheHostAndPresetsAddressIt)
{
    // The type becomes the root tag when the tree is written as XML, so it is part of the stored
    // format.
    EXPECT_EQ (processor->parameters.state.getType().toString(), "op");
    EXPECT_EQ (processor->parameters.undoManager, nullptr);

    // Saved values are matched by id and a host may address parameters by index, so a renamed or
    // moved entry could lose its value or take another's.
    const char* ids[] = { "Bypass", "Input Gain", "Output Gain", "Time", "Mix", "Plate",
                          "Width", "Pre Delay", "Lowpass", "Highpass", "Modulate", "Drive" };
    const auto& params = processor->getParameters();
    ASSERT_EQ (params.size(), 12); // the host bypass is added by the plug-in client, not here
    for (int i = 0; i < 12; ++i)
    {
        auto* p = dynamic_cast<juce::RangedAudioParameter*> (params[i]);
        ASSERT_NE (p, nullptr);
        EXPECT_EQ (p->getParameterID(), ids[i]);
        EXPECT_EQ (p->getName (100), ids[i]);
        // JUCE uses the hint to order the parameters of Audio Units across releases, so existing
        // parameters have to keep theirs.
        EXPECT_EQ (p->getVersionHint(), 1);
    }
    EXPECT_EQ (processor->getBypassParameter(), nullptr);
}

TEST_F (ProcessorFrame, FreshInstanceDefaults)
{
    EXPECT_EQ (raw ("Modulate"), 1.0f);
    EXPECT_EQ (raw ("Bypass"), 0.0f);
    EXPECT_EQ (raw ("Time"), 2.0f);
    EXPECT_EQ (raw ("Plate"), 2.0f);
    EXPECT_FLOAT_EQ (raw ("Mix"), 0.3f);
    // Conversion through 0..1 can shift a value by a few float steps. The defaults state further
    // down holds 2.79999924 for this one, about three steps below 2.8f and within the four that
    // EXPECT_FLOAT_EQ allows.
    EXPECT_FLOAT_EQ (raw ("Pre Delay"), 2.8f);
    EXPECT_EQ (raw ("Lowpass"), 20000.0f);
    EXPECT_EQ (raw ("Highpass"), 20.0f);
    EXPECT_EQ (raw ("Drive"), 1.0f);
    EXPECT_EQ (raw ("Width"), 1.0f);
}

TEST_F (ProcessorFrame, PlateSnapsToWholeNumbersWhileTimeMovesBetweenItsSteps)
{
    struct Case { const char* id; float value; float snapped; const char* text; };
    const Case cases[] = { { "Time", 2.4f, 2.4f, "2.69 s" }, { "Time", 2.6f, 2.6f, "2.79 s" }, { "Time", 2.0f, 2.0f, "2.5 s" },
                           { "Plate", 2.4f, 2.0f, "EMT" }, { "Plate", 2.6f, 3.0f, "Open Large" } };
    for (auto& c : cases)
    {
        auto& p = parameter (c.id);
        p.setValueNotifyingHost (p.convertTo0to1 (c.value));
        // The tolerance covers the rounding on the way to 0..1 and back, and is far too small to
        // hide a missing snap.
        EXPECT_NEAR (raw (c.id), c.snapped, 1.0e-6f) << c.id << " " << c.value;
        EXPECT_EQ (p.getCurrentValueAsText(), c.text);
    }
}

TEST_F (ProcessorFrame, SkewsPlaceTheStatedValuesMidTravel)
{
    // Without a skew, half travel would be the middle of the range, (20 + 20000) / 2 = 10010 Hz.
    EXPECT_NEAR (parameter ("Lowpass").convertFrom0to1 (0.5f), 1000.0f, 0.1f);
    EXPECT_NEAR (parameter ("Highpass").convertFrom0to1 (0.5f), 1000.0f, 0.1f);
    // On a range of 0 to 500 ms a JUCE skew factor of 0.2 gives 500 * 0.5^5 = 500 / 32 = 15.625.
    EXPECT_NEAR (parameter ("Pre Delay").convertFrom0to1 (0.5f), 15.625f, 1.0e-3f);
}

TEST_F (ProcessorFrame, ProgramsAndLayouts)
{
    EXPECT_EQ (processor->getNumPrograms(), 1);
    EXPECT_EQ (processor->getCurrentProgram(), 0);
    processor->changeProgramName (0, "x");
    // Renaming has no effect, and an index beyond the single program gives an empty name as well.
    EXPECT_EQ (processor->getProgramName (0), "");
    EXPECT_EQ (processor->getProgramName (5), "");

    using Set = juce::AudioChannelSet;
    auto layout = [] (Set in, Set out) {
        juce::AudioProcessor::BusesLayout l;
        l.inputBuses.add (in);
        l.outputBuses.add (out);
        return l;
    };
    EXPECT_TRUE (processor->isBusesLayoutSupported (layout (Set::stereo(), Set::stereo())));
    EXPECT_TRUE (processor->isBusesLayoutSupported (layout (Set::mono(), Set::mono())));
    EXPECT_FALSE (processor->isBusesLayoutSupported (layout (Set::mono(), Set::stereo())));
    EXPECT_FALSE (processor->isBusesLayoutSupported (layout (Set::stereo(), Set::mono())));
    EXPECT_FALSE (processor->isBusesLayoutSupported (layout (Set::disabled(), Set::stereo())));
    // Equal input and output are not enough: only mono and stereo are accepted.
    EXPECT_FALSE (processor->isBusesLayoutSupported (layout (Set::create5point1(), Set::create5point1())));
}
} // namespace

// States saved by version 1.0.3 load to exactly the values they were saved with.
TEST (SavedStates, FromVersion1_0_3LoadToTheSameValues)
{
    struct Case
    {
        const char* file;
        const char* presetName;
        float values[12]; // in the host's order
    };
    // Nine significant digits are enough to name one exact float, which the exact comparison below
    // needs.
    const Case cases[] = {
        { "state-1.0.3.bin", "Fixture Preset",
          { 1.0f, -7.25f, 4.5f, 5.0f, 0.370000005f, 3.0f, 1.62f, 123.399971f, 6543.19971f, 87.6000061f, 0.0f, 17.2999992f } },
        { "defaults-1.0.3.bin", "", { 0.0f, 0.0f, 0.0f, 2.0f, 0.3f, 2.0f, 1.0f, 2.79999924f, 20000.0f, 20.0f, 1.0f, 1.0f } },
    };
    const juce::ScopedJuceInitialiser_GUI juce;
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.file);
        juce::MemoryBlock block;
        // Stops the test if the file can't be read, so that no state is checked that was never
        // loaded.
        ASSERT_TRUE (juce::File (ORVEX_FIXTURE_DIR).getChildFile (c.file).loadFileAsData (block));
        auto processor = std::make_unique<OrvexPlateProcessor>();
        // Start away from the saved values, so that each one must come from the state.
        for (auto* p : processor->getParameters())
            p->setValueNotifyingHost (0.77f);
        processor->setStateInformation (block.getData(), (int) block.getSize());

        const auto& params = processor->getParameters();
        for (int i = 0; i < 12; ++i)
        {
            auto* p = dynamic_cast<juce::RangedAudioParameter*> (params[i]);
            EXPECT_EQ (processor->parameters.getRawParameterValue (p->getParameterID())->load(), c.values[i]) << p->getParameterID();
        }
        // The preset name is part of the state too, and the second file has to bring back an empty
        // one.
        EXPECT_EQ (processor->presetManager.getCurrentPresetName(), c.presetName);
    }
}
