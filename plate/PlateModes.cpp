#include "PlateModes.h"

#include "SplitMix64.h"

#include <algorithm>
#include <cmath>

namespace orvex::plate
{
namespace
{
constexpr double highestFrequency = 20000.0;
constexpr double frequencyJitter = 5.0e-4; // relative standard deviation; breaks degeneracies

// Second-order Butterworth responses at s = i omega.
std::complex<double> highPass (double omega, double cutoffHz)
{
    const double wc = 2.0 * M_PI * cutoffHz;
    const std::complex<double> s (0.0, omega);
    return s * s / (s * s + std::sqrt (2.0) * wc * s + wc * wc);
}

std::complex<double> lowPass (double omega, double cutoffHz)
{
    const double wc = 2.0 * M_PI * cutoffHz;
    const std::complex<double> s (0.0, omega);
    return wc * wc / (s * s + std::sqrt (2.0) * wc * s + wc * wc);
}

// A gentle tilt of the pickups' response, in dB per octave about 1 kHz.
double slope (double omega, double dbPerOctave)
{
    return std::pow (omega / (2.0 * M_PI * 1000.0), dbPerOctave / (20.0 * std::log10 (2.0)));
}

// 2 J1(x) / x: a mode's mean over the driver's contact disc relative to its centre value.
double discAverage (double x)
{
    return x < 1.0e-8 ? 1.0 : 2.0 * std::cyl_bessel_j (1.0, x) / x;
}
} // namespace

std::vector<PlateMode> plateModes (const PlateType& type)
{
    const double rhoH = steelDensity * type.thickness;
    const double rigidity = youngsModulus * std::pow (type.thickness, 3.0) / (12.0 * (1.0 - poisson * poisson));
    const double c2 = type.tension / rhoH;   // membrane wave speed squared
    const double k2 = rigidity / rhoH;       // bending stiffness term
    const double omegaMax = 2.0 * M_PI * highestFrequency;
    const double betaMax2 = (-c2 + std::sqrt (c2 * c2 + 4.0 * k2 * omegaMax * omegaMax)) / (2.0 * k2);
    const double shapeScale = 2.0 / std::sqrt (type.width * type.height);

    auto shape = [&] (Position p, int m, int n)
    {
        return shapeScale * std::sin (m * M_PI * p.x) * std::sin (n * M_PI * p.y);
    };

    SplitMix64 random (type.seed);
    std::vector<PlateMode> modes;

    for (int m = 1;; ++m)
    {
        const double bx = m * M_PI / type.width;
        if (bx * bx + std::pow (M_PI / type.height, 2.0) > betaMax2)
            break;

        for (int n = 1;; ++n)
        {
            const double by = n * M_PI / type.height;
            const double beta2 = bx * bx + by * by;
            if (beta2 > betaMax2)
                break;

            // Each mode feels its own average of an uneven tension: a spread that splits
            // degenerate modes by several bandwidths and scrambles the echo pattern after the
            // first few tens of milliseconds (above the crossover the shift is c^2 / (2 kappa)
            // times the relative error, the same number of hertz at every frequency).
            const double tensionTerm = c2 * beta2 * std::max (0.0, 1.0 + type.tensionScatter * random.normal());
            const double omega = std::sqrt (tensionTerm + k2 * beta2 * beta2) * (1.0 + frequencyJitter * random.normal());
            const double atDriver = shape (type.driver, m, n) * discAverage (std::sqrt (beta2) * type.driverRadius) / rhoH;
            const auto transducers = highPass (omega, type.highPassHz) * lowPass (omega, type.lowPassHz)
                                     * slope (omega, type.slopeDbPerOctave);

            modes.push_back ({ omega,
                               atDriver * shape (type.pickupLeft, m, n) * transducers,
                               atDriver * shape (type.pickupRight, m, n) * transducers });
        }
    }

    std::stable_sort (modes.begin(), modes.end(), [] (const PlateMode& a, const PlateMode& b) { return a.omega < b.omega; });
    return modes;
}
} // namespace orvex::plate
