#pragma once

#include "dsp/HarmonicShaper.h"
#include "dsp/SVF.h"
#include "dsp/Smoothed.h"
#include "dsp/StereoSample.h"
#include "dsp/Tanh.h"

#include <algorithm>
#include <array>
#include <cassert>
#include <cmath>

// Soft saturation followed by the harmonic shaper, a 20.6 Hz DC blocker and
// a level compensation that falls as the drive rises. `drive` runs from 1 to 50.
struct Drive
{
    // The level into the tanh per unit of drive, after a fixed halving. With the shaper's
    // slope of 0.90 at zero and the makeup below, the lowest drive leaves the level at
    // +0.15 dB: the stage only colours once the drive is turned up.
    static constexpr float inputScale = 0.323375f;
    // Just above the bottom of the audible range: removes the shaper's offset without
    // thinning the reverb.
    static constexpr float blockerCutoff = 20.6f;
    // The blocker's steady state for the shaper's output at silence, so that
    // silence after a prepare does not start with a step.
    static constexpr double blockerSeedS1 = 2.0472300548135536e-06;
    static constexpr double blockerSeedS2 = -0.1822109967470169;

    Smoothed drive { inputScale, inputScale };
    HarmonicShaper shaper;
    SVF<StereoSample, 2, FilterType::highpass> dcBlocker;
    float makeupFor = -1.0f; // the drive value `makeup` was last computed for
    float makeup = 0.0f;

    // Level compensation: its inverse rises in a straight line with the drive in percent
    // of its range, from 0.143 at the lowest drive (a makeup of 6.993, which brings the
    // whole stage to +0.15 dB there) by 0.0698 per percent, and the makeup never falls
    // below 0.2 (reached at 69 % of the range).
    static constexpr double lowestDriveInverseMakeup = 0.143;
    static constexpr double percentPerDriveUnit = 2.0408163265306123; // 100 / 49
    static constexpr double inverseMakeupPerHundredPercent = 6.98232404077;
    static constexpr double smallestMakeup = 0.2;

    static double makeupGain (double d) noexcept
    {
        const double percent = (d - 1.0) * percentPerDriveUnit;
        return std::max (smallestMakeup, 1.0 / (lowestDriveInverseMakeup + percent * inverseMakeupPerHundredPercent * 0.01));
    }

    void prepare (float sampleRate) noexcept
    {
        dcBlocker.prepare (sampleRate);
        dcBlocker.setCutoff (blockerCutoff);
        reset();
    }

    // The blocker at its steady state for silence.
    void reset() noexcept
    {
        const auto s1 = static_cast<float> (blockerSeedS1);
        const auto s2 = static_cast<float> (blockerSeedS2);
        dcBlocker.state[0] = { { s1, s1 }, { s2, s2 } };
    }

    void setBlockTargets (float driveValue) noexcept { drive.target = driveValue; }

    // The saturation of up to maxRun pairs in place (the drive's glide, tanh two pairs
    // per vector call, the shaper), and the makeup gain for each: what remains is the
    // blocker and the makeup, which the engine runs side by side with its tone filters.
    static constexpr int maxRun = 64;
    void saturate (StereoSample* s, float* makeups, int n) noexcept
    {
        assert (n <= maxRun);
        std::array<float, maxRun> drives;
        for (int i = 0; i < n; ++i)
        {
            drives[(std::size_t) i] = drive.next();
            s[i] = s[i] * 0.5f * inputScale * drives[(std::size_t) i];
        }
        tanhInPlace (s, n);
        for (int i = 0; i < n; ++i)
        {
            const float d = drives[(std::size_t) i];
            if (d != makeupFor)
            {
                makeupFor = d;
                makeup = static_cast<float> (makeupGain (d));
            }
            makeups[i] = makeup;
            s[i] = shaper.processed (s[i]);
        }
    }

    // The whole stage over n pairs in place.
    void process (StereoSample* samples, int n) noexcept
    {
        std::array<float, maxRun> makeups;
        for (int start = 0; start < n; start += maxRun)
        {
            StereoSample* s = samples + start;
            const int m = std::min (maxRun, n - start);
            saturate (s, makeups.data(), m);
            for (int i = 0; i < m; ++i)
                s[i] = dcBlocker.processed (s[i]) * makeups[(std::size_t) i];
        }
    }

    StereoSample processed (StereoSample w) noexcept
    {
        process (&w, 1);
        return w;
    }
};
