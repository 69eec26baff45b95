#pragma once

#include <cmath>
#include <cstdint>

namespace orvex::plate
{
// Seeded random numbers whose sequence is fixed by this code alone, so the
// rendered files are the same bytes on every run and with every library.
class SplitMix64
{
public:
    explicit SplitMix64 (std::uint64_t seed) noexcept : state (seed) {}

    std::uint64_t next() noexcept
    {
        std::uint64_t z = (state += 0x9e3779b97f4a7c15ull);
        z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ull;
        z = (z ^ (z >> 27)) * 0x94d049bb133111ebull;
        return z ^ (z >> 31);
    }

    // Uniform in (0, 1): 53 random bits, never exactly 0.
    double uniform() noexcept { return (double ((next() >> 11)) + 0.5) * 0x1.0p-53; }

    // Standard normal deviate (Box-Muller; the second value of each pair is kept for the next call).
    double normal() noexcept
    {
        if (hasSpare)
        {
            hasSpare = false;
            return spare;
        }
        const double radius = std::sqrt (-2.0 * std::log (uniform()));
        const double angle = 2.0 * M_PI * uniform();
        spare = radius * std::sin (angle);
        hasSpare = true;
        return radius * std::cos (angle);
    }

private:
    std::uint64_t state;
    double spare = 0.0;
    bool hasSpare = false;
};
} // namespace orvex::plate
