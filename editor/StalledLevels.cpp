/*
 * Compares the block count between calls and times how long it has stood still.
 */
#include "editor/StalledLevels.h"

StalledLevels::StalledLevels (const std::atomic<std::uint32_t>* blockCount) noexcept
    : blocks (blockCount), lastCount (blockCount != nullptr ? blockCount->load() : 0)
{
}

bool StalledLevels::stalled() noexcept
{
    if (blocks == nullptr)
        return false;

    const auto now = juce::Time::getMillisecondCounter();
    if (const auto count = blocks->load (std::memory_order_relaxed); count != lastCount)
    {
        lastCount = count;
        lastChange = now;
        return false;
    }
    // Unsigned subtraction stays right when the counter wraps: 200 - 4294967196 gives 300.
    return now - lastChange >= stallMilliseconds;
}
