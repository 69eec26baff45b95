// The measures of tests/irs/IrAnalysis on signals whose answers are known: decaying noise,
// single modes, click trains and tone bursts.
#include "IrAnalysis.h"

#include "SpectralRenderer.h"
#include "SplitMix64.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

using namespace irtest;

namespace
{
constexpr double fs = 48000.0;

struct Stereo
{
    std::vector<double> left, right;
};

// Independent Gaussian noise in both channels, decaying by 60 dB in t60 seconds.
Stereo decayingNoise (double t60, double seconds, std::uint64_t seed = 5)
{
    orvex::plate::SplitMix64 random (seed);
    Stereo s { std::vector<double> ((size_t) (seconds * fs)), std::vector<double> ((size_t) (seconds * fs)) };
    for (size_t i = 0; i < s.left.size(); ++i)
    {
        const double gain = std::pow (10.0, -3.0 * (double) i / (fs * t60));
        s.left[i] = gain * random.normal();
        s.right[i] = gain * random.normal();
    }
    return s;
}

// The same clicks in both channels every `period` samples, each `ratio` times the one before.
Stereo clickTrain (int period, double ratio, double seconds)
{
    Stereo s { std::vector<double> ((size_t) (seconds * fs)), std::vector<double> ((size_t) (seconds * fs)) };
    double level = 1.0;
    for (size_t i = 0; i < s.left.size(); i += (size_t) period, level *= ratio)
        s.left[i] = s.right[i] = level;
    return s;
}
} // namespace

TEST (Onset, IsWhereTheEnergyFirstComesWithin30DbOfItsLargest)
{
    auto s = decayingNoise (1.0, 0.5);
    std::vector<double> silence (1000, 0.0);
    s.left.insert (s.left.begin(), silence.begin(), silence.end());
    s.right.insert (s.right.begin(), silence.begin(), silence.end());
    const auto onset = onsetIndex (s.left, s.right, fs);
    EXPECT_GE (onset, 1000u);
    EXPECT_LE (onset, 1024u);
}

TEST (Flutter, OfDecayingNoiseStaysLow)
{
    for (double t60 : { 1.0, 8.0 })
    {
        const auto s = decayingNoise (t60, t60 + 0.2);
        EXPECT_LT (flutter (s.left, s.right, fs, 0).peak, 0.04) << t60 << " s";
    }
}

TEST (Flutter, OfAClickTrainIsTheDecayFromOneClickToTheNext)
{
    const int period = 441; // 9.1875 ms
    const auto s = clickTrain (period, 0.8, 1.2);
    const auto f = flutter (s.left, s.right, fs, 0);
    // The normalised autocorrelation at one period is the ratio of one click to the one before.
    EXPECT_NEAR (f.peak, 0.8, 0.01);
    EXPECT_NEAR (f.lagSeconds, period / fs, 0.5 / fs);
}

TEST (Flutter, OfASingleModeIsItsEnvelopeAtTheShortestLag)
{
    // e^(-sigma t) cos (omega t): the envelope of its autocorrelation over a window of length
    // L is e^(-sigma lag) (1 - e^(-2 sigma (L - lag))) / (1 - e^(-2 sigma L)), largest at 5 ms.
    const double sigma = 3.0, omega = 2.0 * M_PI * 1000.0;
    Stereo s { std::vector<double> ((size_t) fs), std::vector<double> ((size_t) fs) };
    for (size_t i = 0; i < s.left.size(); ++i)
        s.left[i] = s.right[i] = std::exp (-sigma * (double) i / fs) * std::cos (omega * (double) i / fs);
    const auto f = flutter (s.left, s.right, fs, 0);

    const double length = 0.98, lag = 0.005;
    const double expected = std::exp (-sigma * lag) * (1.0 - std::exp (-2.0 * sigma * (length - lag)))
                          / (1.0 - std::exp (-2.0 * sigma * length));
    EXPECT_NEAR (f.peak, expected, 0.01);
    EXPECT_NEAR (f.lagSeconds, lag, 1.5 / fs);
}

TEST (LateTail, OfDecayingNoiseHasNoNarrowPeaksAndNoDominantBins)
{
    const auto s = decayingNoise (8.0, 5.0);
    const auto tail = lateTailSpectrum (s.left, s.right, fs, 0, 8.0);
    EXPECT_EQ (tail.narrowPeaks, 0);
    // White noise: each bin's power is exponentially distributed, and the strongest 1 % of an
    // exponential hold (1 + ln 100) % of the total.
    EXPECT_NEAR (tail.topBinsShare, 0.056, 0.015);
}

