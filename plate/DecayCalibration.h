#pragma once

#include "Damping.h"
#include "PlateModes.h"

#include <vector>

namespace orvex::plate
{
// The octave bands whose mean T30 defines a file's nominal decay time (as on studio plates,
// whose decay dial is marked in the middle of the band).
inline constexpr double midBandsHz[2] { 500.0, 1000.0 };

// The modes' energy at the pickups (both together), gathered into narrow frequency bins.
struct SpectralEnergy
{
    double hertz, energy;
};
std::vector<SpectralEnergy> spectralEnergies (const std::vector<PlateMode>& modes);

// T30 of one octave band predicted from the modes' energies: each contributes its band-weighted
// energy exp(-2 sigma t) / (2 sigma) to the energy decay curve of a file lasting `seconds`.
double predictedBandDecay (const std::vector<SpectralEnergy>& spectrum, const Damping& damping,
                           double centreHz, double seconds);

// Mean of the two mid-band T30 values.
double predictedMidDecay (const std::vector<SpectralEnergy>& spectrum, const Damping& damping, double seconds);

// The damping law whose predicted mid-band decay equals nominalSeconds: solves for the
// frequency-independent term a by secant iteration on the decay rate.
Damping calibratedDamping (const std::vector<SpectralEnergy>& spectrum, double lossPerHertz,
                           double nominalSeconds, double seconds);
} // namespace orvex::plate
