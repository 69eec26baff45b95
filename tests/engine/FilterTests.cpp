#include "dsp/CascadeRun.h"
#include "dsp/SVF.h"
#include "dsp/StereoSample.h"
#include "dsp/ToneFilters.h"
#include "tests/engine/SignalMeasure.h"

#include <gtest/gtest.h>

#include <random>
#include <vector>

namespace
{
using Lowpass = SVF<StereoSample, 2, FilterType::lowpass>;
using Highpass = SVF<StereoSample, 2, FilterType::highpass>;
using BandLimit = SVF<StereoSample, 16, FilterType::lowpass>;

template <typename Filter>
Filter makeFilter (float sampleRate, float cutoff)
{
    Filter filter;
    filter.prepare (sampleRate);
    filter.setCutoff (cutoff);
    return filter;
}

// Gain of the left channel of a filter for a sine.
template <typename Filter>
double gainDb (Filter filter, double hz)
{
    return SignalMeasure::sineGainDb ([&filter] (float x) { return filter.processed (StereoSample { x, 0.0f }).left; },
                                      hz, filter.sampleRate);
}

struct ResponseCase
{
    const char* name;
    double hz;
    double expectedDb;
    double toleranceDb;
};
} // namespace

TEST (Filter, ToneFiltersAreThreeDecibelsDownAtTheirCutoff)
{
    EXPECT_NEAR (gainDb (makeFilter<Lowpass> (48000.0f, 20000.0f), 20000.0), -3.01, 0.05);
    EXPECT_NEAR (gainDb (makeFilter<Highpass> (48000.0f, 20.0f), 20.0), -3.01, 0.05);
    EXPECT_NEAR (gainDb (makeFilter<Lowpass> (44100.0f, 1000.0f), 1000.0), -3.01, 0.05);
    EXPECT_NEAR (gainDb (makeFilter<Highpass> (44100.0f, 1000.0f), 1000.0), -3.01, 0.05);
}

TEST (Filter, EightSectionBandLimitAt96kHz)
{
    const ResponseCase cases[] = {
        { "1 kHz", 1000.0, 0.0, 0.001 },
        { "10 kHz", 10000.0, -1.3, 0.05 },
        { "20 kHz", 20000.0, -24.1, 0.1 },
    };
    for (const auto& c : cases)
        EXPECT_NEAR (gainDb (makeFilter<BandLimit> (96000.0f, 20000.0f), c.hz), c.expectedDb, c.toleranceDb) << c.name;
}

TEST (Filter, CoefficientFollowsTheStatedPrecision)
{
    // pi * 20.6 with 20.6 in single precision, the tangent in double.
    const auto blocker = makeFilter<Highpass> (48000.0f, 20.6f);
    EXPECT_EQ (blocker.g, static_cast<float> (std::tan (64.71680986237223 / 48000.0)));
    const auto band = makeFilter<BandLimit> (96000.0f, 20000.0f);
    EXPECT_EQ (band.g, static_cast<float> (std::tan (62831.853071795864 / 96000.0)));
    EXPECT_FLOAT_EQ (band.k, 1.4142135f);
}

TEST (Filter, ConstantInputSettlesToTheInputValue)
{
    auto lowpass = makeFilter<BandLimit> (48000.0f, 1000.0f);
    auto highpass = makeFilter<SVF<StereoSample, 4, FilterType::highpass>> (48000.0f, 1000.0f);
    StereoSample lp, hp;
    for (int n = 0; n < 20000; ++n)
    {
        lp = lowpass.processed ({ 0.25f, -0.5f });
        hp = highpass.processed ({ 0.25f, -0.5f });
    }
    EXPECT_NEAR (lp.left, 0.25f, 5e-6f);
    EXPECT_NEAR (lp.right, -0.5f, 5e-6f);
    EXPECT_NEAR (hp.left, 0.0f, 5e-6f);
    EXPECT_NEAR (hp.right, 0.0f, 5e-6f);
    for (const auto& section : lowpass.state)
    {
        EXPECT_NEAR (section.s1.left, 0.0f, 5e-6f);
        EXPECT_NEAR (section.s2.left, 0.25f, 5e-6f);
        EXPECT_NEAR (section.s2.right, -0.5f, 5e-6f);
    }
}

TEST (Filter, ChannelsAreIndependent)
{
    auto filter = makeFilter<BandLimit> (96000.0f, 20000.0f);
    for (int n = 0; n < 4800; ++n)
    {
        const auto out = filter.processed ({ std::sin (0.1f * static_cast<float> (n)), 0.0f });
        ASSERT_EQ (out.right, 0.0f) << n;
    }
}

