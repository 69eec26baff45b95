// The rendered plates and the responses the model makes between them: decay times, spectral
// decay, cleanliness, stereo image, level, file format, and the renderer's exactness and
// determinism.
#include "ExpectedBank.h"
#include "IrAnalysis.h"

#include "PlateIrGenerator.h"
#include "SpectralRenderer.h"
#include "SplitMix64.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <map>
#include <string>
#include <thread>
#include <vector>

using namespace irtest;

namespace
{
namespace catalogue = orvex::catalogue;
using catalogue::ResponseKey;

double dB (double ratio) { return 20.0 * std::log10 (ratio); }

StereoWav loadBuilt (const ExpectedIr& ir)
{
    return parseWav24 (readFileBytes (builtIrPath (ir.fileName)));
}

// Decay times between the steps, in hundredths of a second, whose made responses are held to
// everything the recordings are; 5.1 and 7.3 s lie past 5 s, where the model's plates grow.
constexpr int timesBetweenSteps[] { 130, 220, 370, 510, 730 };

std::vector<ResponseKey> stepKeys()
{
    std::vector<ResponseKey> keys;
    for (int plate = 0; plate < catalogue::numPlates; ++plate)
        for (int time = 0; time < catalogue::numTimes; ++time)
            keys.push_back (ResponseKey::ofStep (plate, time));
    return keys;
}

std::vector<ResponseKey> keysBetweenSteps()
{
    std::vector<ResponseKey> keys;
    for (int plate = 0; plate < catalogue::numPlates; ++plate)
        for (int centiseconds : timesBetweenSteps)
            keys.push_back ({ plate, centiseconds });
    return keys;
}

const ExpectedIr& recordingOf (ResponseKey key)
{
    return expectedBank()[(size_t) catalogue::recordingIndex (key.plate, key.step())];
}

// A step's response as the build rendered it; any other as the plate model makes it.
std::vector<std::uint8_t> responseBytes (ResponseKey key)
{
    return key.step() >= 0 ? readFileBytes (builtIrPath (recordingOf (key).fileName))
                           : orvex::plate::renderResponse (key).wav;
}

// The length a response must have: a step's as the product defines it, any other by the rule
// of the catalogue.
int expectedFrames (ResponseKey key)
{
    return key.step() >= 0 ? recordingOf (key).frames : catalogue::responseFrames (key);
}

std::string keyName (ResponseKey key)
{
    std::string name;
    for (const char* c = catalogue::plateNames[(size_t) key.plate]; *c != 0; ++c)
        if (std::isalnum ((unsigned char) *c))
            name += *c;
    return name + "_" + std::to_string (key.centiseconds) + "cs";
}

// Runs work (i) for i = 0 .. count - 1 on two threads.
template <typename Work>
void onTwoThreads (int count, Work&& work)
{
    std::atomic<int> next { 0 };
    auto worker = [&]
    {
        for (int i = next++; i < count; i = next++)
            work (i);
    };
    std::thread other (worker);
    worker();
    other.join();
}
} // namespace

namespace orvex::catalogue
{
void PrintTo (const ResponseKey& key, std::ostream* os) { *os << plateNames[(size_t) key.plate] << " " << key.seconds() << " s"; }
} // namespace orvex::catalogue

// The catalogue names the bank's files as the product defines them, and the build renders
// and embeds exactly those, in bank order.
TEST (Catalogue, NamesTheFilesTheBuildRenders)
{
    std::vector<std::string> built;
    std::string list = ORVEX_IR_FILES;
    for (size_t start = 0, bar = 0; bar != std::string::npos; start = bar + 1)
    {
        bar = list.find ('|', start);
        const auto path = list.substr (start, bar == std::string::npos ? std::string::npos : bar - start);
        built.push_back (path.substr (path.find_last_of ('/') + 1));
    }

    ASSERT_EQ (built.size(), expectedBank().size());
    for (size_t i = 0; i < built.size(); ++i)
    {
        const auto& file = orvex::plate::bankFiles()[i];
        EXPECT_EQ (built[i], expectedBank()[i].fileName);
        EXPECT_EQ (file.fileName, expectedBank()[i].fileName);
        EXPECT_EQ (file.frames, expectedBank()[i].frames);
        EXPECT_EQ (file.nominalSeconds, expectedBank()[i].nominalSeconds);
    }
}

