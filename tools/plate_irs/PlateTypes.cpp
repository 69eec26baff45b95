#include "PlateTypes.h"

namespace plate
{
const std::array<PlateType, numPlates>& plateTypes()
{
    // Steel plates. The driver sits near the centre but never on it; the pickups sit near
    // different edges and not point-symmetric, so left and right differ mode by mode.
    static const std::array<PlateType, numPlates> types { {
        { 2.0, 1.0,  0.5e-3, 700.0,  7.5e-4, 8.0e-3, 45.0, 11000.0,
          { 0.455, 0.58 },  { 0.205, 0.335 }, { 0.812, 0.236 }, 7 },
        { 1.2, 0.8,  0.8e-3, 1500.0, 2.5e-4, 4.0e-3, 80.0, 18000.0,
          { 0.43, 0.61 },   { 0.19, 0.27 },   { 0.79, 0.83 },   3 },
        { 2.0, 1.0,  0.5e-3, 700.0,  5.0e-4, 6.0e-3, 50.0, 14000.0,
          { 0.471, 0.563 }, { 0.162, 0.271 }, { 0.873, 0.652 }, 140 },
        { 2.5, 1.25, 0.5e-3, 700.0,  3.5e-4, 6.0e-3, 40.0, 16000.0,
          { 0.48, 0.54 },   { 0.11, 0.19 },   { 0.91, 0.84 },   25 },
        { 2.0, 1.0,  0.5e-3, 2800.0, 7.5e-4, 8.0e-3, 45.0, 11000.0,
          { 0.455, 0.58 },  { 0.205, 0.335 }, { 0.812, 0.236 }, 8 },
    } };
    return types;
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
} // namespace plate
