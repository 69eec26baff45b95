#include "dsp/Delay.h"
#include "dsp/PreDelay.h"

#include <gtest/gtest.h>
#include <juce_dsp/juce_dsp.h>

#include <cmath>
#include <limits>

#include <vector>

using namespace orvex;

namespace
{
// Pushes an impulse (left 1, right -1) followed by silence and returns the
// left outputs.
std::vector<float> impulseResponse (Delay& delay, int length)
{
    std::vector<float> out;
    for (int n = 0; n < length; ++n)
    {
        const auto y = delay.processed (n == 0 ? StereoSample { 1.0f, -1.0f } : StereoSample {});
        EXPECT_EQ (y.right, -y.left) << n;
        out.push_back (y.left);
    }
    return out;
}

int peakIndex (const std::vector<float>& x)
{
    return static_cast<int> (std::max_element (x.begin(), x.end(), [] (float a, float b) { return std::abs (a) < std::abs (b); })
                             - x.begin());
}
} // namespace

TEST (Delay, IntegerDelaysReturnTheSamplePushedThatManySamplesEarlier)
{
    // Zero, small, and the far end of the line, where the interpolator's last
    // tap lies two samples beyond the longest delay.
    for (const float d : { 0.0f, 1.0f, 2.0f, 3.0f, 47997.0f, 47999.0f, 48000.0f })
    {
        Delay delay;
        delay.prepare (48000);
        delay.delay = d;
        const auto out = impulseResponse (delay, 48010);
        const int expected = static_cast<int> (d);
        EXPECT_FLOAT_EQ (out[(size_t) expected], 1.0f) << d;
        for (size_t n = 0; n < out.size(); ++n)
        {
            if (static_cast<int> (n) != expected)
            {
                ASSERT_NEAR (out[n], 0.0f, 1e-6f) << "delay " << d << " at " << n;
            }
        }
    }
}

TEST (Delay, FractionalDelayNearTheEndInterpolates)
{
    Delay delay;
    delay.prepare (48000);
    delay.delay = 47999.5f;
    std::vector<float> out;
    for (int n = 0; n < 48010; ++n)
        out.push_back (delay.processed ({ static_cast<float> (n % 1000) * 0.001f, 0.0f }).left);
    // A ramp is reproduced exactly by the cubic interpolator, whose oldest tap
    // here lies 48,001 samples back.
    for (int n = 48002; n < 48010; ++n)
        EXPECT_NEAR (out[(size_t) n], static_cast<float> ((n - 47999.5) * 0.001), 1e-5f) << n;
}

TEST (Delay, RequestsOutsideTheLineAreLimited)
{
    struct Case
    {
        float request;
        int expectedPeak;
    };
    for (const auto c : { Case { 1.0e9f, 1000 }, Case { -5.0f, 0 }, Case { std::numeric_limits<float>::quiet_NaN(), 0 } })
    {
        Delay delay;
        delay.prepare (1000);
        delay.delay = c.request;
        EXPECT_EQ (peakIndex (impulseResponse (delay, 1100)), c.expectedPeak) << c.request;
    }
}

TEST (PreDelay, FullRangeAt48kHz)
{
    // The 500 ms end of the control at 48 kHz: 24,000 samples, reached to 99 % after 459 samples.
    PreDelay preDelay;
    preDelay.line.prepare (48000);
    preDelay.time.target = 500.0f * 48000.0f * 0.001f;
    for (int n = 0; n < 458; ++n)
        preDelay.processed ({});
    EXPECT_LT (preDelay.time.current, 0.99f * 24000.0f);
    preDelay.processed ({});
    EXPECT_GE (preDelay.time.current, 0.99f * 24000.0f);

    // Settled (the single-precision step stalls within a tenth of a sample of
    // the target): an impulse comes out 24,000 samples later.
    for (int n = 0; n < 5000; ++n)
        preDelay.processed ({});
    ASSERT_NEAR (preDelay.time.current, 24000.0f, 0.1f);
    std::vector<float> out;
    for (int n = 0; n < 24010; ++n)
        out.push_back (preDelay.processed ({ n == 0 ? 1.0f : 0.0f, 0.0f }).left);
    EXPECT_EQ (peakIndex (out), 24000);
    EXPECT_GT (out[24000], 0.85f);
}

TEST (Delay, ResetClearsTheContents)
{
    Delay delay;
    delay.prepare (100);
    delay.delay = 10.0f;
    for (int n = 0; n < 5; ++n)
        delay.processed ({ 1.0f, 1.0f });
    delay.reset();
    for (int n = 0; n < 20; ++n)
        ASSERT_EQ (delay.processed ({}).left, 0.0f);
}

