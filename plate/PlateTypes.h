#pragma once

#include "catalogue/PlateCatalogue.h"

#include <array>
#include <cstdint>
#include <string>

namespace orvex::plate
{
// A point on the plate as fractions of its width and height.
struct Position
{
    double x, y;
};

// One plate build: geometry, tension, losses, transducers and the seed of its irregularities.
struct PlateType
{
    double width, height;      // m
    double thickness;          // m
    double tension;            // N/m
    double tensionScatter;     // relative spread of the tension each mode feels
    double lossPerHertz;       // b of the damping law, 1/s per Hz
    double driverRadius;       // m
    double highPassHz, lowPassHz; // driver and pickup response
    double slopeDbPerOctave;      // the pickups' tilt about 1 kHz
    Position driver, pickupLeft, pickupRight;
    std::uint64_t seed;
};

inline constexpr int numPlates = orvex::catalogue::numPlates;
inline constexpr int numTimes = orvex::catalogue::numTimes;
inline constexpr double sampleRate = orvex::catalogue::recordingRate;

// Steel.
inline constexpr double youngsModulus = 200.0e9; // Pa
inline constexpr double steelDensity = 7850.0;   // kg/m^3
inline constexpr double poisson = 0.30;

// The builds of the catalogue's plates, in its order.
const std::array<PlateType, numPlates>& plateTypes();

// The plate that renders a decay setting: beyond a few seconds, modes of the physical plate
// would stand apart (their bandwidth falls with the decay time, their spacing does not), so
// long settings use a larger plate of the same build and proportions, whose modal density
// grows with the decay time, from one step of the bank's times to the next.
PlateType plateForDecay (const PlateType& type, double nominalSeconds);

// Modes per hertz of a plate where bending dominates: area / (2 sqrt (D / rho h)).
double modalDensity (const PlateType& type);

// One file of the bank: its position, nominal mid-band decay time, name and length.
struct IrFile
{
    int plate, time;
    double nominalSeconds;
    std::string fileName;
    int frames;
};

// The 35 files in bank order (plates in index order, times in index order within a plate).
const std::array<IrFile, numPlates * numTimes>& bankFiles();
} // namespace orvex::plate
