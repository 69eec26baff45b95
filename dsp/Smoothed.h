#pragma once

// A continuously variable control: the block start writes `target`, and every
// sample `next()` moves `current` one hundredth of the remaining distance.
// The difference is taken in single precision, the step in double precision,
// and the result is stored in single precision again (time constant 99.5
// samples at any rate).
struct Smoothed
{
    float current = 0.0f;
    float target = 0.0f;

    float next() noexcept
    {
        const float difference = target - current;
        current = static_cast<float> (static_cast<double> (current) + 0.01 * static_cast<double> (difference));
        return current;
    }
};