TEST (Delay, MatchesJuceLagrangeDelayLineToTheBit)
{
    // The same input and delay sequence through juce::dsp::DelayLine (with two
    // spare samples, beyond which its last tap wraps): fixed delays from 0 to
    // the far end, a delay sweeping across whole samples, a wobble around one
    // sample (where the taps move) and out-of-range requests.
    constexpr int capacity = 1000;
    juce::dsp::DelayLine<float, juce::dsp::DelayLineInterpolationTypes::Lagrange3rd> reference;
    reference.prepare ({ 48000.0, 64, 2 });
    reference.setMaximumDelayInSamples (capacity + 2);
    Delay delay;
    delay.prepare (capacity);

    auto requestAt = [] (int n) -> float {
        if (n < 3000)
            return static_cast<float> ((n / 300) * 111) + (n / 1500 == 0 ? 0.0f : 0.37f); // 0 .. 999.37
        if (n < 6000)
            return 0.5f + static_cast<float> (n - 3000) * 0.3331f;                         // sweep to ~1000
        if (n < 8000)
            return 1.0f + 0.9f * std::sin (static_cast<float> (n) * 0.01f);                // around one sample
        return n % 2 == 0 ? 1.0e6f : -3.0f;                                                 // limited
    };

    for (int n = 0; n < 9000; ++n)
    {
        const StereoSample x { std::sin (static_cast<float> (n) * 0.05f), static_cast<float> ((n * 7919) % 1000) * 0.001f - 0.5f };
        delay.delay = requestAt (n);
        const StereoSample y = delay.processed (x);

        reference.pushSample (0, x.left);
        reference.pushSample (1, x.right);
        reference.setDelay (std::clamp (requestAt (n), 0.0f, static_cast<float> (capacity)));
        const float left = reference.popSample (0, -1.0f, true);
        const float right = reference.popSample (1, -1.0f, true);
        ASSERT_EQ (y.left, left) << n;
        ASSERT_EQ (y.right, right) << n;
    }
}

TEST (Delay, ARunWithMovingDelaysEqualsSampleBySampleProcessing)
{
    // Delays that sweep across whole samples, with requests below 0, above the
    // capacity and NaN among them; runs shorter and longer than the inner run.
    Delay run, single;
    run.prepare (100);
    single.prepare (100);
    const float odd[] = { -3.0f, 250.0f, std::numeric_limits<float>::quiet_NaN(), 0.0f, 1.0f, 0.999f };
    for (const int n : { 1, 64, 130, 7 })
    {
        std::vector<StereoSample> samples;
        std::vector<float> delays;
        for (int i = 0; i < n; ++i)
        {
            samples.push_back ({ std::sin (0.1f * (float) i), std::cos (0.07f * (float) i) });
            delays.push_back (i % 11 == 0 ? odd[(size_t) (i / 11) % std::size (odd)] : 40.0f + 3.7f * std::sin (0.05f * (float) i));
        }
        std::vector<StereoSample> expected;
        for (int i = 0; i < n; ++i)
        {
            single.delay = delays[(size_t) i];
            expected.push_back (single.processed (samples[(size_t) i]));
        }
        run.process (samples.data(), delays.data(), n);
        for (int i = 0; i < n; ++i)
        {
            ASSERT_EQ (samples[(size_t) i].left, expected[(size_t) i].left) << n << ", " << i;
            ASSERT_EQ (samples[(size_t) i].right, expected[(size_t) i].right) << n << ", " << i;
        }
    }
    // Afterwards both read alike sample by sample too.
    EXPECT_EQ (run.processed ({ 1.0f, 1.0f }).left, single.processed ({ 1.0f, 1.0f }).left);
}

TEST (Delay, ARunAtAHeldDelayEqualsSampleBySampleProcessing)
{
    // A run at a held delay pushes its pairs first and reads after: lines whose ring leaves
    // little room beyond the longest delay (runs of 2, 4 and 22 pairs) and plenty (whole
    // runs), delays from 0 to the capacity and beyond it, and enough samples to go round
    // each ring, reading across its end.
    for (const int capacity : { 60, 252, 1000, 3000 })
        for (const float held : { 0.0f, 0.5f, 1.0f, 2.7f, 17.25f, (float) capacity - 0.5f, (float) capacity, 1.0e9f })
        {
            Delay run, single;
            run.prepare (capacity);
            single.prepare (capacity);
            run.delay = single.delay = held;
            int sample = 0;
            for (int pass = 0; pass < 120; ++pass)
            {
                const int n = pass % 4 == 0 ? 64 : 1 + (pass * 37) % 50;
                std::vector<StereoSample> samples, expected;
                for (int i = 0; i < n; ++i, ++sample)
                {
                    samples.push_back ({ std::sin (0.1f * (float) sample), std::cos (0.07f * (float) sample) });
                    expected.push_back (single.processed (samples.back()));
                }
                run.process (samples.data(), n);
                for (int i = 0; i < n; ++i)
                {
                    ASSERT_EQ (samples[(size_t) i].left, expected[(size_t) i].left) << capacity << ", " << held << ", " << pass << ", " << i;
                    ASSERT_EQ (samples[(size_t) i].right, expected[(size_t) i].right) << capacity << ", " << held << ", " << pass << ", " << i;
                }
            }
        }
}
