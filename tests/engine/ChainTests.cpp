#include "tests/engine/ProcessorFixture.h"
#include "tests/engine/SignalMeasure.h"

#include <algorithm>
#include <cmath>

using namespace EngineTest;

namespace
{
void dryOnly (Processor& p)
{
    setParameter (p, ParameterIds::mix, 0.0f);
}
} // namespace

TEST (Chain, DryPathIsDelayedByTheReportedLatency)
{
    auto p = makePrepared (48000.0, dryOnly);
    EXPECT_EQ (p->getLatencySamples(), 72);
    processSilence (*p, 20000); // the mix glides to 0, the bypass crossfade to 1

    auto signal = noise (4096, 0.5f);
    auto out = signal;
    process (*p, out);
    for (size_t i = 0; i + 72 < out.size(); ++i)
    {
        ASSERT_NEAR (out.left[i + 72], signal.left[i], 1.0e-5f) << i;
        ASSERT_NEAR (out.right[i + 72], signal.right[i], 1.0e-5f) << i;
    }

    // The input gain is on the wet path only: with no wet signal nothing changes.
    setParameter (*p, ParameterIds::inputGain, 18.0f);
    auto louder = signal;
    process (*p, louder);
    const float inputLeft = p->inputLevel[0].load();
    for (size_t i = 0; i + 72 < louder.size(); ++i)
        ASSERT_NEAR (louder.left[i + 72], signal.left[i], 1.0e-5f) << i;
    setParameter (*p, ParameterIds::inputGain, 0.0f);
    auto again = signal;
    process (*p, again);
    EXPECT_EQ (p->inputLevel[0].load(), inputLeft);

    // The output gain scales the result.
    setParameter (*p, ParameterIds::outputGain, -18.0f);
    processSilence (*p, 4096);
    auto quieter = signal;
    process (*p, quieter);
    for (size_t i = 0; i + 72 < quieter.size(); ++i)
        ASSERT_NEAR (quieter.left[i + 72], signal.left[i] * 0.125893f, 1.0e-5f) << i;
}

// With no reverb in the mix, the output is the input delayed by the reported latency to the
// bit, at every rate (a whole number of samples, no interpolation).
TEST (Chain, DryPathIsExactAtEveryRate)
{
    for (double rate : { 22050.0, 44100.0, 48000.0, 88200.0, 96000.0, 176400.0, 192000.0 })
    {
        auto p = makePrepared (rate, dryOnly);
        const auto latency = (size_t) p->getLatencySamples();
        EXPECT_EQ (latency, (size_t) (rate * 0.0015)) << rate;
        auto signal = noise (8192, 0.5f);
        auto out = signal;
        process (*p, out);
        size_t mismatches = 0;
        for (size_t i = 0; i < out.size(); ++i)
        {
            const float expectedLeft = i >= latency ? signal.left[i - latency] : 0.0f;
            const float expectedRight = i >= latency ? signal.right[i - latency] : 0.0f;
            mismatches += out.left[i] != expectedLeft || out.right[i] != expectedRight;
        }
        EXPECT_EQ (mismatches, 0u) << rate;
    }
}

TEST (Chain, InputGainRaisesTheWetPath)
{
    auto p = makePrepared (48000.0, setNeutral);
    processSilence (*p, 110000);
    auto signal = noise (48000, 0.01f);
    auto normal = signal;
    process (*p, normal);
    setParameter (*p, ParameterIds::inputGain, 12.0f);
    processSilence (*p, 96000); // let the tail of the first run die away
    auto raised = signal;
    process (*p, raised);
    // Near-linear at this level: +12 dB in, about +12 dB out.
    const double gainDb = 20.0 * std::log10 (rms (raised.left, 24000) / rms (normal.left, 24000));
    EXPECT_NEAR (gainDb, 12.0, 1.0);
}