TEST (LateTail, CountsEveryModeStandingAboveTheNoiseInBothChannels)
{
    // 20 steady modes between 150 Hz and 1.1 kHz over white noise: the window (0.5 to 1.2 s for
    // a nominal 2 s) holds about 37 dB of processing gain, so each mode stands out.
    orvex::plate::SplitMix64 random (9);
    Stereo s { std::vector<double> ((size_t) (1.3 * fs)), std::vector<double> ((size_t) (1.3 * fs)) };
    for (size_t i = 0; i < s.left.size(); ++i)
    {
        double tone = 0.0;
        for (int m = 0; m < 20; ++m)
            tone += std::cos (2.0 * M_PI * (150.0 + 50.0 * m + 0.37) * (double) i / fs + m);
        s.left[i] = tone + random.normal();
        s.right[i] = tone + random.normal();
    }
    const auto tail = lateTailSpectrum (s.left, s.right, fs, 0, 2.0);
    EXPECT_EQ (tail.narrowPeaks, 40);
    // The strongest 1 % of bins are the modes' main lobes (about 8 bins each at this padding).
    EXPECT_GT (tail.topBinsShare, 0.3);
}

TEST (EchoDensity, IsOneForGaussianNoiseAndNearZeroForSparseClicks)
{
    const auto noise = decayingNoise (2.0, 0.5);
    EXPECT_NEAR (echoDensity (noise.left, noise.right, fs, 12000), 1.0, 0.06);
    EXPECT_LE (echoDensityReach (noise.left, noise.right, fs, 0), 0.010);

    const auto clicks = clickTrain (240, 0.99, 0.5); // one click every 5 ms
    EXPECT_LT (echoDensity (clicks.left, clicks.right, fs, 12000), 0.05);
    EXPECT_LT (echoDensityReach (clicks.left, clicks.right, fs, 0), 0.0);
}

TEST (BandDecay, FollowsEachBandsOwnDecay)
{
    // Dense random modes: T60 2 s below 200 Hz, 1 s above.
    orvex::plate::SplitMix64 random (21);
    std::vector<orvex::plate::DampedMode> modes;
    for (int i = 0; i < 6000; ++i)
    {
        const double hertz = 30.0 + 15000.0 * std::pow (random.uniform(), 2.0);
        const double sigma = 6.907755 / (hertz < 200.0 ? 2.0 : 1.0);
        modes.push_back ({ 2.0 * M_PI * hertz, sigma, { random.normal(), random.normal() }, { random.normal(), random.normal() } });
    }
    std::sort (modes.begin(), modes.end(), [] (const auto& a, const auto& b) { return a.omegaDamped < b.omegaDamped; });
    const auto s = orvex::plate::renderModes (modes, (int) (2.5 * fs), fs);
    ImpulseResponseAnalysis analysis (s.left, s.right, fs);

    EXPECT_NEAR (analysis.midBandDecay(), 1.0, 0.05);
    EXPECT_NEAR (analysis.bandDecay (125.0) / analysis.midBandDecay(), 2.0, 0.15);
}

TEST (BandArrival, OrdersToneBurstsByTheirTimes)
{
    // Hann-shaped bursts, 4 ms long (narrow enough in frequency to stay in their octaves):
    // 8 kHz at 5 ms, 2 kHz at 12 ms, 1 kHz at 19 ms.
    Stereo s { std::vector<double> ((size_t) (0.2 * fs)), std::vector<double> ((size_t) (0.2 * fs)) };
    const double bursts[3][2] { { 8000.0, 0.005 }, { 2000.0, 0.012 }, { 1000.0, 0.019 } };
    const int length = (int) (0.004 * fs);
    for (const auto& burst : bursts)
        for (int i = 0; i < length; ++i)
        {
            const size_t at = (size_t) (burst[1] * fs) + (size_t) i;
            const double window = 0.5 * (1.0 - std::cos (2.0 * M_PI * i / length));
            s.left[at] += window * std::sin (2.0 * M_PI * burst[0] * i / fs);
            s.right[at] = s.left[at];
        }
    ImpulseResponseAnalysis analysis (s.left, s.right, fs);
    for (const auto& burst : bursts)
    {
        // -10 dB of the burst's smoothed energy comes within its first 1.5 ms.
        const double arrival = analysis.bandArrival (burst[0], 0);
        EXPECT_GT (arrival, burst[1] - 0.0005) << burst[0] << " Hz";
        EXPECT_LT (arrival, burst[1] + 0.0015) << burst[0] << " Hz";
    }
}

TEST (BandLevel, OfWhiteNoiseRisesThreeDecibelsAnOctave)
{
    const auto s = decayingNoise (100.0, 0.5);
    ImpulseResponseAnalysis analysis (s.left, s.right, fs);
    EXPECT_NEAR (analysis.bandLevelDb (2000.0, 0.4) - analysis.bandLevelDb (1000.0, 0.4), 3.0, 0.5);
    EXPECT_NEAR (analysis.bandLevelDb (500.0, 0.4) - analysis.bandLevelDb (250.0, 0.4), 3.0, 0.8);
}
