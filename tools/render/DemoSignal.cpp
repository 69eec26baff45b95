/*
 * Builds the demo phrase by adding separate sounds into one cleared stereo buffer and scaling the
 * sum at the end. Each snare hit runs its own noise generator and filter, while the voice is one
 * continuous oscillator whose pitch and filters chase the current entry of the note table. Times
 * are in seconds and are turned into sample indices with the caller's rate. The hits end by 2.5 s,
 * before the voice enters at 2.6 s, so the two never overlap.
 */
#include "DemoSignal.h"

#include <array>
#include <cmath>
#include <cstdint>

namespace
{
constexpr double twoPi = 6.283185307179586;

// Deterministic white noise in [-1, 1).
class Noise
{
public:
    // The seed must not be zero: the shifts and XORs would keep the state at zero, and every
    // sample would be -1.
    explicit Noise (std::uint32_t seed) : state (seed) {}

    float next() noexcept
    {
        state ^= state << 13;
        state ^= state >> 17;
        state ^= state << 5;
        // Maps the 32-bit state linearly onto the range: 0 gives -1, and 0x80000000 gives 0.
        return static_cast<float> (state) / 2147483648.0f - 1.0f;
    }

private:
    std::uint32_t state;
};

// Band-pass biquad (constant 0 dB peak gain), coefficients recomputed on demand.
class BandPass
{
public:
    // Replaces only the coefficients and keeps the filter's history, so it can be called between
    // samples while a sound is running.
    void setup (double frequency, double bandwidth, double sampleRate) noexcept
    {
        const auto w = twoPi * frequency / sampleRate;
        // This is sin(w) / 2Q with Q = frequency / bandwidth; 730 Hz with a bandwidth of 80 Hz
        // gives a Q of about 9.1.
        const auto alpha = std::sin (w) * 0.5 * bandwidth / frequency;
        const auto a0 = 1.0 + alpha;
        b0 = alpha / a0;
        a1 = -2.0 * std::cos (w) / a0;
        a2 = (1.0 - alpha) / a0;
    }

