#pragma once

#include "dsp/Smoothed.h"
#include "dsp/StereoSample.h"

// Glides between the untouched input (active 0) and the processed signal
// (active 1). The processing keeps running underneath either way.
struct Crossfade
{
    Smoothed active;

    StereoSample processed (StereoSample processedSample, StereoSample input) noexcept
    {
        return (processedSample - input) * active.next() + input;
    }
};
