#pragma once

namespace plate
{
// Decay rate of a mode by frequency: sigma(f) = a + b f + c / (1 + (f / 150 Hz)^2).
// b f is the plate's loss rising with frequency; the c term lifts the low end just enough that
// the bass decays no slower than 1.2 times the nominal time. T60 = 3 ln 10 / sigma.
struct Damping
{
    double a, b, c;

    static constexpr double t60PerSigma = 6.907755278982137; // 3 ln 10
    static constexpr double lowCornerHz = 150.0;
    static constexpr double bassLimit = 1.2;

    static Damping forOffset (double a, double b, double nominalSeconds) noexcept
    {
        const double lift = t60PerSigma / (bassLimit * nominalSeconds) - a;
        return { a, b, lift > 0.0 ? lift : 0.0 };
    }

    double sigma (double hertz) const noexcept
    {
        const double r = hertz / lowCornerHz;
        return a + b * hertz + c / (1.0 + r * r);
    }
};
} // namespace plate
