#pragma once

#include <algorithm>

namespace orvex
{
// Moves from 0 to 1 and back in a straight line over a set time, and lands on both ends
// exactly: a signal weighted by it is wholly in or wholly out once the ramp rests. (A
// glide that approaches its end, as Smoothed does, keeps a trace of the signal forever.)
struct LinearRamp
{
    float current = 0.0f;
    float target = 0.0f;
    float step = 1.0f;

    void prepare (float sampleRate, float seconds) noexcept { step = 1.0f / std::max (1.0f, sampleRate * seconds); }

    // Goes straight to the value: for the first setting after a prepare.
    void jumpTo (float value) noexcept { current = target = value; }

    bool resting() const noexcept { return current == target; }

    float next() noexcept
    {
        if (current < target)
            current = std::min (target, current + step);
        else if (current > target)
            current = std::max (target, current - step);
        return current;
    }
};
} // namespace orvex
