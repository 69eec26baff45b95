#pragma once

#include "dsp/HarmonicShaper.h"
#include "dsp/ProcessSetup.h"
#include "dsp/Smoothed.h"
#include "dsp/StereoSample.h"
#include "dsp/Tanh.h"

#include <algorithm>
#include <array>
#include <cassert>
#include <cmath>

namespace orvex
{
// Soft saturation followed by the harmonic shaper, and the level compensation that falls
// as the drive rises, handed on per sample: the tone stage applies it after the DC
// blocker that removes the shaper's offset (Tone.h). `drive` runs from 1 to 50.
struct Drive
{
    // The level into the tanh per unit of drive, after a fixed halving. With the shaper's
    // slope of 0.90 at zero and the makeup below, the lowest drive leaves the level at
    // +0.15 dB: the stage only colours once the drive is turned up.
    static constexpr float inputScale = 0.323375f;

    struct Targets
    {
        float drive;
    };

    Smoothed drive { inputScale, inputScale };
    HarmonicShaper shaper;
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

    // The makeup for the drive d, worked out again only when d changes.
    void updateMakeup (float d) noexcept
    {
        if (d != makeupFor)
        {
            makeupFor = d;
            makeup = static_cast<float> (makeupGain (d));
        }
    }

    // The glide runs per sample at any rate; the shaper holds no state.
    void prepare (const ProcessSetup&) noexcept {}
    // The drive's glide is left where it is.
    void reset() noexcept {}

    void setTargets (const Targets& t) noexcept { drive.target = t.drive; }

    // A run of pairs in place (the drive's glide, tanh two pairs per vector call, the
    // shaper), and the makeup gain for each pair.
    void process (StereoSample* samples, float* makeups, int numSamples) noexcept
    {
        constexpr int run = 64;
        std::array<float, run> drives;
        for (int start = 0; start < numSamples; start += run)
        {
            StereoSample* s = samples + start;
            const int n = std::min (run, numSamples - start);
            if (drive.resting())
            {
                // One drive and one makeup for the whole run; the loops run free of the glide.
                const float d = drive.current;
                updateMakeup (d);
                for (int i = 0; i < n; ++i)
                    s[i] = { s[i].left * 0.5f * inputScale * d, s[i].right * 0.5f * inputScale * d };
                tanhInPlace (s, n);
                std::fill (makeups + start, makeups + start + n, makeup);
                shaper.process (s, n);
                continue;
            }
            for (int i = 0; i < n; ++i)
            {
                drives[(std::size_t) i] = drive.next();
                s[i] = s[i] * 0.5f * inputScale * drives[(std::size_t) i];
            }
            tanhInPlace (s, n);
            for (int i = 0; i < n; ++i)
            {
                updateMakeup (drives[(std::size_t) i]);
                makeups[start + i] = makeup;
            }
            shaper.process (s, n);
        }
    }
};
} // namespace orvex
