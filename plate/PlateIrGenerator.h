#pragma once

#include "Damping.h"
#include "PlateModes.h"
#include "PlateTypes.h"

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace orvex::plate
{
struct RenderedIr
{
    std::vector<std::uint8_t> wav;
    Damping damping;
    double predictedMidDecay;
};

// Renders one file of the bank from the modes of its plate at its decay setting.
RenderedIr renderIr (const IrFile& file);

// Renders the response of any plate at any decay time the bank keeps, as long as
// catalogue::responseFrames says; a step's response is its recording, byte for byte.
RenderedIr renderResponse (orvex::catalogue::ResponseKey key);

// Renders the whole bank into folder with up to `threads` threads (one file per thread at a
// time, so the bytes do not depend on the thread count). `report` receives each finished
// file's entry and result. Returns false if a file could not be written.
bool generateBank (const std::string& folder, int threads,
                   const std::function<void (const IrFile&, const RenderedIr&)>& report = {});
} // namespace orvex::plate