//==============================================================================
// What a listener hears in a response, measured once per response and shared by the tests below.
struct Figures
{
    StereoWav format; // the header's fields (samples dropped)
    size_t bytes, frames;
    double midDecay, octaveDecays[7], onsetLevels[7]; // octaves 125 Hz .. 8 kHz
    Flutter flutter;
    TailSpectrum tail;
    double echoDensityReach, correlation, bandCorrelations[3], earlyRmsDb, peakDb, meanOverPeak;
    double arrival8k, arrival2k, arrival1k;
    double balanceDb, endBelowLoudestDb, largestRiseDb;
};

constexpr double octaves[7] { 125.0, 250.0, 500.0, 1000.0, 2000.0, 4000.0, 8000.0 };

Figures measure (const std::vector<std::uint8_t>& bytes, double nominalSeconds)
{
    const auto wav = parseWav24 (bytes);
    Figures f {};
    f.format = wav;
    f.format.left = f.format.right = {};
    f.bytes = bytes.size();
    f.frames = wav.left.size();
    if (! wav.valid || wav.left.empty())
        return f;

    const double fs = wav.sampleRate;
    ImpulseResponseAnalysis analysis (wav.left, wav.right, fs);
    const auto onset = onsetIndex (wav.left, wav.right, fs);

    for (int i = 0; i < 7; ++i)
    {
        f.octaveDecays[i] = analysis.bandDecay (octaves[i]);
        f.onsetLevels[i] = analysis.bandLevelDb (octaves[i], 0.05);
    }
    f.midDecay = 0.5 * (f.octaveDecays[2] + f.octaveDecays[3]);
    f.flutter = flutter (wav.left, wav.right, fs, onset);
    f.tail = lateTailSpectrum (wav.left, wav.right, fs, onset, nominalSeconds);
    f.echoDensityReach = echoDensityReach (wav.left, wav.right, fs, onset);
    f.correlation = analysis.correlation();
    for (int i = 0; i < 3; ++i)
        f.bandCorrelations[i] = analysis.bandCorrelation (250.0 * std::pow (4.0, i));
    f.arrival8k = analysis.bandArrival (8000.0, onset);
    f.arrival2k = analysis.bandArrival (2000.0, onset);
    f.arrival1k = analysis.bandArrival (1000.0, onset);

    double peak = 0.0, sumLeft = 0.0, sumRight = 0.0, early = 0.0;
    const size_t earlyCount = (size_t) std::lround (0.05 * fs);
    for (size_t i = 0; i < wav.left.size(); ++i)
    {
        peak = std::max ({ peak, std::abs (wav.left[i]), std::abs (wav.right[i]) });
        sumLeft += wav.left[i];
        sumRight += wav.right[i];
        if (i < earlyCount)
            early += wav.left[i] * wav.left[i] + wav.right[i] * wav.right[i];
    }
    const double frames = (double) wav.left.size();
    f.peakDb = dB (peak);
    f.meanOverPeak = std::max (std::abs (sumLeft), std::abs (sumRight)) / frames / peak;
    f.earlyRmsDb = 10.0 * std::log10 (early / (2.0 * (double) earlyCount));
    f.balanceDb = 10.0 * std::log10 (analysis.energyLeft() / analysis.energyRight());

    // A wrap-around of the rendering would show as energy rising again late in the tail.
    const auto envelope = analysis.envelopeDb (0.05);
    double lowest = envelope.at (2);
    for (size_t i = 2; i < envelope.size(); ++i)
    {
        lowest = std::min (lowest, envelope[i]);
        f.largestRiseDb = std::max (f.largestRiseDb, envelope[i] - lowest);
    }
    // The last full window before the fade-out.
    f.endBelowLoudestDb = envelope[envelope.size() - 2] - *std::max_element (envelope.begin(), envelope.end());
    return f;
}

