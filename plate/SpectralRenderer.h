#pragma once

#include <complex>
#include <vector>

namespace orvex::plate
{
// A damped mode as it appears in the output: pickup signal p[n] = Re (amplitude_p * a^n) with
// a = exp ((-sigma + i omegaDamped) / fs).
struct DampedMode
{
    double omegaDamped; // rad/s
    double sigma;       // 1/s
    std::complex<double> amplitudeLeft, amplitudeRight;
};

struct StereoSignal
{
    std::vector<double> left, right;
};

// Exact samples 0 .. numFrames-1 of the sum of the modes, for both pickups at once.
// Each mode's closed-form spectrum is spread over a few hundred FFT bins through a Kaiser
// kernel and deconvolved per mode, so only a short onset needs summing in the time domain;
// one complex inverse FFT yields both channels. Modes should come sorted by frequency.
StereoSignal renderModes (const std::vector<DampedMode>& modes, int numFrames, double sampleRate);

// The same samples summed directly in the time domain (slow; for checking).
StereoSignal sumModes (const std::vector<DampedMode>& modes, int numFrames, double sampleRate);
} // namespace orvex::plate
