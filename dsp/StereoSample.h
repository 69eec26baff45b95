#pragma once

namespace orvex
{
// A left/right pair of samples. Every stage of the engine passes both channels
// together; all arithmetic is element-wise. With GCC and Clang the two lanes
// are computed in one vector operation (the same IEEE operations per lane as
// two scalar ones, so the results are identical).
struct StereoSample
{
    float left = 0.0f;
    float right = 0.0f;

#if defined(__GNUC__)
    using Lanes = float __attribute__ ((vector_size (8)));

    static Lanes lanes (StereoSample s) noexcept { return Lanes { s.left, s.right }; }
    static StereoSample fromLanes (Lanes v) noexcept { return { v[0], v[1] }; }

    friend StereoSample operator+ (StereoSample a, StereoSample b) noexcept { return fromLanes (lanes (a) + lanes (b)); }
    friend StereoSample operator- (StereoSample a, StereoSample b) noexcept { return fromLanes (lanes (a) - lanes (b)); }
    friend StereoSample operator* (StereoSample a, StereoSample b) noexcept { return fromLanes (lanes (a) * lanes (b)); }
    friend StereoSample operator/ (StereoSample a, StereoSample b) noexcept { return fromLanes (lanes (a) / lanes (b)); }
    friend StereoSample operator* (StereoSample a, float s) noexcept { return fromLanes (lanes (a) * s); }
    friend StereoSample operator* (float s, StereoSample a) noexcept { return fromLanes (s * lanes (a)); }
    friend StereoSample operator/ (StereoSample a, float s) noexcept { return fromLanes (lanes (a) / s); }
#else
    friend StereoSample operator+ (StereoSample a, StereoSample b) noexcept { return { a.left + b.left, a.right + b.right }; }
    friend StereoSample operator- (StereoSample a, StereoSample b) noexcept { return { a.left - b.left, a.right - b.right }; }
    friend StereoSample operator* (StereoSample a, StereoSample b) noexcept { return { a.left * b.left, a.right * b.right }; }
    friend StereoSample operator/ (StereoSample a, StereoSample b) noexcept { return { a.left / b.left, a.right / b.right }; }
    friend StereoSample operator* (StereoSample a, float s) noexcept { return { a.left * s, a.right * s }; }
    friend StereoSample operator* (float s, StereoSample a) noexcept { return { s * a.left, s * a.right }; }
    friend StereoSample operator/ (StereoSample a, float s) noexcept { return { a.left / s, a.right / s }; }
#endif

    StereoSample& operator+= (StereoSample b) noexcept { return *this = *this + b; }
    StereoSample& operator-= (StereoSample b) noexcept { return *this = *this - b; }
    StereoSample& operator*= (StereoSample b) noexcept { return *this = *this * b; }
    StereoSample& operator*= (float s) noexcept { return *this = *this * s; }
};
} // namespace orvex
