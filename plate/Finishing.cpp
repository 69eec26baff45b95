/*
 * Turns a rendered stereo signal into interleaved 24-bit samples. Level and peak are measured
 * after the mean is removed and the tail faded, so they describe the signal that is written, and
 * one gain serves both channels to keep their balance.
 */
#include "Finishing.h"

#include <algorithm>
#include <cmath>

namespace orvex::plate
{
std::vector<std::int32_t> finishedPcm24 (StereoSignal signal, double sampleRate)
{
    const size_t frames = signal.left.size();
    std::vector<std::int32_t> pcm (2 * frames);
    if (frames == 0)
        return pcm;

    for (auto* channel : { &signal.left, &signal.right })
    {
        double sum = 0.0;
        for (double x : *channel)
            sum += x;
        const double mean = sum / double (frames);
        for (double& x : *channel)
            x -= mean;
    }

    const size_t fadeLength = std::min (frames, (size_t) std::lround (0.05 * sampleRate));
    for (size_t i = 0; i < fadeLength; ++i)
    {
        // Using i + 1 rather than i makes the last frame exactly zero: at i = fadeLength - 1 the
        // cosine is -1.
        const double gain = 0.5 * (1.0 + std::cos (M_PI * double (i + 1) / double (fadeLength)));
        signal.left[frames - fadeLength + i] *= gain;
        signal.right[frames - fadeLength + i] *= gain;
    }

    const size_t early = std::min (frames, (size_t) std::lround (0.05 * sampleRate));
    double energy = 0.0, peak = 0.0;
    for (size_t i = 0; i < early; ++i)
        energy += signal.left[i] * signal.left[i] + signal.right[i] * signal.right[i];
    for (size_t i = 0; i < frames; ++i)
        peak = std::max ({ peak, std::abs (signal.left[i]), std::abs (signal.right[i]) });

    const double earlyRms = std::sqrt (energy / double (2 * early));
    // A silent onset gets gain 0 instead of a division by zero, which silences the whole file.
    double gain = earlyRms > 0.0 ? std::pow (10.0, earlyRmsTargetDb / 20.0) / earlyRms : 0.0;
    const double ceiling = std::pow (10.0, peakCeilingDb / 20.0);
    // The ceiling wins over the RMS target: with targets of about 0.141 and 0.891, a peak over 6.3
    // times the early RMS lowers the gain.
    if (peak * gain > ceiling)
        gain = ceiling / peak;

    const double fullScale = 8388608.0; // 2^23
    auto toPcm = [&] (double x)
    {
        const long value = std::lround (x * gain * fullScale);
        return (std::int32_t) std::clamp (value, -8388608L, 8388607L);
    };
    for (size_t i = 0; i < frames; ++i)
    {
        pcm[2 * i] = toPcm (signal.left[i]);
        pcm[2 * i + 1] = toPcm (signal.right[i]);
    }
    return pcm;
}
} // namespace orvex::plate
