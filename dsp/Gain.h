#pragma once

#include "dsp/Smoothed.h"
#include "dsp/StereoSample.h"

#include <cmath>

// A smoothed linear gain.
struct Gain
{
    Smoothed gain { 1.0f, 1.0f };

    static float fromDecibels (float db) noexcept
    {
        return static_cast<float> (std::pow (10.0, 0.05 * static_cast<double> (db)));
    }

    StereoSample processed (StereoSample s) noexcept { return s * gain.next(); }
};
