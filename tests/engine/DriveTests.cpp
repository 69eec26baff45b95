#include "dsp/Drive.h"
#include "dsp/Tone.h"
#include "tests/engine/SignalMeasure.h"

#include <gtest/gtest.h>

#include <limits>
#include <vector>

using namespace orvex;

namespace
{
// The drive as the engine runs it: the saturation, then the DC blocker and the makeup in
// the tone stage, with the tone filters off.
struct DriveStage
{
    Drive drive;
    Tone tone;

    StereoSample processed (StereoSample x)
    {
        float makeup;
        drive.process (&x, &makeup, 1);
        tone.process (&x, &makeup, 1);
        return x;
    }
};

DriveStage preparedDrive (float sampleRate, float driveValue)
{
    DriveStage stage;
    const ProcessSetup spec { sampleRate, 64 };
    stage.drive.prepare (spec);
    stage.tone.prepare (spec);
    stage.drive.setTargets ({ driveValue });
    stage.drive.drive.current = driveValue;
    stage.tone.setTargets ({ 20000.0f, false, 20.0f, false });
    return stage;
}

constexpr double pi = 3.141592653589793;
} // namespace

// The makeup follows the drive so that a quiet signal keeps its level (+0.15 dB at the
// lowest drive) until the makeup reaches its floor of 0.2 near drive 35; above, the
// level rises with the drive.
TEST (Drive, QuietSignalKeepsItsLevelUntilTheMakeupFloor)
{
    const struct
    {
        float drive;
        double gainDb;
    } cases[] = { { 1.0f, 0.15 }, { 5.0f, 0.17 }, { 20.0f, 0.18 }, { 35.0f, 0.18 }, { 42.0f, 1.75 }, { 50.0f, 3.26 } };
    for (const auto& c : cases)
    {
        auto drive = preparedDrive (48000.0f, c.drive);
        const double gain = SignalMeasure::sineGainDb ([&drive] (float x) { return drive.processed (StereoSample { x, x } * 0.002f).left / 0.002f; },
                                                       1000.0, 48000.0);
        EXPECT_NEAR (gain, c.gainDb, 0.03) << "drive " << c.drive;
    }
}

TEST (Drive, ShaperAddsTheTabulatedHarmonicsToAFullScaleCosine)
{
    const HarmonicShaper shaper;
    EXPECT_EQ (HarmonicShaper::weight (1), 1.0);

    constexpr int length = 512;
    std::vector<double> out (length);
    for (int n = 0; n < length; ++n)
        out[(size_t) n] = shaper.processed (StereoSample { 1.0f, 1.0f } * static_cast<float> (std::cos (2.0 * pi * n / length))).left;

    auto harmonic = [&] (int h) {
        double re = 0.0, im = 0.0;
        for (int n = 0; n < length; ++n)
        {
            re += out[(size_t) n] * std::cos (2.0 * pi * h * n / length);
            im += out[(size_t) n] * std::sin (2.0 * pi * h * n / length);
        }
        return 2.0 * std::hypot (re, im) / length;
    };
    const double fundamental = harmonic (1);
    EXPECT_NEAR (fundamental, 1.0, 1e-5);
    // Even orders are 6 times (15.6 dB) above the table, odd ones at it.
    for (int h : { 2, 3, 4, 5, 6, 7 })
    {
        const double expectedDb = HarmonicShaper::levelsDb[(size_t) h - 1] + (h % 2 == 0 ? 20.0 * std::log10 (6.0) : 0.0);
        EXPECT_NEAR (SignalMeasure::decibels (harmonic (h) / fundamental), expectedDb, 0.05) << "harmonic " << h;
    }
}