TEST (Filter, CutoffAboveNyquistIsHeldBelowIt)
{
    // A 20 kHz low-pass at 32 kHz would be unstable; it is held at 0.49 fs.
    auto filter = makeFilter<Lowpass> (32000.0f, 20000.0f);
    EXPECT_FLOAT_EQ (filter.cutoff, 0.49f * 32000.0f);
    EXPECT_GT (filter.g, 0.0f);

    auto band = makeFilter<BandLimit> (22050.0f, 20000.0f);
    float peak = 0.0f;
    for (int n = 0; n < 22050; ++n)
    {
        const auto out = band.processed ({ n % 7 == 0 ? 1.0f : -0.2f, 0.0f });
        peak = std::max (peak, std::abs (out.left));
    }
    EXPECT_TRUE (std::isfinite (peak));
    EXPECT_LT (peak, 10.0f);
    EXPECT_NEAR (gainDb (band, 1000.0), 0.0, 0.01);
}

namespace
{
// Runs of the given lengths through processRun and the same samples one by one
// through a copy of the filter: outputs and final states must be identical.
template <typename Filter>
void expectRunsMatchSampleBySample (Filter filter, std::initializer_list<int> runLengths)
{
    Filter reference = filter;
    std::mt19937 rng (7);
    std::uniform_real_distribution<float> noise (-1.0f, 1.0f);
    for (const int n : runLengths)
    {
        std::vector<StereoSample> run;
        for (int i = 0; i < n; ++i)
            run.push_back ({ noise (rng), noise (rng) });
        std::vector<StereoSample> expected;
        for (const auto x : run)
            expected.push_back (reference.processed (x));

        processRun (filter, run.data(), n);
        for (int i = 0; i < n; ++i)
        {
            ASSERT_EQ (run[(size_t) i].left, expected[(size_t) i].left) << "run of " << n << ", sample " << i;
            ASSERT_EQ (run[(size_t) i].right, expected[(size_t) i].right) << "run of " << n << ", sample " << i;
        }
        for (size_t j = 0; j < filter.state.size(); ++j)
        {
            ASSERT_EQ (filter.state[j].s1.left, reference.state[j].s1.left) << j;
            ASSERT_EQ (filter.state[j].s2.right, reference.state[j].s2.right) << j;
        }
    }
}
} // namespace

TEST (Filter, RunsThroughACascadeEqualSampleBySampleProcessing)
{
    // Runs shorter than the cascade (all steps filling or draining), equal to
    // it, and longer; one after the other, so each starts from the state the
    // one before left.
    const std::initializer_list<int> lengths { 1, 3, 0, 7, 8, 64, 5, 64, 2 };
    expectRunsMatchSampleBySample (makeFilter<BandLimit> (96000.0f, 24000.0f), lengths);
    expectRunsMatchSampleBySample (makeFilter<SVF<StereoSample, 4, FilterType::highpass>> (48000.0f, 300.0f), lengths);
    expectRunsMatchSampleBySample (makeFilter<Lowpass> (44100.0f, 5000.0f), lengths);
}

TEST (Filter, RunsThroughThreeFiltersInARowEqualSampleBySampleProcessing)
{
    // A blocker, a gain per sample, a lowpass and a highpass, as the engine runs them, each
    // tone filter weighed against its input: wholly in, wholly out, or fading.
    auto blocker = makeFilter<SVF<StereoSample, 2, FilterType::highpass>> (48000.0f, 20.6f);
    auto lowpass = makeFilter<Lowpass> (48000.0f, 9000.0f);
    auto highpass = makeFilter<SVF<StereoSample, 2, FilterType::highpass>> (48000.0f, 120.0f);
    auto blockerAlone = blocker;
    auto lowpassAlone = lowpass;
    auto highpassAlone = highpass;
    auto weighed = [] (StereoSample in, StereoSample out, float weight)
    {
        return weight == 1.0f ? out : (weight == 0.0f ? in : in + (out - in) * weight);
    };
    std::mt19937 rng (3);
    std::uniform_real_distribution<float> noise (-1.0f, 1.0f);
    auto weight = [&] { const float w = noise (rng); return w < -0.3f ? 0.0f : (w > 0.3f ? 1.0f : w + 0.3f); };
    for (const int n : { 1, 0, 2, 64, 37, 64 })
    {
        std::vector<StereoSample> run, expected;
        std::vector<float> gains, lowpassWeights, highpassWeights;
        for (int i = 0; i < n; ++i)
        {
            run.push_back ({ noise (rng), noise (rng) });
            gains.push_back (1.0f + 0.5f * noise (rng));
            lowpassWeights.push_back (weight());
            highpassWeights.push_back (weight());
            const auto x = blockerAlone.processed (run.back()) * gains.back();
            const auto y = weighed (x, lowpassAlone.processed (x), lowpassWeights.back());
            expected.push_back (weighed (y, highpassAlone.processed (y), highpassWeights.back()));
        }
        processRun (blocker, gains.data(), lowpass, lowpassWeights.data(), highpass, highpassWeights.data(), run.data(), n);
        for (int i = 0; i < n; ++i)
        {
            ASSERT_EQ (run[(size_t) i].left, expected[(size_t) i].left) << "run of " << n << ", sample " << i;
            ASSERT_EQ (run[(size_t) i].right, expected[(size_t) i].right) << "run of " << n << ", sample " << i;
        }
        for (const auto& [state, alone] : { std::pair { blocker.state[0], blockerAlone.state[0] },
                                            std::pair { highpass.state[0], highpassAlone.state[0] } })
        {
            ASSERT_EQ (state.s1.left, alone.s1.left);
            ASSERT_EQ (state.s2.right, alone.s2.right);
        }
        ASSERT_EQ (lowpass.state[0].s1.left, lowpassAlone.state[0].s1.left);
        ASSERT_EQ (lowpass.state[0].s2.right, lowpassAlone.state[0].s2.right);
    }
}