TEST (Chain, BypassGlidesToTheInputDelayedByTheLatencyWhileTheReverbRuns)
{
    auto p = makePrepared (48000.0, setNeutral);
    processSilence (*p, 110000);

    auto signal = noise (24000, 0.3f);
    setParameter (*p, ParameterIds::bypass, 1.0f);
    auto bypassed = signal;
    process (*p, bypassed);
    // Within about 100 samples the output follows the input, as late as the reported latency.
    for (size_t i = 12000; i < signal.size(); ++i)
    {
        ASSERT_EQ (bypassed.left[i], signal.left[i - 72]) << i;
        ASSERT_EQ (bypassed.right[i], signal.right[i - 72]) << i;
    }
    EXPECT_GT (std::abs (bypassed.left[50] - signal.left[50]), 1.0e-4f);

    // The reverb kept running underneath: switching back, its tail is there.
    setParameter (*p, ParameterIds::bypass, 0.0f);
    const auto tail = processSilence (*p, 24000);
    EXPECT_GT (rms (tail.left, 2000), 1.0e-3);
}

TEST (Chain, MonoBufferReadsBothSidesFromChannelZero)
{
    auto stereo = makePrepared (48000.0, setNeutral);
    auto mono = makePrepared (48000.0, setNeutral);
    const auto signal = noise (130000, 0.2f, 7);

    auto stereoOut = signal;
    stereoOut.right = stereoOut.left;
    process (*stereo, stereoOut);

    auto monoOut = signal.left;
    juce::MidiBuffer midi;
    for (size_t start = 0; start < monoOut.size(); start += 512)
    {
        float* channels[] = { monoOut.data() + start };
        juce::AudioBuffer<float> buffer (channels, 1, (int) std::min<size_t> (512, monoOut.size() - start));
        mono->processBlock (buffer, midi);
        EXPECT_EQ (mono->inputLevel[0].load(), mono->inputLevel[1].load());
    }
    // Channel 0 holds the right result, exactly as a stereo buffer with both sides equal.
    const auto mismatch = std::mismatch (monoOut.begin(), monoOut.end(), stereoOut.right.begin());
    EXPECT_EQ (mismatch.first, monoOut.end()) << "first difference at " << (mismatch.first - monoOut.begin());
    EXPECT_GT (rms (stereoOut.left, 100000), 1.0e-3);
    EXPECT_NE (stereoOut.left, stereoOut.right);
}

TEST (Chain, LevelsArePublishedPerBlock)
{
    auto p = makeProcessor();
    juce::MidiBuffer midi;

    // Dark until audio runs.
    for (const auto* levels : { &p->inputLevel, &p->outputLevel })
        for (const auto& level : *levels)
            EXPECT_EQ (level.load(), -100.0f);
    dryOnly (*p);
    p->prepareToPlay (48000.0, 512);

    // A block of zero samples publishes the floor everywhere.
    juce::AudioBuffer<float> empty (2, 0);
    p->processBlock (empty, midi);
    for (const auto* levels : { &p->inputLevel, &p->outputLevel })
        for (const auto& level : *levels)
            EXPECT_EQ (level.load(), -100.0f);

    // Peaks in dBFS, left from channel 0 and right from channel 1.
    juce::AudioBuffer<float> buffer (2, 256);
    buffer.clear();
    buffer.setSample (0, 240, 0.5f);
    buffer.setSample (1, 250, -0.25f);
    p->processBlock (buffer, midi);
    EXPECT_NEAR (p->inputLevel[0].load(), -6.0206f, 1e-3f);
    EXPECT_NEAR (p->inputLevel[1].load(), -12.0412f, 1e-3f);
    for (int channel = 0; channel < 2; ++channel)
    {
        const auto range = buffer.findMinMax (channel, 0, 256);
        const float peak = std::max (std::abs (range.getStart()), std::abs (range.getEnd()));
        EXPECT_FLOAT_EQ (p->outputLevel[(size_t) channel].load(), std::max (20.0f * std::log10 (peak), -100.0f));
    }

    // A buffer flagged clear reads as silence; afterwards it is written, and the
    // output (here the delayed impulses) is measured.
    buffer.clear();
    ASSERT_TRUE (buffer.hasBeenCleared());
    p->processBlock (buffer, midi);
    EXPECT_EQ (p->inputLevel[0].load(), -100.0f);
    EXPECT_EQ (p->inputLevel[1].load(), -100.0f);
    EXPECT_FALSE (buffer.hasBeenCleared());
    EXPECT_GT (p->outputLevel[0].load(), -100.0f);

    // Dark again once the host stops the audio.
    p->releaseResources();
    for (const auto* levels : { &p->inputLevel, &p->outputLevel })
        for (const auto& level : *levels)
            EXPECT_EQ (level.load(), -100.0f);
}

