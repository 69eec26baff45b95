#include "dsp/SVF.h"
#include "dsp/StereoSample.h"
#include "dsp/Tone.h"
#include "tests/engine/SignalMeasure.h"

#include <gtest/gtest.h>

#include <random>
#include <vector>

using namespace orvex;

namespace
{
using Lowpass = SVF<StereoSample, 2, FilterType::lowpass>;
using Highpass = SVF<StereoSample, 2, FilterType::highpass>;
using BandLimit = SVF<StereoSample, 16, FilterType::lowpass>;

template <typename Filter>
Filter makeFilter (float sampleRate, float cutoff)
{
    Filter filter;
    filter.prepare ({ sampleRate, 64 });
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

TEST (Filter, TheSameCutoffSetAfterAPrepareAtAnotherRateTakesThatRate)
{
    // The tangent is kept while the cutoff stays: a host that changes its rate must still
    // move the coefficient, whether the cutoff is set before the prepare or only after.
    auto filter = makeFilter<Lowpass> (44100.0f, 5000.0f);
    filter.prepare ({ 96000.0, 64 });
    filter.setCutoff (5000.0f);
    EXPECT_EQ (filter.g, makeFilter<Lowpass> (96000.0f, 5000.0f).g);

    Lowpass unprepared;
    unprepared.setCutoff (5000.0f);
    unprepared.prepare ({ 48000.0, 64 });
    unprepared.setCutoff (5000.0f);
    EXPECT_EQ (unprepared.g, makeFilter<Lowpass> (48000.0f, 5000.0f).g);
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
// Runs of the given lengths through process() and the same samples one by one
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

        filter.process (run.data(), n);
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

TEST (Filter, ToneStageEqualsItsFiltersOneSampleAtATime)
{
    // The blocker, a makeup per sample, the lowpass and the highpass, each tone filter
    // switched in and out between runs (so that it is wholly in, wholly out or fading),
    // against the same filters run one by one and weighed against their inputs.
    Tone tone;
    tone.prepare ({ 48000.0, 64 });
    tone.setTargets ({ 9000.0f, true, 120.0f, true });
    auto blocker = tone.blocker;
    auto lowpass = tone.lowpass;
    auto highpass = tone.highpass;
    auto lowpassIn = tone.lowpassIn, highpassIn = tone.highpassIn;
    auto weighed = [] (StereoSample in, StereoSample out, float weight)
    {
        return weight == 1.0f ? out : (weight == 0.0f ? in : in + (out - in) * weight);
    };
    std::mt19937 rng (3);
    std::uniform_real_distribution<float> noise (-1.0f, 1.0f);
    int run = 0;
    for (const int n : { 1, 0, 2, 64, 37, 64, 2000, 500, 700, 3000 })
    {
        const bool lowpassOn = run % 3 != 1, highpassOn = run % 4 < 2;
        ++run;
        tone.setTargets ({ 9000.0f, lowpassOn, 120.0f, highpassOn });
        lowpassIn.target = lowpassOn ? 1.0f : 0.0f;
        highpassIn.target = highpassOn ? 1.0f : 0.0f;

        std::vector<StereoSample> samples, expected;
        std::vector<float> makeups;
        for (int i = 0; i < n; ++i)
        {
            samples.push_back ({ noise (rng), noise (rng) });
            makeups.push_back (1.0f + 0.5f * noise (rng));
            const auto x = blocker.processed (samples.back()) * makeups.back();
            const auto y = weighed (x, lowpass.processed (x), Tone::weight (lowpassIn.next()));
            expected.push_back (weighed (y, highpass.processed (y), Tone::weight (highpassIn.next())));
        }
        tone.process (samples.data(), makeups.data(), n);
        for (int i = 0; i < n; ++i)
        {
            ASSERT_EQ (samples[(size_t) i].left, expected[(size_t) i].left) << "run of " << n << ", sample " << i;
            ASSERT_EQ (samples[(size_t) i].right, expected[(size_t) i].right) << "run of " << n << ", sample " << i;
        }
        auto sameState = [] (const auto& a, const auto& b)
        {
            return a.state[0].s1.left == b.state[0].s1.left && a.state[0].s2.right == b.state[0].s2.right;
        };
        ASSERT_TRUE (sameState (tone.blocker, blocker));
        ASSERT_TRUE (sameState (tone.lowpass, lowpass));
        ASSERT_TRUE (sameState (tone.highpass, highpass));
    }
}

namespace
{
Tone makeTone (float lowpassHz, bool lowpassOn, float highpassHz, bool highpassOn)
{
    Tone tone;
    tone.prepare ({ 48000.0, 64 });
    tone.setTargets ({ lowpassHz, lowpassOn, highpassHz, highpassOn });
    return tone;
}

// Gain in dB of the tone stage (with a makeup of 1) for a sine.
double toneGainDb (Tone tone, double hz)
{
    return SignalMeasure::sineGainDb ([&tone] (float x)
                                      {
                                          StereoSample s { x, 0.0f };
                                          const float makeup = 1.0f;
                                          tone.process (&s, &makeup, 1);
                                          return s.left;
                                      },
                                      hz, 48000.0);
}
} // namespace

// At "Off" a tone filter is out of the path: what leaves the stage is the blocker's output
// times the makeup, to the bit. Just inside the range's ends the filters filter again.
TEST (Filter, ToneFiltersAtOffPassTheSignalToTheBitAndFilterJustInside)
{
    std::mt19937 rng (5);
    std::uniform_real_distribution<float> noise (-1.0f, 1.0f);
    auto off = makeTone (20000.0f, false, 20.0f, false);
    auto blockerAlone = off.blocker;
    std::vector<StereoSample> samples (1000);
    std::vector<float> makeups (samples.size());
    for (size_t i = 0; i < samples.size(); ++i)
    {
        samples[i] = { noise (rng), noise (rng) };
        makeups[i] = 0.5f + noise (rng);
    }
    auto out = samples;
    off.process (out.data(), makeups.data(), (int) out.size());
    for (size_t i = 0; i < samples.size(); ++i)
    {
        const auto expected = blockerAlone.processed (samples[i]) * makeups[i];
        ASSERT_EQ (out[i].left, expected.left) << i;
        ASSERT_EQ (out[i].right, expected.right) << i;
    }

    const double lowpassOffAt = toneGainDb (makeTone (20000.0f, false, 20.0f, false), 19999.0);
    EXPECT_NEAR (toneGainDb (makeTone (19999.0f, true, 20.0f, false), 19999.0) - lowpassOffAt, -3.01, 0.05);
    const double highpassOffAt = toneGainDb (makeTone (20000.0f, false, 20.0f, false), 21.0);
    EXPECT_NEAR (toneGainDb (makeTone (20000.0f, false, 21.0f, true), 21.0) - highpassOffAt, -3.01, 0.05);
}

// Into the path and out again: the fade moves in a straight line over its time and rests
// exactly on 1 and 0, and so does the weight of the filter's output.
TEST (Filter, ToneFilterFadesInAndOutOverItsFadeTime)
{
    auto tone = makeTone (5000.0f, false, 20.0f, false);
    const int fade = (int) std::lround (48000.0 * Tone::fadeSeconds);
    tone.setTargets ({ 5000.0f, true, 20.0f, false });
    std::vector<float> weights;
    for (int i = 0; i < fade + 10; ++i)
        weights.push_back (tone.lowpassIn.next());
    EXPECT_NEAR (weights[(size_t) fade / 2 - 1], 0.5f, 1.0e-3f);
    EXPECT_LT (Tone::weight (weights[(size_t) fade / 10]), 0.05f); // an S-curve: slow at its ends
    EXPECT_EQ (Tone::weight (1.0f), 1.0f);
    EXPECT_EQ (Tone::weight (0.0f), 0.0f);
    EXPECT_LT (weights[(size_t) fade - 10], 1.0f);
    EXPECT_EQ (weights[(size_t) fade + 1], 1.0f);
    tone.setTargets ({ 20000.0f, false, 20.0f, false });
    EXPECT_GT (tone.lowpassIn.next(), 0.99f);
    for (int i = 0; i < fade + 10; ++i)
        tone.lowpassIn.next();
    EXPECT_EQ (tone.lowpassIn.current, 0.0f);
}
