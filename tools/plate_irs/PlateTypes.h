#pragma once

#include "catalogue/PlateCatalogue.h"

#include <array>
#include <cstdint>
#include <string>

namespace plate
{
// A point on the plate as fractions of its width and height.
struct Position
{
    double x, y;
};

// One plate build: geometry, tension, losses, transducers and the seed of its frequency jitter.
struct PlateType
{
    double width, height;      // m
    double thickness;          // m
    double tension;            // N/m
    double lossPerHertz;       // b of the damping law, 1/s per Hz
    double driverRadius;       // m
    double highPassHz, lowPassHz; // driver and pickup response
    Position driver, pickupLeft, pickupRight;
    std::uint64_t seed;
};

inline constexpr int numPlates = orvex::catalogue::numPlates;
inline constexpr int numTimes = orvex::catalogue::numTimes;
inline constexpr double sampleRate = orvex::catalogue::recordingRate;

// The builds of the catalogue's plates, in its order.
const std::array<PlateType, numPlates>& plateTypes();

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
} // namespace plate