TEST (Chain, ReleaseLeavesNoResidueOfEarlierAudio)
{
    auto p = makePrepared (96000.0, setNeutral);
    processSilence (*p, 110000);
    auto loud = noise (48000, 0.5f);
    process (*p, loud);

    // Released and prepared again at another rate: the convolvers, delays and
    // filters start from silence, and the response loads anew.
    p->releaseResources();
    p->prepareToPlay (48000.0, 512);
    EXPECT_FALSE (core (*p).switching());
    EXPECT_EQ (core (*p).bank()->rateFactor(), 1.0);
    const auto after = processSilence (*p, 48000);
    EXPECT_LT (rms (after.left), 1.0e-6);
    EXPECT_LT (rms (after.right), 1.0e-6);
    EXPECT_FALSE (core (*p).switching());

    // And it still reverberates.
    processSilence (*p, 70000);
    auto burst = noise (4800, 0.3f);
    process (*p, burst);
    EXPECT_GT (rms (processSilence (*p, 24000).left), 1.0e-3);
}

// A tone filter taken from "Off" into its range and back, each within one block, under a
// steady 1 kHz sine at -10 dBFS: above 5 kHz the output stays below -90 dBFS throughout
// (the filter fades in and out instead of stepping).
TEST (Chain, ToneFiltersLeaveAndEnterThePathWithoutAClick)
{
    constexpr double rate = 48000.0;
    using orvex::Parameter;
    struct Move
    {
        Parameter parameter;
        float inRange;
    };
    for (const auto move : { Move { Parameter::lowpass, 18000.0f }, Move { Parameter::highpass, 25.0f } })
    {
        OwnEngine e (rate);
        e.setNeutral();
        const float off = orvex::spec (move.parameter).defaultValue;
        const size_t settle = 4 * 48000, hold = 48000;
        Audio audio (settle + 2 * hold);
        const double amplitude = std::pow (10.0, -10.0 / 20.0);
        for (size_t t = 0; t < audio.size(); ++t)
        {
            const double fadeIn = std::min (1.0, (double) t / 4800.0); // no onset click in the tail
            audio.left[t] = audio.right[t] = (float) (fadeIn * amplitude * std::sin (2.0 * M_PI * 1000.0 * (double) t / rate));
        }
        // Each setting takes effect from a block boundary within the sine.
        auto run = [&] (size_t from, size_t length, float value)
        {
            e.values[move.parameter] = value;
            Audio part (length);
            std::copy_n (audio.left.begin() + (long) from, length, part.left.begin());
            std::copy_n (audio.right.begin() + (long) from, length, part.right.begin());
            e.process (part);
            std::copy_n (part.left.begin(), length, audio.left.begin() + (long) from);
            std::copy_n (part.right.begin(), length, audio.right.begin() + (long) from);
        };
        run (0, settle, off);
        run (settle, hold, move.inRange);
        run (settle + hold, hold, off);

        for (const auto* channel : { &audio.left, &audio.right })
        {
            const std::vector<float> y (channel->begin() + (long) (settle - hold), channel->end());
            const auto levels = SignalMeasure::highBandLevels (y, rate, 5000.0);
            const auto loudest = std::max_element (levels.begin() + 20, levels.end());
            EXPECT_LT (*loudest, -90.0) << orvex::idOf (move.parameter) << ": window " << (loudest - levels.begin())
                                        << " of " << levels.size();
        }
    }
}
