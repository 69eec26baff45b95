// The rendered plates: decay times, spectral decay, cleanliness, stereo image, level, file
// format, and the renderer's exactness and determinism.
#include "ExpectedBank.h"
#include "IrAnalysis.h"

#include "PlateIrGenerator.h"
#include "SpectralRenderer.h"
#include "SplitMix64.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

using namespace irtest;

namespace
{
double dB (double ratio) { return 20.0 * std::log10 (ratio); }

StereoWav loadBuilt (const ExpectedIr& ir)
{
    return parseWav24 (readFileBytes (builtIrPath (ir.fileName)));
}

std::string testName (const ExpectedIr& ir)
{
    std::string name;
    for (const char* c = ir.resourceName; *c != 0; ++c)
        if (std::isalnum ((unsigned char) *c))
            name += *c;
    return name;
}
} // namespace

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
        const auto& file = plate::bankFiles()[i];
        EXPECT_EQ (built[i], expectedBank()[i].fileName);
        EXPECT_EQ (file.fileName, expectedBank()[i].fileName);
        EXPECT_EQ (file.frames, expectedBank()[i].frames);
        EXPECT_EQ (file.nominalSeconds, expectedBank()[i].nominalSeconds);
    }
}

//==============================================================================
// Every file of the bank, as the build rendered it.
class EveryRenderedFile : public testing::TestWithParam<ExpectedIr>
{
};

TEST_P (EveryRenderedFile, HasTheFormatLengthDecayAndCleanlinessOfAPlate)
{
    const auto& expected = GetParam();
    const auto bytes = readFileBytes (builtIrPath (expected.fileName));
    const auto wav = parseWav24 (bytes);
    ASSERT_TRUE (wav.valid) << expected.fileName;

    EXPECT_EQ (wav.formatTag, 1);
    EXPECT_EQ (wav.channels, 2);
    EXPECT_EQ (wav.sampleRate, 48000);
    EXPECT_EQ (wav.bitsPerSample, 24);
    EXPECT_EQ (wav.blockAlign, 6);
    ASSERT_EQ ((int) wav.left.size(), expected.frames);
    EXPECT_EQ (bytes.size(), 44u + 6u * (size_t) expected.frames);

    ImpulseResponseAnalysis analysis (wav.left, wav.right, wav.sampleRate);

    // Nominal decay is the mean T30 of the 500 Hz and 1 kHz octaves.
    EXPECT_NEAR (analysis.midBandDecay() / expected.nominalSeconds, 1.0, 0.05);

    double peak = 0.0, sumLeft = 0.0, sumRight = 0.0;
    for (size_t i = 0; i < wav.left.size(); ++i)
    {
        peak = std::max ({ peak, std::abs (wav.left[i]), std::abs (wav.right[i]) });
        sumLeft += wav.left[i];
        sumRight += wav.right[i];
    }
    const double frames = (double) wav.left.size();
    EXPECT_LE (dB (peak), -1.0);
    EXPECT_LE (std::abs (sumLeft / frames), 1.0e-5 * peak);
    EXPECT_LE (std::abs (sumRight / frames), 1.0e-5 * peak);

    // A wrap-around of the rendering would show as energy rising again late in the tail.
    const auto envelope = analysis.envelopeDb (0.05);
    double lowest = envelope.at (2);
    for (size_t i = 2; i < envelope.size(); ++i)
    {
        lowest = std::min (lowest, envelope[i]);
        EXPECT_LE (envelope[i] - lowest, 3.0) << "rise at " << 0.05 * (double) i << " s";
    }
    // The last full window before the fade-out.
    const double loudest = *std::max_element (envelope.begin(), envelope.end());
    EXPECT_LT (envelope[envelope.size() - 2] - loudest, -55.0);

    // Two pickups: balanced and decorrelated.
    EXPECT_LE (std::abs (10.0 * std::log10 (analysis.energyLeft() / analysis.energyRight())), 1.5);
    EXPECT_LE (std::abs (analysis.correlation()), 0.15);
    for (double band : { 250.0, 1000.0, 4000.0 })
        EXPECT_LE (std::abs (analysis.bandCorrelation (band)), 0.3) << band << " Hz";
}

