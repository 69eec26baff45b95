#pragma once

#include "dsp/ProcessSetup.h"
#include "dsp/Smoothed.h"
#include "dsp/StereoSample.h"

#include <cmath>

namespace orvex
{
// Wet/dry mix: the wet gain rises linearly with `amount`, the dry gain falls
// along an exponential curve of curvature `curve` that stays near 1 for most
// of the range (1 at 0, 0.976 at 0.3, 0.924 at 0.5, 0 at 1).
struct Mix
{
    static constexpr float defaultCurve = 5.0f;

    struct Targets
    {
        float amount;
    };

    Smoothed amount;
    float curve = defaultCurve;
    float dryGainFor[2] {}; // the amount and curve `dry` was last computed for
    float dry = 1.0f;
    float expCurveFor = 0.0f; // the curve `expCurve` was last computed for
    float expCurve = 1.0f;

    void prepare (const ProcessSetup&) noexcept {}
    void reset() noexcept {}
    void setTargets (const Targets& t) noexcept { amount.target = t.amount; }

    // For the amount u, the curve q and e^q (worked out once per curve: while the amount
    // glides, one exponential per sample instead of three).
    static float dryGain (float u, float q, float expQ) noexcept { return (expQ - std::exp (q * u)) / (expQ - 1.0f); }

    // Lane by lane, so that a loop of it runs two pairs per vector.
    static StereoSample mixed (StereoSample wet, StereoSample dryInput, float wetLevel, float dryLevel) noexcept
    {
        return { wet.left * wetLevel + dryInput.left * dryLevel, wet.right * wetLevel + dryInput.right * dryLevel };
    }

    StereoSample processed (StereoSample wet, StereoSample dryInput) noexcept
    {
        const float u = amount.next();
        updateDryGain (u);
        return mixed (wet, dryInput, u, dry);
    }

    // The wet run in place, mixed with the dry run.
    void process (StereoSample* wet, const StereoSample* dryInput, int numSamples) noexcept
    {
        if (amount.resting())
        {
            // One pair of gains for the whole run.
            const float u = amount.current;
            updateDryGain (u);
            const float d = dry;
            for (int i = 0; i < numSamples; ++i)
                wet[i] = mixed (wet[i], dryInput[i], u, d);
            return;
        }
        for (int i = 0; i < numSamples; ++i)
            wet[i] = processed (wet[i], dryInput[i]);
    }

private:
    void updateDryGain (float u) noexcept
    {
        if (u != dryGainFor[0] || curve != dryGainFor[1])
        {
            if (curve != expCurveFor)
            {
                expCurveFor = curve;
                expCurve = std::exp (curve);
            }
            dryGainFor[0] = u;
            dryGainFor[1] = curve;
            dry = dryGain (u, curve, expCurve);
        }
    }
};
} // namespace orvex
