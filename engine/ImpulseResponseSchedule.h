#pragma once

// When each partition of a newly selected impulse response is transformed
// into the convolvers, counted in loading ticks (one per host sample). The
// first 78 partitions (the head and the early tail) come one every 690 ticks,
// the rest one every 86 ticks; a full load takes 106,382 ticks.
namespace ImpulseResponseSchedule
{
inline constexpr int numPartitions = 690;
inline constexpr int headPartitions = 4;
inline constexpr int loadTicks = 106382;
inline constexpr int lastSlowTick = 53560;
inline constexpr int slowStep = 690;
inline constexpr int fastStep = 86;

// The partition loaded at tick v, or -1 when none is due.
constexpr int partitionAt (int v) noexcept
{
    if (v < 0 || v >= loadTicks)
        return -1;
    if (v <= lastSlowTick)
        return v % slowStep == 0 ? v / slowStep : -1;
    return v % fastStep == 0 ? (8 * v) / 690 - 543 : -1;
}
} // namespace ImpulseResponseSchedule
