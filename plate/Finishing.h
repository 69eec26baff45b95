#pragma once

#include "SpectralRenderer.h"

#include <cstdint>
#include <vector>

namespace orvex::plate
{
// Level of every file: the RMS of its first 50 ms (both channels), so that switching decay
// times keeps the onset level and longer plates simply ring longer.
inline constexpr double earlyRmsTargetDb = -17.0;
inline constexpr double peakCeilingDb = -1.0;

// Removes the mean of each channel, fades the last 50 ms out along a half cosine, scales the
// early RMS to the target (never letting a peak exceed the ceiling) and rounds to 24-bit
// integers, interleaved left/right.
std::vector<std::int32_t> finishedPcm24 (StereoSignal signal, double sampleRate);
} // namespace orvex::plate
