#include "dsp/Crossfade.h"
#include "dsp/Gain.h"
#include "dsp/Mix.h"
#include "dsp/PreDelay.h"
#include "dsp/Smoothed.h"
#include "dsp/Width.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>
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

namespace
{
template <typename S>
auto runOf (S& stage, StereoSample* x, const StereoSample* dry, int n) -> decltype (stage.process (x, dry, n))
{
    stage.process (x, dry, n);
}
template <typename S>
auto runOf (S& stage, StereoSample* x, const StereoSample*, int n) -> decltype (stage.process (x, n))
{
    stage.process (x, n);
}
template <typename S>
auto oneOf (S& stage, StereoSample x, StereoSample dry) -> decltype (stage.processed (x, dry))
{
    return stage.processed (x, dry);
}
template <typename S>
auto oneOf (S& stage, StereoSample x, StereoSample) -> decltype (stage.processed (x))
{
    return stage.processed (x);
}

// Runs through process() and the same samples one by one through processed() on a copy,
// while the control glides to `far`, comes to rest, is written the same target again, is
// moved by the smallest step there is, and glides back to `near` in runs of odd lengths.
template <typename Stage>
void expectRunsMatchOneByOne (const char* name, Stage stage, Smoothed Stage::*control, float near, float far)
{
    Stage reference = stage;
    std::mt19937 rng (11);
    std::uniform_real_distribution<float> noise (-1.0f, 1.0f);
    const std::vector<std::pair<float, int>> schedule { { far, 40 },
                                                        { far, 3 },
                                                        { std::nextafter (far, 1.0e9f), 30 },
                                                        { near, 60 } };
    const std::vector<int> lengths { 64, 1, 7, 33, 64 };
    int runsAtRest = 0;
    for (const auto& [target, runs] : schedule)
    {
        stage.setTargets ({ target });
        reference.setTargets ({ target });
        for (int r = 0; r < runs; ++r)
        {
            const int n = lengths[(size_t) r % lengths.size()];
            std::vector<StereoSample> x, dry;
            for (int i = 0; i < n; ++i)
            {
                x.push_back ({ noise (rng), noise (rng) });
                dry.push_back ({ noise (rng), noise (rng) });
            }
            runsAtRest += (stage.*control).resting() ? 1 : 0;
            std::vector<StereoSample> expected;
            for (int i = 0; i < n; ++i)
                expected.push_back (oneOf (reference, x[(size_t) i], dry[(size_t) i]));
            runOf (stage, x.data(), dry.data(), n);
            for (int i = 0; i < n; ++i)
            {
                ASSERT_EQ (x[(size_t) i].left, expected[(size_t) i].left) << name << " to " << target << ", sample " << i;
                ASSERT_EQ (x[(size_t) i].right, expected[(size_t) i].right) << name << " to " << target << ", sample " << i;
            }
        }
    }
    EXPECT_GT (runsAtRest, 20) << name;
}

template <typename Stage>
Stage prepared()
{
    Stage stage;
    stage.prepare ({ 48000.0, 64 });
    return stage;
}
} // namespace

// A control at rest lets a stage take its value once for a whole run: the runs must give
// what the samples one by one give, whether the control glides or rests.
TEST (Controls, RunsEqualSampleBySampleWhileGlidingAndAtRest)
{
    expectRunsMatchOneByOne ("gain", prepared<Gain>(), &Gain::gain, 1.0f, 0.3f);
    expectRunsMatchOneByOne ("width", prepared<Width>(), &Width::amount, 1.0f, 1.7f);
    expectRunsMatchOneByOne ("mix", prepared<Mix>(), &Mix::amount, 0.25f, 1.0f);
    expectRunsMatchOneByOne ("bypass", prepared<Crossfade>(), &Crossfade::active, 1.0f, 0.0f);
    expectRunsMatchOneByOne ("pre-delay", prepared<PreDelay>(), &PreDelay::time, 5.3f, 120.7f);
}
