#include "dsp/Lfo.h"
#include "dsp/Vibrato.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

namespace
{
Vibrato makeVibrato (double sampleRate)
{
    Vibrato vibrato;
    vibrato.prepare (static_cast<float> (sampleRate), static_cast<int> (sampleRate));
    return vibrato;
}
} // namespace

TEST (Vibrato, DelaySwingsAroundTheCentreAt48kHz)
{
    auto vibrato = makeVibrato (48000.0);
    vibrato.setBlockTargets (48000.0, true);
    EXPECT_NEAR (vibrato.centre, 981.6f, 1e-3f);
    EXPECT_NEAR (vibrato.lfo.amplitude.target, 19.632f, 1e-4f);

    for (int n = 0; n < 5000; ++n) // the depth fades in
        vibrato.processed ({});

    float lowest = 1.0e9f, highest = 0.0f;
    std::vector<double> upwardCrossings;
    float previous = vibrato.line.delay;
    for (int n = 0; n < 160000; ++n)
    {
        vibrato.processed ({});
        const float d = vibrato.line.delay;
        lowest = std::min (lowest, d);
        highest = std::max (highest, d);
        if (previous < vibrato.centre && d >= vibrato.centre)
            upwardCrossings.push_back (n - (d - vibrato.centre) / (d - previous));
        previous = d;
    }
    EXPECT_NEAR (lowest, 961.968f, 2e-3f);
    EXPECT_NEAR (highest, 1001.232f, 2e-3f);
    ASSERT_GE (upwardCrossings.size(), 2u);
    // 1 / 0.635 s, give or take the rounding of the single-precision phase (0.05 %).
    EXPECT_NEAR (upwardCrossings[1] - upwardCrossings[0], 75590.6, 38.0);
}

TEST (Vibrato, ModulateOffHoldsThePhase)
{
    auto vibrato = makeVibrato (48000.0);
    vibrato.setBlockTargets (48000.0, false);
    for (int n = 0; n < 20000; ++n)
    {
        vibrato.processed ({});
        ASSERT_EQ (vibrato.line.delay, vibrato.centre) << n;
    }
    EXPECT_EQ (vibrato.lfo.phase, 0.0f);

    // Running, then stopped: the delay stays at its last offset, not the centre.
    vibrato.setBlockTargets (48000.0, true);
    for (int n = 0; n < 10000; ++n)
        vibrato.processed ({});
    vibrato.setBlockTargets (48000.0, false);
    vibrato.processed ({});
    const float held = vibrato.line.delay;
    const float phase = vibrato.lfo.phase;
    EXPECT_GT (held - vibrato.centre, 1.0f);
    for (int n = 0; n < 1000; ++n)
        vibrato.processed ({});
    EXPECT_EQ (vibrato.lfo.phase, phase);
    EXPECT_NEAR (vibrato.line.delay, held, 1e-3f);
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
