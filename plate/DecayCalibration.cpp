/*
 * Finds the damping law that gives a set of plate modes a wanted mid-band decay time. The modes
 * are first condensed into energy bins, which do not depend on the damping. Each trial law then
 * only reweights those bins, sums them into an energy decay curve and reads its T30. A secant
 * search on the constant loss term repeats that prediction, so its cost follows the number of
 * bins, not of modes.
 */
#include "DecayCalibration.h"

#include "DecayAnalysis.h"

#include <algorithm>
#include <cmath>

namespace orvex::plate
{
namespace
{
constexpr int curvePoints = 256;
constexpr double negligibleShare = 1.0e-6; // modes weighing less than this, relative, are left out
} // namespace

std::vector<SpectralEnergy> spectralEnergies (const std::vector<PlateMode>& modes)
{
    // Bins 0.1 % wide: the damping law and the band filters barely change across one.
    const double binsPerLog = 1.0 / std::log1p (1.0e-3);
    std::vector<SpectralEnergy> bins;
    long current = -1;
    for (const auto& mode : modes)
    {
        const double hertz = mode.omega / (2.0 * M_PI);
        const double energy = std::norm (mode.gainLeft) + std::norm (mode.gainRight);
        const long bin = std::lround (std::log (std::max (hertz, 1.0)) * binsPerLog);
        // Only neighbouring modes are merged, so a list out of frequency order yields several
        // entries for one bin; their energies still add up the same in the prediction.
        if (bin != current || bins.empty())
        {
            bins.push_back ({ 0.0, 0.0 });
            current = bin;
        }
        bins.back().hertz += hertz * energy;
        bins.back().energy += energy;
    }
    // The sum becomes an energy-weighted mean frequency; a bin without energy gets 1 Hz instead of
    // 0 / 0.
    for (auto& b : bins)
        b.hertz = b.energy > 0.0 ? b.hertz / b.energy : 1.0;
    return bins;
}

double predictedBandDecay (const std::vector<SpectralEnergy>& spectrum, const Damping& damping,
                           double centreHz, double seconds)
{
    struct Term
    {
        double sigma, weight;
    };
    std::vector<Term> terms;
    terms.reserve (spectrum.size());
    double largest = 0.0;

    for (const auto& bin : spectrum)
    {
        const double sigma = damping.sigma (bin.hertz);
        const double weight = octaveBandPower (bin.hertz, centreHz) * bin.energy / (2.0 * sigma);
        terms.push_back ({ sigma, weight });
        largest = std::max (largest, weight);
    }

    const double dt = seconds / curvePoints;
    std::vector<double> curve (curvePoints, 0.0);

    for (const auto& term : terms)
    {
        if (term.weight < negligibleShare * largest)
            continue;
        const double step = std::exp (-2.0 * term.sigma * dt);
        const double atEnd = std::exp (-2.0 * term.sigma * seconds);
        double level = 1.0;
        for (auto& point : curve)
        {
            // Taking off the level at the end counts only the energy up to there, so the curve
            // bends down towards zero as a finite file's does.
            point += term.weight * (level - atEnd);
            level *= step;
        }
    }

    std::vector<double> curveDb (curvePoints);
    for (int i = 0; i < curvePoints; ++i)
        curveDb[(size_t) i] = 10.0 * std::log10 (std::max (curve[(size_t) i], 1.0e-300) / curve[0]);

    return decayTimeT30 (curveDb.data(), curveDb.size(), dt);
}

double predictedMidDecay (const std::vector<SpectralEnergy>& spectrum, const Damping& damping, double seconds)
{
    return 0.5 * (predictedBandDecay (spectrum, damping, midBandsHz[0], seconds)
                  + predictedBandDecay (spectrum, damping, midBandsHz[1], seconds));
}

Damping calibratedDamping (const std::vector<SpectralEnergy>& spectrum, double lossPerHertz,
                           double nominalSeconds, double seconds)
{
    // Work on decay rates (6.9 / T), which are close to linear in a.
    const double target = Damping::t60PerSigma / nominalSeconds;
    auto rateError = [&] (double a)
    {
        const double t = predictedMidDecay (spectrum, Damping::forOffset (a, lossPerHertz, nominalSeconds), seconds);
        // A prediction without a usable T30 counts as an extremely fast decay.
        return (t > 0.0 ? Damping::t60PerSigma / t : 1.0e9) - target;
    };

    // The first guess makes a + b f meet the target at 700 Hz, between the two mid bands. For 2 s
    // the target is 3.45 per second, and the second guess lies 0.17 higher.
    double a0 = target - lossPerHertz * 700.0;
    double a1 = a0 + 0.05 * target;
    double e0 = rateError (a0);
    double e1 = rateError (a1);

    // Equal errors end the search, as the secant step would divide by zero.
    for (int step = 0; step < 8 && std::abs (e1) > 1.0e-5 * target && e1 != e0; ++step)
    {
        const double a2 = a1 - e1 * (a1 - a0) / (e1 - e0);
        a0 = a1;
        e0 = e1;
        a1 = a2;
        e1 = rateError (a1);
    }
    return Damping::forOffset (a1, lossPerHertz, nominalSeconds);
}
} // namespace orvex::plate