// The figures of the responses, in the order asked; those not measured yet are made and
// measured on two threads.
std::vector<Figures> figuresOf (const std::vector<ResponseKey>& keys)
{
    static std::map<int, Figures> cache;
    std::vector<ResponseKey> missing;
    for (const auto& key : keys)
        if (cache.count (catalogue::responseIndex (key)) == 0)
            missing.push_back (key);

    std::vector<Figures> measured (missing.size());
    onTwoThreads ((int) missing.size(), [&] (int i)
    {
        const auto key = missing[(size_t) i];
        measured[(size_t) i] = measure (responseBytes (key), key.seconds());
    });
    for (size_t i = 0; i < missing.size(); ++i)
        cache[catalogue::responseIndex (missing[i])] = measured[i];

    std::vector<Figures> figures;
    for (const auto& key : keys)
        figures.push_back (cache.at (catalogue::responseIndex (key)));
    return figures;
}

//==============================================================================
// Every response the bank plays: the steps as the build rendered them, and a few between the
// steps as the model makes them; both are held to the same targets.
class EveryResponse : public testing::TestWithParam<ResponseKey>
{
};

TEST_P (EveryResponse, HasTheFormatAndLengthOfTheBank)
{
    const auto key = GetParam();
    const auto f = figuresOf ({ key })[0];
    ASSERT_TRUE (f.format.valid);

    EXPECT_EQ (f.format.formatTag, 1);
    EXPECT_EQ (f.format.channels, 2);
    EXPECT_EQ (f.format.sampleRate, 48000);
    EXPECT_EQ (f.format.bitsPerSample, 24);
    EXPECT_EQ (f.format.blockAlign, 6);
    ASSERT_EQ ((int) f.frames, expectedFrames (key));
    EXPECT_EQ (f.bytes, 44u + 6u * (size_t) expectedFrames (key));
}

// The targets every response meets, one row per quality.
TEST_P (EveryResponse, SoundsLikeAPlateThatNeitherRingsNorFlutters)
{
    const auto key = GetParam();
    const auto f = figuresOf ({ key })[0];
    ASSERT_TRUE (f.format.valid);
    const double nominal = key.seconds();
    // Decay: nominal at mid band (mean T30 of 500 Hz and 1 kHz), highs shorter, bass held.
    EXPECT_NEAR (f.midDecay / nominal, 1.0, 0.05);
    EXPECT_LT (f.octaveDecays[6], f.octaveDecays[4]) << "8 kHz against 2 kHz";
    EXPECT_LT (f.octaveDecays[4], f.midDecay) << "2 kHz against mid band";
    EXPECT_LE (f.octaveDecays[0] / f.midDecay, 1.2) << "125 Hz against mid band";
    EXPECT_GE (f.octaveDecays[0] / nominal, 0.9) << "125 Hz against nominal";

    // No flutter, no ringing, no grain.
    EXPECT_LE (f.flutter.peak, 0.06) << "at a lag of " << 1000.0 * f.flutter.lagSeconds << " ms";
    EXPECT_LE (f.tail.narrowPeaks, 10);
    EXPECT_LE (f.tail.topBinsShare, 0.20);
    EXPECT_GE (f.echoDensityReach, 0.0) << "echo density never reaches 0.9";
    EXPECT_LE (f.echoDensityReach, 0.020);

    // Bending waves: highs arrive first.
    EXPECT_LT (f.arrival8k, f.arrival2k);
    EXPECT_LT (f.arrival2k, f.arrival1k);

    // Two pickups: balanced and decorrelated.
    EXPECT_LE (std::abs (f.balanceDb), 1.5);
    EXPECT_LT (std::abs (f.correlation), 0.1);
    for (int i = 0; i < 3; ++i)
        EXPECT_LE (std::abs (f.bandCorrelations[i]), 0.3) << 250.0 * std::pow (4.0, i) << " Hz";

    // Level and cleanliness.
    EXPECT_NEAR (f.earlyRmsDb, -17.0, 0.05);
    EXPECT_LE (f.peakDb, -1.0);
    EXPECT_LE (f.meanOverPeak, 1.0e-5);
    EXPECT_LE (f.largestRiseDb, 3.0);
    EXPECT_LT (f.endBelowLoudestDb, -55.0);
}

