#pragma once

#include "PlateTypes.h"

#include <complex>
#include <vector>

namespace orvex::plate
{
// One vibration mode of a plate as seen from the driver and the two pickups: its undamped
// angular frequency and the complex gains of the velocity response at the left and right
// pickup (shape at driver and pickup, driver-disc averaging, transducer response).
struct PlateMode
{
    double omega;
    std::complex<double> gainLeft, gainRight;
};

// Every mode of a simply supported Kirchhoff plate under tension below 20 kHz, with the
// plate's deterministic frequency jitter applied, sorted by frequency.
std::vector<PlateMode> plateModes (const PlateType& type);
} // namespace orvex::plate