TEST (Drive, SilenceStartsAtTheBlockerSteadyState)
{
    auto drive = preparedDrive (48000.0f, 1.0f);
    // The shaper's output at silence is the alternating sum of the even terms.
    const auto offset = drive.drive.shaper.processed (StereoSample {});
    EXPECT_NEAR (offset.left, -0.1822, 1e-4);
    EXPECT_EQ (offset.left, offset.right);

    const auto first = drive.tone.blocker.processed (offset);
    EXPECT_NEAR (first.left, -6.0e-8, 1.0e-7);
    EXPECT_NEAR (first.right, -6.0e-8, 1.0e-7);
    for (int n = 0; n < 48000; ++n)
        ASSERT_LT (std::abs (drive.processed ({}).left), 2.0e-6f) << n;

    // Without the seed the blocker starts from the full offset.
    drive.tone.blocker.reset();
    EXPECT_LT (drive.tone.blocker.processed (offset).left, -0.17f);
}

TEST (Drive, HighDriveIsCompensated)
{
    // Hard saturation with the 0.2 floor: the output stays well bounded.
    auto drive = preparedDrive (48000.0f, 50.0f);
    float peak = 0.0f;
    for (int n = 0; n < 48000; ++n)
        peak = std::max (peak, std::abs (drive.processed (StereoSample { 1.0f, 1.0f } * std::sin (0.05f * (float) n)).left));
    EXPECT_GT (peak, 0.1f);
    EXPECT_LT (peak, 0.5f);
}

TEST (Drive, StereoTanhIsWithinTwoUnitsInTheLastPlace)
{
    // Both lanes at once, over the range the saturation meets: zero and tiny
    // values, the knee, full saturation and the largest inputs the chain passes.
    for (const float x : { 0.0f, 1.0e-30f, 1.0e-6f, 1.0e-3f, 0.1f, 0.2527f, 0.5f, 1.0f, 2.107f, 3.0f, 8.9f, 9.5f, 20.0f, 1.0e6f })
    {
        const StereoSample y = tanh (StereoSample { x, -x });
        const auto reference = static_cast<float> (std::tanh (static_cast<double> (x)));
        const float ulp = std::nextafter (reference, 2.0f) - reference;
        EXPECT_NEAR (y.left, reference, 2.0f * ulp) << x;
        EXPECT_EQ (y.right, -y.left) << x;
    }
    EXPECT_EQ (tanh (StereoSample { 0.0f, 1.0e6f }).left, 0.0f);
    EXPECT_EQ (tanh (StereoSample { 0.0f, 1.0e6f }).right, 1.0f);
}

TEST (Drive, ShaperRunEqualsPairByPair)
{
    // The run reads the curve two pairs at a time: each lane must find the same point as the
    // single reading, at the ends, beyond them (held), at NaN (the start) and in a run of odd length.
    const HarmonicShaper shaper;
    const float nan = std::numeric_limits<float>::quiet_NaN(), inf = std::numeric_limits<float>::infinity();
    const std::vector<StereoSample> inputs { { -1.0f, 1.0f }, { 0.0f, -0.0f },       { 0.99999994f, -0.99999994f }, { 1.5f, -1.5f },
                                             { inf, -inf },   { nan, 0.25f },        { 1.0e-40f, -0.3333f },        { 3.0e9f, -3.0e9f },
                                             { 0.7f, nan } };
    auto run = inputs;
    shaper.process (run.data(), (int) run.size());
    for (size_t i = 0; i < inputs.size(); ++i)
    {
        const auto expected = shaper.processed (inputs[i]);
        EXPECT_EQ (run[i].left, expected.left) << i;
        EXPECT_EQ (run[i].right, expected.right) << i;
    }
}

TEST (Drive, TanhRunEqualsPairByPair)
{
    // The run takes four pairs per call where it can, then two, then one: every length up
    // to two of each must give the single pairs' values, in their places.
    for (int n = 0; n <= 9; ++n)
    {
        std::vector<StereoSample> run;
        for (int i = 0; i < n; ++i)
            run.push_back ({ 0.37f * (float) (i + 1), -0.11f * (float) (i * i) });
        const auto inputs = run;
        tanhInPlace (run.data(), n);
        for (int i = 0; i < n; ++i)
        {
            const auto expected = tanh (inputs[(size_t) i]);
            EXPECT_EQ (run[(size_t) i].left, expected.left) << n << ", pair " << i;
            EXPECT_EQ (run[(size_t) i].right, expected.right) << n << ", pair " << i;
        }
    }
}
