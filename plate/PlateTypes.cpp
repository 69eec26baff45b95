#include "PlateTypes.h"

#include <algorithm>
#include <cmath>

namespace orvex::plate
{
const std::array<PlateType, numPlates>& plateTypes()
{
    // Steel plates. The driver sits near the centre but never on it; the pickups sit near
    // different edges and not point-symmetric, so left and right differ mode by mode.
    static const std::array<PlateType, numPlates> types { {
        { 2.0, 0.93, 0.5e-3, 700.0, 0.3,  7.5e-4, 8.0e-3, 45.0, 13000.0, 0.0,
          { 0.455, 0.58 },  { 0.205, 0.335 }, { 0.812, 0.236 }, 7 },
        { 1.2, 0.77, 0.8e-3, 1500.0, 0.3, 2.5e-4, 4.0e-3, 120.0, 18000.0, 3.0,
          { 0.43, 0.61 },   { 0.19, 0.27 },   { 0.79, 0.83 },   3 },
        { 2.0, 1.07, 0.5e-3, 700.0, 0.3,  5.0e-4, 6.0e-3, 60.0, 10000.0, 0.75,
          { 0.471, 0.563 }, { 0.162, 0.271 }, { 0.873, 0.652 }, 140 },
        { 2.5, 1.19, 0.5e-3, 700.0, 0.3,  3.5e-4, 6.0e-3, 35.0, 20000.0, 2.25,
          { 0.48, 0.54 },   { 0.11, 0.19 },   { 0.91, 0.84 },   25 },
        { 2.0, 0.89, 0.5e-3, 2800.0, 0.08, 6.5e-4, 8.0e-3, 90.0, 12000.0, 1.5,
          { 0.455, 0.58 },  { 0.205, 0.335 }, { 0.812, 0.236 }, 8 },
    } };
    return types;
}

namespace
{
// Enough modes that the early response is dense and free of periodicity (the modes that carry
// energy number in the tens of thousands), and from 5 s on a density in proportion to the decay
// time, so that modes keep overlapping as their bandwidth shrinks.
constexpr double leastModesPerHertz = 2.75;
constexpr double densityGrowsFromSeconds = 5.0;

// The decay time whose density a plate is built for. Past 5 s the density grows step by step: a
// time between two steps gets the plate of the longer one. A plate of any other size would be a
// new draw of the build's irregularities (they are drawn mode by mode in order), with its own
// early echo pattern, and about one such draw in twenty is grainier at the onset than the bank
// allows. So every time within a segment shares one plate, only damped differently, at least as
// dense as its time needs.
double densitySeconds (double nominalSeconds)
{
    if (nominalSeconds <= densityGrowsFromSeconds)
        return nominalSeconds;
    for (const auto& step : orvex::catalogue::decayTimes)
        if (step.seconds >= nominalSeconds)
            return step.seconds;
    return nominalSeconds;
}
} // namespace

PlateType plateForDecay (const PlateType& type, double nominalSeconds)
{
    const double wanted = leastModesPerHertz * std::max (1.0, densitySeconds (nominalSeconds) / densityGrowsFromSeconds);
    const double areaScale = std::max (1.0, wanted / modalDensity (type));
    PlateType scaled = type;
    scaled.width *= std::sqrt (areaScale);
    scaled.height *= std::sqrt (areaScale);
    return scaled;
}

double modalDensity (const PlateType& type)
{
    const double rigidity = youngsModulus * std::pow (type.thickness, 3.0) / (12.0 * (1.0 - poisson * poisson));
    return type.width * type.height / (2.0 * std::sqrt (rigidity / (steelDensity * type.thickness)));
}

const std::array<IrFile, numPlates * numTimes>& bankFiles()
{
    static const std::array<IrFile, numPlates * numTimes> files = []
    {
        std::array<IrFile, numPlates * numTimes> list;
        for (int p = 0; p < numPlates; ++p)
            for (int t = 0; t < numTimes; ++t)
                list[(size_t) orvex::catalogue::recordingIndex (p, t)] = {
                    p, t, orvex::catalogue::decayTimes[(size_t) t].seconds, orvex::catalogue::recordingFileName (p, t),
                    orvex::catalogue::recordingFrames[p][t] };
        return list;
    }();
    return files;
}
} // namespace orvex::plate