INSTANTIATE_TEST_SUITE_P (Bank, EveryResponse, testing::ValuesIn (stepKeys()),
                          [] (const testing::TestParamInfo<ResponseKey>& info) { return keyName (info.param); });
INSTANTIATE_TEST_SUITE_P (BetweenSteps, EveryResponse, testing::ValuesIn (keysBetweenSteps()),
                          [] (const testing::TestParamInfo<ResponseKey>& info) { return keyName (info.param); });

//==============================================================================
// At every decay time each plate differs from every other one: by more than 10 % in the
// T30 of at least two octaves, or by more than 2 dB in the level of at least two octaves
// of its first 50 ms.
class EveryDecayTime : public testing::TestWithParam<int>
{
};

TEST_P (EveryDecayTime, HoldsFivePlatesThatStayDistinct)
{
    const int centiseconds = GetParam();
    std::vector<ResponseKey> keys;
    for (int plate = 0; plate < catalogue::numPlates; ++plate)
        keys.push_back ({ plate, centiseconds });
    const auto figures = figuresOf (keys);

    for (size_t a = 0; a < keys.size(); ++a)
    {
        for (size_t b = 0; b < a; ++b)
        {
            int decayDifferences = 0, levelDifferences = 0;
            for (int i = 0; i < 7; ++i)
            {
                decayDifferences += std::abs (figures[a].octaveDecays[i] / figures[b].octaveDecays[i] - 1.0) > 0.1 ? 1 : 0;
                levelDifferences += std::abs (figures[a].onsetLevels[i] - figures[b].onsetLevels[i]) > 2.0 ? 1 : 0;
            }
            EXPECT_TRUE (decayDifferences >= 2 || levelDifferences >= 2)
                << keyName (keys[a]) << " and " << keyName (keys[b]);
        }
    }
}

INSTANTIATE_TEST_SUITE_P (Bank, EveryDecayTime, testing::Values (100, 200, 250, 300, 400, 600, 800));
INSTANTIATE_TEST_SUITE_P (BetweenSteps, EveryDecayTime, testing::ValuesIn (timesBetweenSteps));

TEST (PlateTypes, AreDistinctPlatesNotCopiesOfOne)
{
    // The 2.5 s file of each plate; waveforms of different plates must not resemble each other.
    std::vector<std::vector<double>> onsets;
    for (int plate = 0; plate < 5; ++plate)
    {
        auto wav = loadBuilt (expectedBank()[(size_t) (plate * 7 + 2)]);
        ASSERT_TRUE (wav.valid);
        wav.left.resize (24000);
        onsets.push_back (wav.left);
    }
    for (size_t a = 0; a < onsets.size(); ++a)
    {
        for (size_t b = 0; b < a; ++b)
        {
            ImpulseResponseAnalysis pair (onsets[a], onsets[b], 48000.0);
            EXPECT_LT (std::abs (pair.correlation()), 0.2) << "plates " << a << " and " << b;
        }
    }
}

//==============================================================================
// The model makes every step's response as the build rendered its recording, byte for byte:
// a saved project sounds as it did whether its response comes from the bank or the model.
TEST (PlateRendering, MakesEveryStepAsItsRecording)
{
    const auto keys = stepKeys();
    std::vector<char> same (keys.size(), 0);
    onTwoThreads ((int) keys.size(), [&] (int i)
    {
        const auto key = keys[(size_t) i];
        same[(size_t) i] = orvex::plate::renderResponse (key).wav == responseBytes (key) ? 1 : 0;
    });
    for (size_t i = 0; i < keys.size(); ++i)
        EXPECT_TRUE (same[i]) << recordingOf (keys[i]).fileName;
}

