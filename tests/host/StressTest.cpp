#include "HostHarness.h"
#include "StressSession.h"

#include <AllocationGuard.h>
#include <gtest/gtest.h>

#ifndef ORVEX_PATCHED_VST3_CLIENT
 #define ORVEX_PATCHED_VST3_CLIENT 0
#endif

using HostHarness::Format;

namespace
{
struct StressCase
{
    Format format;
    std::uint64_t seed;
    int steps;
};

class HostStress : public ::testing::TestWithParam<StressCase>
{
};

std::size_t allocationsDuring (const std::function<void()>& call)
{
    AllocationGuard::ScopedAllocationWatch watch;
    call();
    return watch.allocations();
}
} // namespace

// Random host behaviour through the built bundle; a failing seed replays the same sequence.
TEST_P (HostStress, SurvivesRandomHostBehaviour)
{
    const auto& c = GetParam();
    auto plugin = HostHarness::load (c.format);
    ASSERT_NE (plugin, nullptr);

    StressSession::Options options;
    options.seed = c.seed;
    options.steps = c.steps;
    options.settle = [] { HostHarness::pumpMessages (20); };
    // The LV2 host side of JUCE allocates on its own; our VST3 client does not.
    if (c.format == Format::vst3 && ORVEX_PATCHED_VST3_CLIENT)
        options.countAllocations = allocationsDuring;

    const auto report = StressSession::run (*plugin, options);
    EXPECT_TRUE (report.faults.isEmpty()) << "seed " << c.seed << "\n" << report.faults.joinIntoString ("\n");
    EXPECT_GT (report.blocks, c.steps / 2);
    EXPECT_GT (report.prepares, 1);
    RecordProperty ("blocks", report.blocks);
    RecordProperty ("samples", std::to_string (report.samples));
}

INSTANTIATE_TEST_SUITE_P (Seeds, HostStress,
                          ::testing::Values (StressCase { Format::vst3, 1, 400 }, StressCase { Format::vst3, 2, 400 },
                                             StressCase { Format::vst3, 3, 400 }, StressCase { Format::lv2, 1, 300 },
                                             StressCase { Format::lv2, 4, 300 }),
                          [] (const auto& info) {
                              return HostHarness::formatName (info.param.format).toStdString() + "_seed"
                                   + std::to_string (info.param.seed);
                          });

// A host that sets the rate and block size before re-preparing an active VST3 (as JUCE's own
// players and graphs do) makes JUCE's host side skip the re-prepare, so the plug-in receives
// blocks longer than the maximum it was prepared for. Those blocks come back silent, and
// nothing is written past the client's buffers.
TEST (HostStress, Vst3BlockAboveThePreparedMaximumIsSilent)
{
    auto plugin = HostHarness::load (Format::vst3);
    ASSERT_NE (plugin, nullptr);
    HostHarness::prepareStereo (*plugin, 48000.0, 512);

    juce::MidiBuffer midi;
    juce::AudioBuffer<float> small (2, 512);
    small.clear();
    plugin->processBlock (small, midi);

    plugin->setRateAndBufferSizeDetails (48000.0, 8192);
    plugin->prepareToPlay (48000.0, 8192);
    juce::AudioBuffer<float> large (2, 8192);
    for (int block = 0; block < 20; ++block)
    {
        for (int ch = 0; ch < 2; ++ch)
            juce::FloatVectorOperations::fill (large.getWritePointer (ch), 0.5f, large.getNumSamples());
        plugin->processBlock (large, midi);
        for (int ch = 0; ch < 2; ++ch)
            EXPECT_EQ (large.getMagnitude (ch, 0, large.getNumSamples()), 0.0f);
    }

    // A proper release and prepare restores normal processing.
    plugin->releaseResources();
    HostHarness::prepareStereo (*plugin, 48000.0, 8192);
    for (int ch = 0; ch < 2; ++ch)
        juce::FloatVectorOperations::fill (large.getWritePointer (ch), 0.25f, large.getNumSamples());
    plugin->processBlock (large, midi);
    for (int ch = 0; ch < 2; ++ch)
        for (int i = 0; i < large.getNumSamples(); ++i)
            ASSERT_TRUE (std::isfinite (large.getSample (ch, i)));
    plugin->releaseResources();
}