    double processed (double x) noexcept
    {
        // The x1 term is missing because its coefficient is zero in this filter, and that of x2 is
        // -b0.
        const auto y = b0 * x - b0 * x2 - a1 * y1 - a2 * y2;
        x2 = x1;
        x1 = x;
        y2 = y1;
        y1 = y;
        return y;
    }

private:
    double b0 = 0, a1 = 0, a2 = 0, x1 = 0, x2 = 0, y1 = 0, y2 = 0;
};

struct Hit
{
    double time, velocity, left, right;
};

constexpr std::array<Hit, 6> hits { {
    { 0.10, 1.00, 1.00, 0.80 },
    { 0.70, 1.00, 0.80, 1.00 },
    { 1.15, 0.35, 1.00, 0.80 },
    { 1.30, 1.00, 0.80, 1.00 },
    { 1.75, 0.45, 1.00, 0.80 },
    { 1.90, 0.90, 0.90, 0.90 },
} };

// One snare hit: a pitched drum body with a falling pitch plus band-passed noise (the wires).
void addSnare (juce::AudioBuffer<float>& out, const Hit& hit, std::uint32_t seed, double sampleRate)
{
    const auto start = static_cast<int> (hit.time * sampleRate);
    // Cuts the hit off at the buffer's end; a hit starting beyond it gets a negative length and
    // the loop does not run. After 0.6 s even the slowest decay, 0.11 s, is down to about 0.4 %.
    const auto length = juce::jmin (out.getNumSamples() - start, static_cast<int> (0.6 * sampleRate));
    Noise noise (seed);
    BandPass wires;
    wires.setup (4200.0, 5000.0, sampleRate);
    double phase = 0.0, overtonePhase = 0.0;

    for (int i = 0; i < length; ++i)
    {
        const auto t = i / sampleRate;
        const auto attack = juce::jmin (1.0, t / 0.0008);
        // Falls from 330 Hz towards 185 Hz, passing about 238 Hz after 12 ms. Because the pitch
        // moves, the phases are summed step by step, in cycles, rather than computed from t.
        const auto pitch = 185.0 + 145.0 * std::exp (-t / 0.012);
        phase += pitch / sampleRate;
        overtonePhase += 1.62 * pitch / sampleRate;
        const auto body = 0.65 * std::sin (twoPi * phase) * std::exp (-t / 0.045)
                        + 0.30 * std::sin (twoPi * overtonePhase) * std::exp (-t / 0.025);
        const auto wire = 0.9 * wires.processed (noise.next()) * std::exp (-t / 0.11);
        const auto sample = hit.velocity * attack * (body + wire);
        out.addSample (0, start + i, static_cast<float> (sample * hit.left));
        out.addSample (1, start + i, static_cast<float> (sample * hit.right));
    }
}

struct Vowel
{
    std::array<double, 3> frequency, gain;
};

constexpr Vowel vowelA { { 730.0, 1090.0, 2440.0 }, { 1.0, 0.50, 0.25 } };
constexpr Vowel vowelE { { 530.0, 1840.0, 2480.0 }, { 1.0, 0.35, 0.30 } };
constexpr Vowel vowelO { { 570.0, 840.0, 2410.0 }, { 1.0, 0.45, 0.20 } };
constexpr std::array<double, 3> formantBandwidth { 80.0, 100.0, 140.0 };

struct Note
{
    double start, frequency;
    const Vowel* vowel;
};

constexpr double phraseStart = 2.6;
constexpr double phraseEnd = 5.3;
// Must stay sorted by start time, as addVoice takes the last entry that has begun.
const std::array<Note, 5> notes { {
    { 2.60, 220.00, &vowelA },
    { 3.20, 277.18, &vowelE },
    { 3.70, 329.63, &vowelO },
    { 4.20, 293.66, &vowelA },
    { 4.75, 246.94, &vowelO },
} };

// Correction that rounds off the sawtooth's jump within one sample either side of the wrap, to
// reduce aliasing. It rises from 0 to 1 just before the wrap and from -1 to 0 just after, so the
// corrected saw passes through 0 there instead of leaping from 1 to -1. Expects phase in [0, 1)
// and a positive increment.
double polyBlep (double phase, double increment) noexcept
{
    if (phase < increment)
    {
        const auto t = phase / increment;
        return t + t - t * t - 1.0;
    }
    if (phase > 1.0 - increment)
    {
        const auto t = (phase - 1.0) / increment;
        return t * t + t + t + 1.0;
    }
    return 0.0;
}

// The sung line: a legato sawtooth whose pitch and formants glide from note to note.
void addVoice (juce::AudioBuffer<float>& out, double sampleRate)
{
    const auto first = static_cast<int> (phraseStart * sampleRate);
    const auto last = juce::jmin (out.getNumSamples(), static_cast<int> ((phraseEnd + 0.3) * sampleRate));
    // Share of the remaining distance covered per sample, for a 30 ms time constant at any rate:
    // 30 ms after the step from 220 to 277.18 Hz the pitch is near 256 Hz.
    const auto pitchGlide = 1.0 - std::exp (-1.0 / (0.03 * sampleRate));
    const auto formantGlide = 1.0 - std::exp (-1.0 / (0.05 * sampleRate));

    std::array<BandPass, 3> formants;
    auto frequency = notes[0].frequency;
    // A copy, since the glide below changes it and the table must stay as it is.
    auto vowel = *notes[0].vowel;
    double phase = 0.0;

    for (int i = first; i < last; ++i)
    {
        const auto t = i / sampleRate;
        // The first note is the fallback because truncating the start index can put t just below
        // phraseStart.
        const Note* note = &notes[0];
        for (const auto& n : notes)
            if (n.start <= t)
                note = &n;

        frequency += pitchGlide * (note->frequency - frequency);
        for (size_t k = 0; k < 3; ++k)
        {
            vowel.frequency[k] += formantGlide * (note->vowel->frequency[k] - vowel.frequency[k]);
            vowel.gain[k] += formantGlide * (note->vowel->gain[k] - vowel.gain[k]);
        }

        // Vibrato starts from nothing on each note and reaches 0.6 % after 0.3 s.
        const auto vibratoDepth = 0.006 * juce::jmin (1.0, (t - note->start) / 0.3);
        const auto increment = frequency * (1.0 + vibratoDepth * std::sin (twoPi * 5.3 * t)) / sampleRate;
        phase += increment;
        phase -= std::floor (phase);
        const auto saw = 2.0 * phase - 1.0 - polyBlep (phase, increment);

        double voiced = 0.0;
        for (size_t k = 0; k < 3; ++k)
        {
            // Recomputed for each sample because the formant frequencies glide.
            formants[k].setup (vowel.frequency[k], formantBandwidth[k], sampleRate);
            voiced += vowel.gain[k] * formants[k].processed (saw);
        }

        const auto fadeIn = juce::jmin (1.0, (t - phraseStart) / 0.06);
        // Full level until 5.3 s, half at 5.425 s and silent from 5.55 s, just before the loop
        // ends at 5.6 s.
        const auto fadeOut = juce::jlimit (0.0, 1.0, (phraseEnd + 0.25 - t) / 0.25);
        const auto sample = static_cast<float> (1.3 * fadeIn * fadeOut * voiced);
        out.addSample (0, i, sample);
        out.addSample (1, i, sample);
    }
}
} // namespace

juce::AudioBuffer<float> DemoSignal::generate (double sampleRate)
{
    juce::AudioBuffer<float> out (2, static_cast<int> (lengthSeconds * sampleRate));
    out.clear();

    std::uint32_t seed = 0x2545f491u;
    // The seed advances before each call, so every hit has its own noise, yet the sequence is the
    // same on every run. Unsigned overflow simply wraps.
    for (const auto& hit : hits)
        addSnare (out, hit, seed += 0x9e3779b9u, sampleRate);
    addVoice (out, sampleRate);

    // Peak at -6 dBFS.
    const auto peak = out.getMagnitude (0, out.getNumSamples());
    // A silent buffer is left alone, which avoids dividing by zero. One gain serves both channels,
    // so their balance is kept.
    if (peak > 0.0f)
        out.applyGain (0.5f / peak);
    return out;
}
