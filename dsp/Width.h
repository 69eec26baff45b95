#pragma once

#include "dsp/Smoothed.h"
#include "dsp/StereoSample.h"

// Scales the side signal of a pair: 0 mono, 1 unchanged, 2 doubled side.
struct Width
{
    Smoothed amount;

    StereoSample processed (StereoSample s) noexcept
    {
        const float mid = (s.left + s.right) * 0.5f;
        const float side = (s.left - s.right) * 0.5f * amount.next();
        return { mid + side, mid - side };
    }
};
