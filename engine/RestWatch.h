#pragma once

#include <cstdint>
#include <cstring>

namespace orvex
{
// Whether a control has come to rest: kept its value, bit for bit, for restSeconds of
// audio. Counted in samples, so that an offline render sees it rest on the same sample
// on every run. A value set before audio runs (a restored state, a preset) is at rest.
struct RestWatch
{
    static constexpr double restSeconds = 0.1;

    std::uint64_t needed = 0, held = 0;
    float last = 0.0f;
    bool fresh = true; // no value seen since prepare

    void prepare (double sampleRate) noexcept
    {
        needed = static_cast<std::uint64_t> (restSeconds * sampleRate);
        fresh = true;
    }

    // The value before any audio: at rest at once.
    void settle (float value) noexcept
    {
        last = value;
        held = needed;
        fresh = false;
    }

    // At a block's start: whether the value has rested. The first value after prepare
    // was there before audio: at rest.
    bool rests (float value) noexcept
    {
        if (fresh)
            settle (value);
        if (std::memcmp (&value, &last, sizeof value) != 0)
        {
            last = value;
            held = 0;
        }
        return held >= needed;
    }

    // After the block.
    void advance (int numSamples) noexcept
    {
        held += static_cast<std::uint64_t> (numSamples);
        if (held > needed)
            held = needed;
    }
};
} // namespace orvex
