#pragma once

#include "tests/support/Convolution.h"
#include "engine/ImpulseResponseBank.h"

#include <algorithm>
#include <array>
#include <vector>

namespace orvex
{
// The engine's former layout, the baseline the benches measure against: one channel of a
// response cut to 690 partitions of 512 samples (353,280), in a uniform head of 4 and a
// uniform tail of 686 partitions.
inline constexpr std::size_t formerPartitions = 690;
using UniformHead = Convolution<float, partitionSize, 4>;
using UniformTail = Convolution<float, partitionSize, formerPartitions - 4>;

inline void loadUniform (UniformHead& head, UniformTail& tail, const std::vector<float>& response)
{
    std::array<float, partitionSize> samples;
    for (std::size_t k = 0; k < formerPartitions; ++k)
    {
        samples.fill (0.0f);
        const std::size_t from = k * partitionSize;
        if (from < response.size())
            std::copy_n (response.begin() + (long) from, std::min<std::size_t> (partitionSize, response.size() - from), samples.begin());
        if (k < UniformHead::partitions)
            head.loadPartition (k, samples);
        else
            tail.loadPartition (k - UniformHead::partitions, samples);
    }
}
} // namespace orvex
