#pragma once

#include <cstdint>

namespace orvex
{
// Whether the engine may stop working until sound comes again: once its input has been
// exactly zero for longer than everything it holds (the longest response, pre-delay and
// the wet path's latency) plus the time its filters and glides take to come to rest, its
// output exactly zero for the last second, and the parameters unchanged for as long as the
// glides take. Then processing more silence changes nothing but the position in the
// convolvers' schedules and the vibrato's phase, which the engine advances instead.
// Counted in samples, so that offline renders sleep and wake on the same samples.
struct SleepWatch
{
    // Time for filters and glides to come to rest once their input is silent or steady:
    // far more than the slowest (the tone stage's 20.6 Hz blocker) needs to reach zero.
    static constexpr double settleSeconds = 2.0;
    static constexpr double outputSeconds = 1.0;

    std::uint64_t inputHold = 0, outputHold = 0, steadyHold = 0;
    std::uint64_t silentInput = 0, silentOutput = 0, steady = 0;

    void prepare (double sampleRate, double heldSeconds) noexcept
    {
        inputHold = static_cast<std::uint64_t> ((heldSeconds + settleSeconds) * sampleRate);
        outputHold = static_cast<std::uint64_t> (outputSeconds * sampleRate);
        steadyHold = static_cast<std::uint64_t> (settleSeconds * sampleRate);
        reset();
    }

    void reset() noexcept { silentInput = silentOutput = steady = 0; }

    void parametersMoved() noexcept { steady = 0; }

    // After n samples processed, with whether all of their input and output was zero.
    void processed (int n, bool inputSilent, bool outputSilent) noexcept
    {
        const auto samples = static_cast<std::uint64_t> (n);
        silentInput = inputSilent ? silentInput + samples : 0;
        silentOutput = outputSilent ? silentOutput + samples : 0;
        steady += samples;
    }

    bool restful() const noexcept
    {
        return silentInput >= inputHold && silentOutput >= outputHold && steady >= steadyHold;
    }
};
} // namespace orvex
