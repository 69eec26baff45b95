#pragma once

#include <cstdint>

namespace artwork
{
// Seeded generator (splitmix64) for the textures, so that every run draws the
// same pixels on every machine.
class Random
{
public:
    explicit Random (std::uint64_t seed) : state (seed) {}

    std::uint64_t next()
    {
        state += 0x9e3779b97f4a7c15ULL;
        auto z = state;
        z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ULL;
        z = (z ^ (z >> 27)) * 0x94d049bb133111ebULL;
        return z ^ (z >> 31);
    }

    // Uniform in [0, 1).
    float uniform() { return (float) ((double) (next() >> 40) * (1.0 / 16777216.0)); }

    // Uniform in [-1, 1).
    float symmetric() { return uniform() * 2.0f - 1.0f; }

private:
    std::uint64_t state;
};
} // namespace artwork
