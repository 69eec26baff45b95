#pragma once

#include "dsp/HarmonicShaper.h"
#include "dsp/SVF.h"
#include "dsp/Smoothed.h"
#include "dsp/StereoSample.h"
#include "dsp/Tanh.h"

#include <algorithm>
#include <cmath>

// Soft saturation followed by the harmonic shaper, a 20.6 Hz DC blocker and
// a level compensation that falls as the drive rises. `drive` runs from 1 to 50.
struct Drive
{
    static constexpr float inputScale = 0.323375f;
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

    // Level compensation for drive D: 6.993 at D = 1, never below 0.2.
    static double makeupGain (double d) noexcept
    {
        return std::max (0.2, 1.0 / (0.143 + (d - 1.0) * 2.0408163265306123 * 6.98232404077 * 0.01));
    }

    void prepare (float sampleRate) noexcept
    {
        shaper.harmonics = HarmonicShaper::coefficients();
        shaper.update();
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

    void setBlockTargets (float driveValue) noexcept
    {
        drive.target = driveValue;
        shaper.parityWeights = { HarmonicShaper::evenWeight, HarmonicShaper::oddWeight };
        shaper.update();
    }

    StereoSample processed (StereoSample w) noexcept
    {
        const float d = drive.next();
        const StereoSample scaled = w * 0.5f * inputScale * d;
        const StereoSample y = tanh (scaled);
        const StereoSample blocked = dcBlocker.processed (shaper.processed (y));
        if (d != makeupFor)
        {
            makeupFor = d;
            makeup = static_cast<float> (makeupGain (d));
        }
        return blocked * makeup;
    }
};
