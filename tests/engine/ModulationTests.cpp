#include "dsp/Lfo.h"
#include "dsp/Vibrato.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

using namespace orvex;

namespace
{
Vibrato makeVibrato (double sampleRate)
{
    Vibrato vibrato;
    vibrato.prepare (static_cast<float> (sampleRate), static_cast<int> (sampleRate));
    return vibrato;
}

// The vibrato's delay as heard: an impulse every `spacing` samples, and for each the
// centre of gravity of what comes out. Third-order Lagrange taps reproduce a straight
// line exactly, so the centroid of one impulse's four taps is the delay it was read at.
std::vector<double> measuredDelays (Vibrato& vibrato, int impulses, int spacing = 2048)
{
    std::vector<double> delays;
    std::vector<StereoSample> block ((size_t) spacing);
    double weighted = 0.0, sum = 0.0;
    for (int k = 0; k < impulses; ++k)
    {
        std::fill (block.begin(), block.end(), StereoSample {});
        block[0] = { 1.0f, 1.0f };
        vibrato.process (block.data(), spacing);
        // The delay is ~1000 samples, so an impulse's taps come out within the same block.
        weighted = sum = 0.0;
        for (int n = 0; n < spacing; ++n)
        {
            weighted += n * (double) block[(size_t) n].left;
            sum += block[(size_t) n].left;
        }
        delays.push_back (weighted / sum);
    }
    return delays;
}
} // namespace

TEST (Vibrato, DelaySwingsAroundTheCentreAt48kHz)
{
    auto vibrato = makeVibrato (48000.0);
    vibrato.setBlockTargets (48000.0, true);
    measuredDelays (vibrato, 3); // the depth fades in

    // 20.45 ms, swinging 0.409 ms either way at 0.635 Hz.
    const auto delays = measuredDelays (vibrato, 80);
    const auto [lowest, highest] = std::minmax_element (delays.begin(), delays.end());
    EXPECT_NEAR (*lowest, 961.97, 0.1);
    EXPECT_NEAR (*highest, 1001.23, 0.1);
    const double centre = 981.6;
    std::vector<double> upwardCrossings;
    for (size_t k = 1; k < delays.size(); ++k)
        if (delays[k - 1] < centre && delays[k] >= centre)
            upwardCrossings.push_back (2048.0 * ((double) k - (delays[k] - centre) / (delays[k] - delays[k - 1])));
    ASSERT_GE (upwardCrossings.size(), 2u);
    EXPECT_NEAR (upwardCrossings[1] - upwardCrossings[0], 48000.0 / 0.635, 40.0);
}

TEST (Vibrato, ModulateOffHoldsTheDelayWhereItIs)
{
    auto vibrato = makeVibrato (48000.0);
    vibrato.setBlockTargets (48000.0, false);
    for (const double d : measuredDelays (vibrato, 10))
        ASSERT_NEAR (d, 981.6, 1e-3);

    // Running, then stopped: the delay stays at its last offset, not the centre.
    vibrato.setBlockTargets (48000.0, true);
    measuredDelays (vibrato, 5);
    vibrato.setBlockTargets (48000.0, false);
    const auto held = measuredDelays (vibrato, 10);
    EXPECT_GT (held.front() - 981.6, 1.0);
    for (const double d : held)
        ASSERT_NEAR (d, held.front(), 1e-3);
}

TEST (Lfo, PhaseWrapsOnlyAboveOneHalf)
{
    Lfo lfo;
    lfo.sampleRate = 4.0f;
    lfo.frequency = 1.0f;
    lfo.phase = 0.25f;
    lfo.processed();
    EXPECT_EQ (lfo.phase, 0.5f);
    lfo.processed();
    EXPECT_EQ (lfo.phase, -0.25f);
    for (int n = 0; n < 1000; ++n)
    {
        lfo.frequency = 0.37f * static_cast<float> (n % 5);
        lfo.processed();
        ASSERT_GT (lfo.phase, -0.5f);
        ASSERT_LE (lfo.phase, 0.5f);
    }
}

TEST (Lfo, IsASineScaledByItsAmplitude)
{
    Lfo lfo;
    lfo.prepare (1000.0f);
    lfo.frequency = 7.0f;
    lfo.amplitude = { 2.0f, 2.0f };
    float lowest = 2.0f, highest = -2.0f;
    for (int n = 0; n < 300; ++n)
    {
        const float p = lfo.phase;
        const double value = lfo.processed();
        ASSERT_NEAR (value, 2.0 * std::sin (2.0 * M_PI * p), 1e-6) << "at phase " << p;
        lowest = std::min (lowest, (float) value);
        highest = std::max (highest, (float) value);
    }
    EXPECT_NEAR (highest, 2.0f, 2e-2f);
    EXPECT_NEAR (lowest, -2.0f, 2e-2f);
}
