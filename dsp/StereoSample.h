#pragma once

// A left/right pair of samples. Every stage of the engine passes both channels
// together; all arithmetic is element-wise.
struct StereoSample
{
    float left = 0.0f;
    float right = 0.0f;

    friend constexpr StereoSample operator+ (StereoSample a, StereoSample b) noexcept
    {
        return { a.left + b.left, a.right + b.right };
    }

    friend constexpr StereoSample operator- (StereoSample a, StereoSample b) noexcept
    {
        return { a.left - b.left, a.right - b.right };
    }

    friend constexpr StereoSample operator* (StereoSample a, StereoSample b) noexcept
    {
        return { a.left * b.left, a.right * b.right };
    }

    friend constexpr StereoSample operator/ (StereoSample a, StereoSample b) noexcept
    {
        return { a.left / b.left, a.right / b.right };
    }

    friend constexpr StereoSample operator* (StereoSample a, float s) noexcept { return { a.left * s, a.right * s }; }
    friend constexpr StereoSample operator* (float s, StereoSample a) noexcept { return { s * a.left, s * a.right }; }
    friend constexpr StereoSample operator/ (StereoSample a, float s) noexcept { return { a.left / s, a.right / s }; }

    StereoSample& operator+= (StereoSample b) noexcept { return *this = *this + b; }
    StereoSample& operator-= (StereoSample b) noexcept { return *this = *this - b; }
    StereoSample& operator*= (StereoSample b) noexcept { return *this = *this * b; }
    StereoSample& operator*= (float s) noexcept { return *this = *this * s; }
};
