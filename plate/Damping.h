#pragma once

#include <algorithm>
#include <cmath>

namespace orvex::plate
{
// Decay rate of a mode by frequency: the plate's loss a + b f (b f rising with frequency, as
// thermoelastic and radiation losses do), never below a floor that holds the bass to at most
// bassLimit times the nominal time. The two meet in a smooth maximum (a 4-norm), so the decay
// time has no kink and no bump where the floor takes over. T60 = 3 ln 10 / sigma.
struct Damping
{
    double a, b, floor;

    static constexpr double t60PerSigma = 6.907755278982137; // 3 ln 10
    static constexpr double bassLimit = 1.1;

    static Damping forOffset (double a, double b, double nominalSeconds) noexcept
    {
        return { a, b, t60PerSigma / (bassLimit * nominalSeconds) };
    }

    double sigma (double hertz) const noexcept
    {
        const double loss = std::max (0.0, a + b * hertz);
        const double l2 = loss * loss, f2 = floor * floor;
        return std::sqrt (std::sqrt (l2 * l2 + f2 * f2));
    }
};
} // namespace orvex::plate