TEST (PlateRendering, MakesTheSameBytesOnEveryRunAndOnEveryThread)
{
    const ResponseKey key { 1, 130 }; // Drum 1.3 s: between the steps, and quick to make
    const auto alone = orvex::plate::renderResponse (key).wav;
    std::vector<std::uint8_t> together[2];
    onTwoThreads (2, [&] (int i) { together[i] = orvex::plate::renderResponse (key).wav; });
    EXPECT_EQ ((int) alone.size(), 44 + 6 * catalogue::responseFrames (key));
    EXPECT_TRUE (together[0] == alone);
    EXPECT_TRUE (together[1] == alone);
}

// Asking for a longer time always gives a longer decay, however finely the time moves (EMT
// every 0.1 s from 1 to 8 s: 71 responses), and each keeps within the bank's 5 % of the time asked.
TEST (PlateRendering, MakesAMidBandDecayThatGrowsWithTheTimeAsked)
{
    const int plate = 2; // EMT
    std::vector<int> grid;
    for (int centiseconds = catalogue::shortestCentiseconds; centiseconds <= catalogue::longestCentiseconds; centiseconds += 10)
        grid.push_back (centiseconds);

    std::vector<double> midDecays (grid.size());
    onTwoThreads ((int) grid.size(), [&] (int i)
    {
        const auto wav = parseWav24 (orvex::plate::renderResponse ({ plate, grid[(size_t) i] }).wav);
        midDecays[(size_t) i] = ImpulseResponseAnalysis (wav.left, wav.right, wav.sampleRate).midBandDecay();
    });

    for (size_t i = 0; i < grid.size(); ++i)
    {
        EXPECT_NEAR (midDecays[i] / (grid[i] / 100.0), 1.0, 0.05) << grid[i] << " cs";
        if (i > 0)
            EXPECT_GT (midDecays[i], midDecays[i - 1]) << grid[i - 1] << " cs to " << grid[i] << " cs";
    }
}

// The spectral renderer against the plain time-domain sum, including modes that stress it:
// near 0 Hz, next to the Nyquist bin, and decaying within a few samples.
TEST (SpectralRenderer, MatchesTheDirectModalSum)
{
    orvex::plate::SplitMix64 random (11);
    std::vector<orvex::plate::DampedMode> modes;
    for (int i = 0; i < 60; ++i)
        modes.push_back ({ 2.0 * M_PI * (20.0 + 23000.0 * random.uniform()), 0.5 + 40.0 * random.uniform(),
                           { random.normal(), random.normal() }, { random.normal(), random.normal() } });
    modes.push_back ({ 2.0 * M_PI * 1.5, 0.3, { 1.0, 0.5 }, { -0.7, 0.2 } });
    modes.push_back ({ 2.0 * M_PI * 0.01, 0.1, { 1.0, 0.0 }, { 0.0, 1.0 } });
    modes.push_back ({ 2.0 * M_PI * 23999.0, 3.0, { 0.8, 0.1 }, { 0.3, -0.6 } });
    modes.push_back ({ 2.0 * M_PI * 24000.0 - 1.0e-3, 1.0, { 0.8, 0.1 }, { 0.3, -0.6 } });
    modes.push_back ({ 2.0 * M_PI * 5000.0, 3000.0, { 2.0, 0.0 }, { 0.0, 2.0 } });
    modes.push_back ({ 2.0 * M_PI * 700.0, 30000.0, { 2.0, 1.0 }, { 1.0, 2.0 } });
    std::sort (modes.begin(), modes.end(), [] (const auto& a, const auto& b) { return a.omegaDamped < b.omegaDamped; });

    for (int frames : { 700, 3000, 20000 })
    {
        const auto fast = orvex::plate::renderModes (modes, frames, 48000.0);
        const auto exact = orvex::plate::sumModes (modes, frames, 48000.0);
        double peak = 0.0, error = 0.0;
        for (size_t i = 0; i < exact.left.size(); ++i)
        {
            peak = std::max ({ peak, std::abs (exact.left[i]), std::abs (exact.right[i]) });
            error = std::max ({ error, std::abs (fast.left[i] - exact.left[i]), std::abs (fast.right[i] - exact.right[i]) });
        }
        EXPECT_LT (dB (error / peak), -120.0) << frames << " frames";
    }
}
