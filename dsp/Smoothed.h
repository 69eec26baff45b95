#pragma once

#include <limits>

namespace orvex
{
// A continuously variable control: the block start writes `target`, and every
// sample `next()` moves `current` one hundredth of the remaining distance.
// The difference is taken in single precision, the step in double precision,
// and the result is stored in single precision again (time constant 99.5
// samples at any rate).
//
// In single precision the glide ends on a value a step no longer moves; from
// there every step would give that value again, so next() returns it without
// stepping until `target` or `current` is written. That keeps a control at rest
// off each sample's chain of dependent operations (the same values either way).
struct Smoothed
{
    float current = 0.0f;
    float target = 0.0f;

    float next() noexcept
    {
        if (resting())
            return current;
        const float difference = target - current;
        const auto stepped = static_cast<float> (static_cast<double> (current) + 0.01 * static_cast<double> (difference));
        if (stepped == current)
        {
            restingAt = current;
            restingFor = target;
        }
        current = stepped;
        return current;
    }

    // Whether next() returns `current` until `target` or `current` is written: a stage can
    // then take the value once for a whole run.
    bool resting() const noexcept { return current == restingAt && target == restingFor; }

    // Where the glide came to rest, and for which target (NaN: not at rest). Public
    // only so that a control can still be written as { current, target }.
    float restingAt = std::numeric_limits<float>::quiet_NaN();
    float restingFor = std::numeric_limits<float>::quiet_NaN();
};
} // namespace orvex
