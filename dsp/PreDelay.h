#pragma once

#include "dsp/Delay.h"
#include "dsp/Smoothed.h"
#include "dsp/StereoSample.h"

// A delay whose time (in samples) slides toward its target one smoothing step
// per sample, so a change bends the pitch briefly instead of jumping.
struct PreDelay
{
    Delay line;
    Smoothed time;

    StereoSample processed (StereoSample x) noexcept
    {
        line.delay = time.next();
        return line.processed (x);
    }
};