namespace
{
// The tone stage as the engine runs it, behind a drive blocker and makeup that pass the
// signal unchanged (a highpass at 0 Hz and gains of 1), over one run of `input`.
std::vector<StereoSample> throughTone (ToneFilters& tone, std::vector<StereoSample> input)
{
    auto passThrough = makeFilter<Highpass> (48000.0f, 0.0f);
    for (size_t start = 0; start < input.size(); start += 64)
    {
        const int n = (int) std::min<size_t> (64, input.size() - start);
        std::vector<float> gains ((size_t) n, 1.0f), lowpassWeights ((size_t) n), highpassWeights ((size_t) n);
        tone.nextWeights (lowpassWeights.data(), highpassWeights.data(), n);
        processRun (passThrough, gains.data(), tone.lowpass, lowpassWeights.data(), tone.highpass, highpassWeights.data(),
                    input.data() + start, n);
    }
    return input;
}

ToneFilters makeTone (float lowpassHz, bool lowpassOn, float highpassHz, bool highpassOn)
{
    ToneFilters tone;
    tone.prepare (48000.0f);
    tone.setBlockTargets (lowpassHz, lowpassOn, highpassHz, highpassOn);
    return tone;
}

double toneGainDb (ToneFilters tone, double hz)
{
    std::vector<StereoSample> sine (96000);
    for (size_t n = 0; n < sine.size(); ++n)
        sine[n] = { (float) (0.5 * std::sin (2.0 * 3.141592653589793 * hz * (double) n / 48000.0)), 0.0f };
    const auto out = throughTone (tone, sine);
    double in = 0.0, filtered = 0.0;
    for (size_t n = sine.size() / 2; n < sine.size(); ++n)
    {
        in += (double) sine[n].left * sine[n].left;
        filtered += (double) out[n].left * out[n].left;
    }
    return 10.0 * std::log10 (filtered / in);
}
} // namespace

// At "Off" a tone filter is out of the path: its output is its input to the bit. Just
// inside the range's end it is a filter again.
TEST (Filter, ToneFiltersAtOffPassTheSignalToTheBitAndFilterJustInside)
{
    std::mt19937 rng (5);
    std::uniform_real_distribution<float> noise (-1.0f, 1.0f);
    std::vector<StereoSample> input (1000);
    for (auto& x : input)
        x = { noise (rng), noise (rng) };
    auto off = makeTone (20000.0f, false, 20.0f, false);
    const auto out = throughTone (off, input);
    for (size_t i = 0; i < input.size(); ++i)
    {
        ASSERT_EQ (out[i].left, input[i].left) << i;
        ASSERT_EQ (out[i].right, input[i].right) << i;
    }

    EXPECT_NEAR (toneGainDb (makeTone (19999.0f, true, 20.0f, false), 19999.0), -3.01, 0.05);
    EXPECT_NEAR (toneGainDb (makeTone (20000.0f, false, 21.0f, true), 21.0), -3.01, 0.05);
}

// Into the path and out again: the weight of the filter's output moves in a straight line
// over the fade and rests exactly on 1 and 0.
TEST (Filter, ToneFilterFadesInAndOutOverItsFadeTime)
{
    auto tone = makeTone (5000.0f, false, 20.0f, false);
    const int fade = (int) std::lround (48000.0 * ToneFilters::fadeSeconds);
    std::vector<float> lowpass ((size_t) fade + 10), highpass ((size_t) fade + 10);
    tone.setBlockTargets (5000.0f, true, 20.0f, false);
    tone.nextWeights (lowpass.data(), highpass.data(), fade + 10);
    EXPECT_NEAR (lowpass[(size_t) fade / 2 - 1], 0.5f, 1.0e-3f);
    EXPECT_LT (lowpass[(size_t) fade - 10], 1.0f);
    EXPECT_EQ (lowpass[(size_t) fade + 1], 1.0f);
    EXPECT_EQ (highpass.back(), 0.0f);
    tone.setBlockTargets (20000.0f, false, 20.0f, false);
    tone.nextWeights (lowpass.data(), highpass.data(), fade + 10);
    EXPECT_GT (lowpass[0], 0.99f);
    EXPECT_EQ (lowpass.back(), 0.0f);
}