INSTANTIATE_TEST_SUITE_P (Bank, EveryRenderedFile, testing::ValuesIn (expectedBank()),
                          [] (const testing::TestParamInfo<ExpectedIr>& info) { return testName (info.param); });

//==============================================================================
// Decay across the spectrum for a handful of files: highs die first, the bass stays near the
// nominal time, and each plate keeps its own high-frequency character.
struct DecayCase
{
    int bankIndex;
    double highToMidRatio; // T60 (8 kHz) / T_mid of this plate at this decay time
};

void PrintTo (const DecayCase& c, std::ostream* os) { *os << expectedBank()[(size_t) c.bankIndex].fileName; }

class PlateDecayProfile : public testing::TestWithParam<DecayCase>
{
};

TEST_P (PlateDecayProfile, HighsDecayFasterAndBassStaysNearNominal)
{
    const auto& expected = expectedBank()[(size_t) GetParam().bankIndex];
    const auto wav = loadBuilt (expected);
    ASSERT_TRUE (wav.valid);
    ImpulseResponseAnalysis analysis (wav.left, wav.right, wav.sampleRate);

    const double mid = analysis.midBandDecay();
    const double at2k = analysis.bandDecay (2000.0);
    const double at8k = analysis.bandDecay (8000.0);
    const double bass = analysis.bandDecay (125.0);

    EXPECT_NEAR (mid / expected.nominalSeconds, 1.0, 0.05);
    EXPECT_LT (at8k, at2k);
    EXPECT_LT (at2k, mid);
    EXPECT_GE (bass / expected.nominalSeconds, 0.9);
    EXPECT_LE (bass / expected.nominalSeconds, 1.4);
    EXPECT_NEAR (at8k / mid, GetParam().highToMidRatio, 0.06);
}

INSTANTIATE_TEST_SUITE_P (Plates, PlateDecayProfile,
                          testing::Values (DecayCase { 2, 0.39 },    // Black 2.5 s
                                           DecayCase { 9, 0.63 },    // Drum 2.5 s
                                           DecayCase { 16, 0.47 },   // EMT 2.5 s
                                           DecayCase { 23, 0.56 },   // Open Large 2.5 s
                                           DecayCase { 30, 0.39 },   // Stretched - Black 2.5 s
                                           DecayCase { 7, 0.80 },    // Drum 1 s
                                           DecayCase { 20, 0.23 }),  // EMT 8 s
                          [] (const testing::TestParamInfo<DecayCase>& info)
                          { return testName (expectedBank()[(size_t) info.param.bankIndex]); });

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
TEST (PlateRendering, IsTheSameBytesOnEveryRunAndMatchesTheBuild)
{
    const auto& file = plate::bankFiles()[7]; // Drum 1 sec: the quickest to render
    ASSERT_EQ (file.fileName, "Drum 1 sec.wav");
    const auto modes = plate::plateModes (plate::plateTypes()[(size_t) file.plate]);

    const auto first = plate::renderIr (file, modes).wav;
    const auto second = plate::renderIr (file, plate::plateModes (plate::plateTypes()[(size_t) file.plate])).wav;
    EXPECT_TRUE (first == second);
    EXPECT_TRUE (first == readFileBytes (builtIrPath ("Drum 1 sec.wav")));
}

// The spectral renderer against the plain time-domain sum, including modes that stress it:
// near 0 Hz, next to the Nyquist bin, and decaying within a few samples.
TEST (SpectralRenderer, MatchesTheDirectModalSum)
{
    plate::SplitMix64 random (11);
    std::vector<plate::DampedMode> modes;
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
        const auto fast = plate::renderModes (modes, frames, 48000.0);
        const auto exact = plate::sumModes (modes, frames, 48000.0);
        double peak = 0.0, error = 0.0;
        for (size_t i = 0; i < exact.left.size(); ++i)
        {
            peak = std::max ({ peak, std::abs (exact.left[i]), std::abs (exact.right[i]) });
            error = std::max ({ error, std::abs (fast.left[i] - exact.left[i]), std::abs (fast.right[i] - exact.right[i]) });
        }
        EXPECT_LT (dB (error / peak), -120.0) << frames << " frames";
    }
}
