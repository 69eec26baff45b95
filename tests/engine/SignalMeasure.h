#pragma once

#include <cmath>
#include <vector>

// Small measuring helpers shared by the stage tests.
namespace SignalMeasure
{
inline double rms (const std::vector<double>& x, size_t from)
{
    double sum = 0.0;
    for (size_t i = from; i < x.size(); ++i)
        sum += x[i] * x[i];
    return std::sqrt (sum / static_cast<double> (x.size() - from));
}

inline double decibels (double ratio) { return 20.0 * std::log10 (ratio); }

// Gain in dB of a per-sample process for a sine of `hz` at `sampleRate`,
// measured on the second half of `length` samples.
template <typename Process>
double sineGainDb (Process&& process, double hz, double sampleRate, size_t length = 96000)
{
    std::vector<double> in (length), out (length);
    for (size_t n = 0; n < length; ++n)
    {
        in[n] = static_cast<float> (0.5 * std::sin (2.0 * 3.141592653589793 * hz * static_cast<double> (n) / sampleRate));
        out[n] = process (static_cast<float> (in[n]));
    }
    return decibels (rms (out, length / 2) / rms (in, length / 2));
}
} // namespace SignalMeasure
