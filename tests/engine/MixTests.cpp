#include "dsp/Crossfade.h"
#include "dsp/Gain.h"
#include "dsp/Mix.h"
#include "dsp/Smoothed.h"
#include "dsp/Width.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <utility>
#include <vector>

using namespace orvex;

// A jump's step response: a time constant of 99.5 samples (1 - 1/e of the way between the
// 99th and the 100th step, 99 % after 459 steps, not 458), rising without overshoot, and
// coming to rest where a hundredth of the distance left no longer moves a float.
TEST (Smoothed, GlidesWithATimeConstantOf99AndAHalfSamples)
{
    for (const auto [from, to] : { std::pair { 0.0f, 1.0f }, std::pair { 0.7f, 0.1f }, std::pair { -18.0f, 18.0f } })
    {
        Smoothed s { from, to };
        std::vector<double> covered;
        for (int n = 0; n < 5000; ++n)
            covered.push_back (((double) s.next() - from) / ((double) to - from));
        const double oneTimeConstant = 1.0 - std::exp (-1.0);
        EXPECT_LT (covered[98], oneTimeConstant) << from << " to " << to;
        EXPECT_GE (covered[99], oneTimeConstant) << from << " to " << to;
        EXPECT_LT (covered[457], 0.99) << from << " to " << to;
        EXPECT_GE (covered[458], 0.99) << from << " to " << to;
        EXPECT_TRUE (std::is_sorted (covered.begin(), covered.end())) << from << " to " << to;
        EXPECT_LE (covered.back(), 1.0) << from << " to " << to;
        EXPECT_NEAR (s.current, to, 1.0e-5 * (std::abs (to) + 1.0)) << from << " to " << to;
    }
}

TEST (Mix, WetRisesLinearlyDryFollowsTheCurve)
{
    struct Case
    {
        float amount;
        float dryGain;
    };
    for (const auto c : { Case { 0.0f, 1.0f }, Case { 0.3f, 0.976381f }, Case { 0.5f, 0.924142f }, Case { 0.7f, 0.782140f },
                          Case { 1.0f, 0.0f } })
    {
        Mix mix;
        mix.curve = Mix::defaultCurve;
        mix.amount = { c.amount, c.amount };
        const auto out = mix.processed ({ 1.0f, 2.0f }, { 10.0f, -10.0f });
        EXPECT_NEAR (out.left, c.amount + 10.0f * c.dryGain, 2e-5f) << c.amount;
        EXPECT_NEAR (out.right, 2.0f * c.amount - 10.0f * c.dryGain, 2e-5f) << c.amount;
    }
}

TEST (Width, ScalesOnlyTheSide)
{
    struct Case
    {
        float amount;
        StereoSample expected;
    };
    // (3, 1): mid 2, side 1.
    for (const auto c : { Case { 0.0f, { 2.0f, 2.0f } }, Case { 1.0f, { 3.0f, 1.0f } }, Case { 2.0f, { 4.0f, 0.0f } } })
    {
        Width width;
        width.amount = { c.amount, c.amount };
        const auto out = width.processed ({ 3.0f, 1.0f });
        EXPECT_EQ (out.left, c.expected.left) << c.amount;
        EXPECT_EQ (out.right, c.expected.right) << c.amount;
    }
}

TEST (Gain, DecibelsAndCrossfade)
{
    EXPECT_NEAR (Gain::fromDecibels (-18.0f), 0.125893f, 1e-6f);
    EXPECT_NEAR (Gain::fromDecibels (18.0f), 7.943282f, 1e-5f);
    EXPECT_EQ (Gain::fromDecibels (0.0f), 1.0f);

    // The crossfade ends exactly on the input when inactive and on the processed signal when active.
    Crossfade off { { 0.0f, 0.0f } }, on { { 1.0f, 1.0f } };
    const StereoSample processed { 0.3f, -0.2f }, input { 0.9f, 0.1f };
    EXPECT_EQ (off.processed (processed, input).left, input.left);
    EXPECT_FLOAT_EQ (on.processed (processed, input).right, processed.right);
}
