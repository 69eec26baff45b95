#pragma once

#include "dsp/Vibrato.h"

#include <algorithm>
#include <cstddef>

namespace orvex
{
// How the reverb core cuts a response between its convolvers and partitions them at a
// bank's rate: written once for the core, which convolves, and the bank, which keeps each
// entry's tail spectra for every core at its rate.

// The convolvers' partition at the bank's rate: the heads' block and the plug-in's latency.
inline constexpr int partitionSize = 512;

namespace coreLayout
{
// Taps in the heads; the tails hold the rest of each response.
inline constexpr std::size_t headLength = 4 * partitionSize;
// The tails' largest partition at a bank factor of 1; a factor f divides it.
inline constexpr std::size_t largestTailPartition = 16384;

// The tail follows the head's 2,048 samples, less 4 ms of overlap (the two parts blend
// instead of meeting at a seam) and less the vibrato's centre delay, at the core's rate.
inline double tailAlignment (double coreRate) noexcept
{
    return 2048.0 - 4.0 * 0.001 * coreRate - Vibrato::centreMs * 0.001 * coreRate;
}

// What the tails' convolvers are prepared for.
struct Tails
{
    std::size_t length;  // taps: the longest entry's, less the head
    std::size_t first;   // first partition
    std::size_t largest; // largest partition
};

// A tail partition of P samples comes P - 512 samples later than the head's: the tails
// start with 1,024 (half the transforms per sample) where the alignment leaves room.
inline Tails tails (double coreRate, std::size_t factor, std::size_t longestEntry) noexcept
{
    const std::size_t first = tailAlignment (coreRate) >= 512.0 ? 2 * partitionSize : partitionSize;
    return { std::max (longestEntry, headLength + partitionSize) - headLength, first,
             std::max (largestTailPartition / std::max<std::size_t> (factor, 1), first) };
}
} // namespace coreLayout
} // namespace orvex
