#pragma once

#include "dsp/ProcessSetup.h"
#include "dsp/StereoSample.h"

#include <cstddef>
#include <vector>

namespace orvex
{
// A two-channel delay by a whole number of samples: the pair pushed `delay` samples
// ago, exactly, with no interpolation. The latency-compensated paths (dry signal,
// bypass) use it, so that they line up with the host's compensation to the sample.
struct SampleDelay
{
    double milliseconds = 0.0; // the delay, as whole samples at the rate prepared for
    std::vector<StereoSample> ring = std::vector<StereoSample> (1);
    std::size_t position = 0;
    std::size_t delay = 0;

    // Allocates for the delay at the rate and clears the line.
    void prepare (const ProcessSetup& setup)
    {
        const auto samples = static_cast<int> (setup.sampleRate * 0.001 * milliseconds);
        delay = samples > 0 ? static_cast<std::size_t> (samples) : 0;
        ring.assign (delay + 1, StereoSample {});
        reset();
    }

    void reset() noexcept
    {
        std::fill (ring.begin(), ring.end(), StereoSample {});
        position = 0;
    }

    StereoSample processed (StereoSample x) noexcept
    {
        ring[position] = x;
        position = position == delay ? 0 : position + 1;
        return ring[position];
    }

    void process (StereoSample* samples, int numSamples) noexcept
    {
        for (int i = 0; i < numSamples; ++i)
            samples[i] = processed (samples[i]);
    }
};
} // namespace orvex
