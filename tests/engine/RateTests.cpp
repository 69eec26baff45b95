#include "tests/engine/ProcessorFixture.h"

#include <juce_dsp/juce_dsp.h>

using namespace EngineTest;

namespace
{
// The response of the whole plug-in to an impulse, and the measures it is compared by.
struct Response
{
    double sampleRate = 0.0;
    double coreRate = 0.0;
    std::vector<float> left, right;

    // Energy decay curve in dB (Schroeder backward integral, 0 dB at the start).
    std::vector<double> decayCurve() const
    {
        std::vector<double> curve (left.size());
        double remaining = 0.0;
        for (size_t i = left.size(); i-- > 0;)
        {
            remaining += (double) left[i] * left[i] + (double) right[i] * right[i];
            curve[i] = remaining;
        }
        for (auto& c : curve)
            c = 10.0 * std::log10 (c / curve[0] + 1.0e-30);
        return curve;
    }

    double decayAt (const std::vector<double>& curve, double ms) const
    {
        const auto i = static_cast<size_t> (ms * 0.001 * sampleRate);
        return i < curve.size() ? curve[i] : -300.0;
    }

    // First time the response comes within 20 dB of its peak, in ms, less
    // the convolvers' fixed block latency of 511 samples at the bank rate.
    double onsetMs() const
    {
        float peak = 0.0f;
        for (size_t i = 0; i < left.size(); ++i)
            peak = std::max ({ peak, std::abs (left[i]), std::abs (right[i]) });
        size_t i = 0;
        while (std::max (std::abs (left[i]), std::abs (right[i])) < 0.1f * peak)
            ++i;
        return 1000.0 * ((double) i / sampleRate - 511.0 / coreRate);
    }

    // Energy in the octave band around `centre` of the continuous-time response
    // the samples stand for: a unit impulse at rate fs carries 1 / fs of a
    // continuous unit impulse, so the response is scaled by fs.
    double bandEnergyDb (double centre) const
    {
        int order = 1;
        while ((size_t) 1 << order < left.size())
            ++order;
        const size_t size = (size_t) 1 << order;
        juce::dsp::FFT fft (order);
        double energy = 0.0;
        for (const auto* channel : { &left, &right })
        {
            std::vector<float> data (2 * size, 0.0f);
            std::copy (channel->begin(), channel->end(), data.begin());
            fft.performFrequencyOnlyForwardTransform (data.data());
            const double binHz = sampleRate / (double) size;
            for (size_t k = 1; k < size / 2; ++k)
            {
                const double hz = (double) k * binHz;
                if (hz >= centre / std::sqrt (2.0) && hz < centre * std::sqrt (2.0))
                    energy += (double) data[k] * data[k] * binHz;
            }
        }
        return 10.0 * std::log10 (energy);
    }
};

void reverbOnly (Processor& p)
{
    setNeutral (p);
}

Response impulseResponseAt (double sampleRate)
{
    auto p = makePrepared (sampleRate, reverbOnly);
    // Finish loading the response and settle the controls.
    processSilence (*p, std::max<size_t> (110000, (size_t) (0.2 * sampleRate)));

    Audio audio ((size_t) (3.0 * sampleRate));
    audio.left[0] = audio.right[0] = 1.0f;
    process (*p, audio);

    Response r;
    r.sampleRate = sampleRate;
    r.coreRate = sampleRate / core (*p).bank()->rateFactor();
    r.left = std::move (audio.left);
    r.right = std::move (audio.right);
    return r;
}
} // namespace

// With Mix 1, Modulate off and neutral tone, the reverb at every host rate
// matches 48 kHz: the same decay, onset and spectrum. The 44.1 kHz family at
// 88.2 and 176.4 kHz runs its core at 44.1 kHz.
TEST (Rates, EveryRateSoundsLike48kHz)
{
    const auto reference = impulseResponseAt (48000.0);
    const auto referenceCurve = reference.decayCurve();
    const double bands[] = { 125.0, 250.0, 500.0, 1000.0, 2000.0, 4000.0, 8000.0 };

    for (const double rate : { 22050.0, 32000.0, 44100.0, 88200.0, 96000.0, 176400.0, 192000.0 })
    {
        const auto response = impulseResponseAt (rate);
        const auto curve = response.decayCurve();

        double worstDecay = 0.0;
        for (double ms = 0.0; reference.decayAt (referenceCurve, ms) > -50.0; ms += 1.0)
            worstDecay = std::max (worstDecay, std::abs (response.decayAt (curve, ms) - reference.decayAt (referenceCurve, ms)));
        EXPECT_LE (worstDecay, 1.5) << rate << " Hz: energy decay curve";

        EXPECT_NEAR (response.onsetMs(), reference.onsetMs(), 0.5) << rate << " Hz: onset";

        for (const double band : bands)
            EXPECT_NEAR (response.bandEnergyDb (band), reference.bandEnergyDb (band), 1.5) << rate << " Hz: octave band " << band;
    }
}
