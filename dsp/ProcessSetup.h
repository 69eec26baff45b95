#pragma once

namespace orvex
{
// What every stage is prepared with: the rate it runs at and the longest run it is given.
struct ProcessSetup
{
    double sampleRate = 0.0;
    int maximumBlockSize = 0;
};
} // namespace orvex
