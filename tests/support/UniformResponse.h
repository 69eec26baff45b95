#pragma once

#include "tests/support/Convolution.h"
#include "engine/ImpulseResponseBank.h"

namespace orvex
{
// The engine's former layout, the baseline the benches measure against: one channel of a
// response in a uniform head of 4 and a uniform tail of 686 partitions of 512 samples.
using UniformHead = Convolution<float, partitionSize, 4>;
using UniformTail = Convolution<float, partitionSize, responsePartitions - 4>;

inline void loadUniform (UniformHead& head, UniformTail& tail, const ImpulseResponse& response)
{
    for (size_t k = 0; k < response.size(); ++k)
    {
        if (k < UniformHead::partitions)
            head.loadPartition (k, response[k]);
        else
            tail.loadPartition (k - UniformHead::partitions, response[k]);
    }
}
} // namespace orvex
