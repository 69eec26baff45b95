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

namespace SignalMeasure
{
// 8th-order Butterworth high-pass (1.5 kHz unless told), four biquads, for a rate.
class HighPass
{
public:
    explicit HighPass (double sampleRate, double cutoffHz = 1500.0)
    {
        constexpr double pi = 3.14159265358979323846;
        const double k = std::tan (pi * cutoffHz / sampleRate);
        for (int i = 0; i < 4; ++i)
        {
            const double q = 1.0 / (2.0 * std::cos (pi * (2.0 * i + 1.0) / 16.0));
            const double norm = 1.0 / (1.0 + k / q + k * k);
            stages[i] = { norm, -2.0 * norm, norm, 2.0 * (k * k - 1.0) * norm, (1.0 - k / q + k * k) * norm };
        }
    }

    double operator() (double x)
    {
        for (auto& s : stages)
        {
            const double y = s.b0 * x + s.z1;
            s.z1 = s.b1 * x - s.a1 * y + s.z2;
            s.z2 = s.b2 * x - s.a2 * y;
            x = y;
        }
        return x;
    }

private:
    struct Biquad
    {
        double b0 = 0.0, b1 = 0.0, b2 = 0.0, a1 = 0.0, a2 = 0.0, z1 = 0.0, z2 = 0.0;
    };
    Biquad stages[4];
};

// Level of a signal above 1.5 kHz (unless told) in 10 ms windows, dBFS (a full-scale sine
// is 0 dBFS).
inline std::vector<double> highBandLevels (const std::vector<float>& y, double sampleRate, double cutoffHz = 1500.0)
{
    HighPass hp (sampleRate, cutoffHz);
    std::vector<double> levels;
    const auto window = static_cast<size_t> (sampleRate / 100.0);
    double sum = 0.0;
    for (size_t t = 0; t < y.size(); ++t)
    {
        const double v = hp (y[t]);
        sum += v * v;
        if ((t + 1) % window == 0)
        {
            levels.push_back (10.0 * std::log10 (2.0 * sum / static_cast<double> (window) + 1e-30));
            sum = 0.0;
        }
    }
    return levels;
}
} // namespace SignalMeasure
