#include "HostHarness.h"

#include <gtest/gtest.h>

#include <cmath>

// The Linux and the Windows VST3 are the same plug-in: each build of this host writes what
// it heard and saved into a shared folder (ORVEX_EXCHANGE_DIR) and, with ORVEX_EXCHANGE_READ
// set, checks the other platform's files against its own. The Linux build runs first and
// makes the reference (tests/windows runs the sequence, the Windows build under Wine).
using HostHarness::Format;

namespace
{
#if JUCE_WINDOWS
constexpr const char* thisPlatform = "windows";
constexpr const char* otherPlatform = "linux";
#else
constexpr const char* thisPlatform = "linux";
constexpr const char* otherPlatform = "windows";
#endif

constexpr double sampleRate = 48000.0;
constexpr int blockSize = 512;
constexpr int impulseSamples = 3 * 48000; // the EMT 2.5 s plate has decayed by then

// A setting of every parameter away from its default (normalised, as a host stores it).
const std::pair<const char*, float> savedSetting[] = {
    { "Input Gain", 0.3f }, { "Output Gain", 0.7f }, { "Time", 4.0f / 6.0f }, { "Mix", 0.42f },
    { "Plate", 0.25f },     { "Width", 0.8f },       { "Pre Delay", 0.35f },  { "Lowpass", 0.6f },
    { "Highpass", 0.2f },   { "Modulate", 0.0f },    { "Drive", 0.15f },      { "Bypass", 0.0f },
};

class CrossPlatform : public ::testing::Test
{
protected:
    void SetUp() override
    {
        const auto dir = juce::SystemStats::getEnvironmentVariable ("ORVEX_EXCHANGE_DIR", {});
        if (dir.isEmpty())
            GTEST_SKIP() << "ORVEX_EXCHANGE_DIR is not set (tests/windows runs these)";
        exchange = juce::File (dir);
        ASSERT_TRUE (exchange.createDirectory().wasOk());
        readOther = juce::SystemStats::getEnvironmentVariable ("ORVEX_EXCHANGE_READ", {}).isNotEmpty();
        plugin = HostHarness::load (Format::vst3, sampleRate, blockSize);
        ASSERT_NE (plugin, nullptr);
    }

    juce::File file (const char* platform, const char* what) const
    {
        return exchange.getChildFile (juce::String (platform) + "-" + what);
    }

    juce::File exchange;
    bool readOther = false;
    std::unique_ptr<juce::AudioPluginInstance> plugin;
};

// Both channels' response to a unit impulse at 48 kHz, interleaved, with the defaults (the
// EMT plate at 2.5 s) but the wet signal alone.
std::vector<float> impulseResponse (juce::AudioPluginInstance& plugin)
{
    auto& mix = HostHarness::parameter (plugin, "Mix");
    mix.setValueNotifyingHost (1.0f);
    HostHarness::pumpMessages (10);
    HostHarness::prepareStereo (plugin, sampleRate, blockSize);

    std::vector<float> out;
    out.reserve (2 * impulseSamples);
    juce::AudioBuffer<float> buffer (2, blockSize);
    juce::MidiBuffer midi;
    for (int done = 0; done < impulseSamples; done += blockSize)
    {
        buffer.clear();
        if (done == 0)
            for (int ch = 0; ch < 2; ++ch)
                buffer.setSample (ch, 0, 1.0f);
        plugin.processBlock (buffer, midi);
        for (int i = 0; i < blockSize && done + i < impulseSamples; ++i)
            for (int ch = 0; ch < 2; ++ch)
                out.push_back (buffer.getSample (ch, i));
    }
    plugin.releaseResources();
    return out;
}
} // namespace

// Compilers and vector paths differ between the builds; the sound must not.
TEST_F (CrossPlatform, ImpulseThroughTheEmtPlateSoundsTheSame)
{
    const auto response = impulseResponse (*plugin);
    const auto bytes = response.size() * sizeof (float);
    ASSERT_TRUE (file (thisPlatform, "impulse.f32").replaceWithData (response.data(), bytes));
    if (! readOther)
        return;

    juce::MemoryBlock reference;
    ASSERT_TRUE (file (otherPlatform, "impulse.f32").loadFileAsData (reference));
    ASSERT_EQ (reference.getSize(), bytes);
    const auto* expected = static_cast<const float*> (reference.getData());

    float peak = 0.0f, worst = 0.0f;
    for (size_t i = 0; i < response.size(); ++i)
    {
        peak = std::max (peak, std::abs (expected[i]));
        worst = std::max (worst, std::abs (expected[i] - response[i]));
    }
    EXPECT_GT (peak, 0.01f) << "the reference holds no reverb";
    EXPECT_LE (worst, 1.0e-4f * peak) << "peak " << peak;
}

// A state saved by one platform's VST3 loads in the other's to the same values; what the
// second saves from it goes back the same way (the third run of the sequence reads it).
TEST_F (CrossPlatform, StateMovesBetweenThePlatforms)
{
    if (readOther)
    {
        juce::MemoryBlock other;
        ASSERT_TRUE (file (otherPlatform, "state.bin").loadFileAsData (other));
        plugin->setStateInformation (other.getData(), (int) other.getSize());
        HostHarness::pumpMessages (10);
        for (auto [name, value] : savedSetting)
            EXPECT_NEAR (HostHarness::parameter (*plugin, name).getValue(), value, 1.0e-4f) << name;
    }
    else
    {
        for (auto [name, value] : savedSetting)
            HostHarness::parameter (*plugin, name).setValueNotifyingHost (value);
        HostHarness::pumpMessages (10);
    }

    juce::MemoryBlock state;
    plugin->getStateInformation (state);
    ASSERT_TRUE (file (thisPlatform, "state.bin").replaceWithData (state.getData(), state.getSize()));
}
