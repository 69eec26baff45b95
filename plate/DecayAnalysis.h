#pragma once

#include <cmath>
#include <cstddef>

namespace orvex::plate
{
// Power response of the octave band around centreHz (third-order Butterworth band-pass, -3 dB at
// the band edges centre / sqrt 2 and centre * sqrt 2). Used both to predict band decay times from
// a mode list and to measure them on rendered files, so the two agree by construction.
inline double octaveBandPower (double hertz, double centreHz) noexcept
{
    if (hertz <= 0.0)
        return 0.0;
    const double x = std::sqrt (2.0) * (hertz / centreHz - centreHz / hertz);
    const double x2 = x * x;
    return 1.0 / (1.0 + x2 * x2 * x2);
}

// Reverberation time from an energy decay curve in dB (first point 0 dB), sampled every dt
// seconds: least-squares line through the points between -5 and -35 dB, extrapolated to 60 dB.
// Returns 0 when the curve does not span that range.
inline double decayTimeT30 (const double* curveDb, std::size_t count, double dt) noexcept
{
    double n = 0, sx = 0, sy = 0, sxx = 0, sxy = 0;
    bool reachedEnd = false;
    for (std::size_t i = 0; i < count; ++i)
    {
        const double y = curveDb[i];
        if (y > -5.0)
            continue;
        if (y < -35.0)
        {
            reachedEnd = true;
            break;
        }
        const double x = double (i) * dt;
        n += 1;
        sx += x;
        sy += y;
        sxx += x * x;
        sxy += x * y;
    }
    if (! reachedEnd || n < 2)
        return 0.0;
    const double slope = (n * sxy - sx * sy) / (n * sxx - sx * sx);
    return slope < 0.0 ? -60.0 / slope : 0.0;
}
} // namespace orvex::plate
