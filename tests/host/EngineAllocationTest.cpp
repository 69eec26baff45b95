#include "HostHarness.h"

#include <AllocationGuard.h>
#include <gtest/gtest.h>

using HostHarness::Format;

#ifndef ORVEX_PATCHED_VST3_CLIENT
 #define ORVEX_PATCHED_VST3_CLIENT 0
#endif

namespace
{
class EngineInHost : public ::testing::TestWithParam<Format>
{
protected:
    void SetUp() override
    {
        plugin = HostHarness::load (GetParam(), 96000.0, 256);
        ASSERT_NE (plugin, nullptr);
    }

    // Sets a parameter the way a host automates it, from a plain value.
    void set (const char* name, float normalised) { HostHarness::parameter (*plugin, name).setValue (normalised); }

    std::unique_ptr<juce::AudioPluginInstance> plugin;
};

// At 96 kHz (the core at every second sample) and with "Plate" and "Time"
// changed while audio runs, so that new responses are decoded and loaded, then Time
// swept between its steps and left there, so that one is synthesised, then through a
// long silence, in which the engine falls asleep, and sound again: the audio thread
// allocates nothing, and the reverb is heard.
TEST_P (EngineInHost, SwitchesResponsesAtHighRatesWithoutAllocating)
{
    HostHarness::prepareStereo (*plugin, 96000.0, 256);
    set ("Mix", 1.0f);
    juce::AudioBuffer<float> buffer (2, 256);
    juce::MidiBuffer midi;
    juce::Random random (5);

    buffer.clear();
    plugin->processBlock (buffer, midi); // the host side settles its own buffers

    if (GetParam() == Format::vst3 && ! ORVEX_PATCHED_VST3_CLIENT)
        GTEST_SKIP() << "JUCE 7.0.5's VST3 client allocates in every process call";

    // Parameters change between callbacks, as a host's message thread would
    // change them; only the processing is watched.
    double tailEnergy = 0.0, wokenEnergy = 0.0;
    std::size_t allocations = 0;
    constexpr int silentFrom = 1000, soundAgain = 6000; // 16 s of silence
    for (int block = 0; block < soundAgain + 100; ++block)
    {
        if (block == 300)
            set ("Plate", 1.0f); // plate 4
        if (block == 301)
            set ("Time", 0.0f); // time 0, during the load just started
        if (block > 400 && block <= 600)
            set ("Time", 0.55f * (float) (block - 400) / 200.0f); // to 3.27 s, then resting there
        for (int ch = 0; ch < 2; ++ch)
            for (int i = 0; i < buffer.getNumSamples(); ++i)
                buffer.setSample (ch, i, block < silentFrom || block >= soundAgain ? random.nextFloat() * 0.2f - 0.1f : 0.0f);
        {
            const AllocationGuard::ScopedAllocationWatch watch;
            plugin->processBlock (buffer, midi);
            allocations += watch.allocations();
        }
        for (int ch = 0; ch < 2; ++ch)
            for (int i = 0; i < buffer.getNumSamples(); ++i)
            {
                const float y = buffer.getSample (ch, i);
                ASSERT_TRUE (std::isfinite (y)) << block;
                if (block >= silentFrom && block < 1500)
                    tailEnergy += (double) y * y;
                if (block >= soundAgain + 20)
                    wokenEnergy += (double) y * y;
            }
    }
    EXPECT_EQ (allocations, 0u);
    EXPECT_GT (tailEnergy, 1.0e-3); // the reverb tail after the noise stops
    EXPECT_GT (wokenEnergy, 1.0e-3);
    plugin->releaseResources();
}

INSTANTIATE_TEST_SUITE_P (Formats, EngineInHost, ::testing::Values (Format::vst3, Format::lv2),
                          [] (const auto& info) { return HostHarness::formatName (info.param).toStdString(); });
} // namespace
