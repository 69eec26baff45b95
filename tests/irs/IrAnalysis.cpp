/*
 * Turns the bytes of a 24-bit WAV into samples and measures a stereo impulse response: decay,
 * level, arrival, correlation, flutter, tail peaks and echo density. The analysis object
 * transforms both channels once, when built; a band query weights those stored spectra, transforms
 * back and leaves the object unchanged. The free functions work on plain sample vectors, and those
 * that take an onset count their windows from it, so onsetIndex comes first. FFTW plans are made
 * and destroyed under one shared mutex but executed outside it, so several threads can measure at
 * once.
 */
#include "IrAnalysis.h"

#include "DecayAnalysis.h"

#include <fftw3.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <iterator>

#include "FftwPlanning.h"
#include <mutex>

namespace irtest
{
namespace
{

// Little-endian read of n bytes, at most 4: 0x10 0x27 gives 0x2710 = 10000. The range is not
// checked here, so callers must ensure that at + n lies within b.
std::uint32_t le (const std::vector<std::uint8_t>& b, size_t at, int n)
{
    std::uint32_t v = 0;
    for (int i = 0; i < n; ++i)
        v |= std::uint32_t (b[at + (size_t) i]) << (8 * i);
    return v;
}

// Unscaled real transform of x, zero-padded to n, as n/2 + 1 interleaved re/im pairs. x must not
// be longer than n, since the copy is unchecked.
std::vector<double> forward (const std::vector<double>& x, int n)
{
    std::vector<double> in ((size_t) n, 0.0);
    std::copy (x.begin(), x.end(), in.begin());
    std::vector<double> out ((size_t) (n / 2 + 1) * 2);
    fftw_plan plan;
    {
        // FFTW's planner is not thread-safe while execution is, so the lock ends before the
        // transform runs.
        std::lock_guard<std::mutex> lock (orvex::plate::fftwPlannerMutex());
        // FFTW_ESTIMATE plans without overwriting the arrays; a measuring flag would destroy the
        // input already copied in.
        plan = fftw_plan_dft_r2c_1d (n, in.data(), reinterpret_cast<fftw_complex*> (out.data()), FFTW_ESTIMATE);
    }
    fftw_execute (plan);
    std::lock_guard<std::mutex> lock (orvex::plate::fftwPlannerMutex());
    fftw_destroy_plan (plan);
    return out;
}

// In-place complex inverse transform (unscaled) of interleaved re/im values.
void inverseComplex (std::vector<double>& z)
{
    const int n = (int) z.size() / 2;
    auto* data = reinterpret_cast<fftw_complex*> (z.data());
    fftw_plan plan;
    {
        std::lock_guard<std::mutex> lock (orvex::plate::fftwPlannerMutex());
        plan = fftw_plan_dft_1d (n, data, data, FFTW_BACKWARD, FFTW_ESTIMATE);
    }
    fftw_execute (plan);
    std::lock_guard<std::mutex> lock (orvex::plate::fftwPlannerMutex());
    fftw_destroy_plan (plan);
}

// Samples from .. to-1 of x, zeros outside it.
std::vector<double> segment (const std::vector<double>& x, long from, long to)
{
    std::vector<double> out ((size_t) std::max (0L, to - from), 0.0);
    // Clipping both ends lets callers ask for ranges that overrun x: with from = -2, x[0] lands in
    // out[2].
    for (long i = std::max (0L, from); i < std::min ((long) x.size(), to); ++i)
        out[(size_t) (i - from)] = x[(size_t) i];
    return out;
}

// No mean is subtracted, so this is correlation about zero, and a constant offset counts as
// likeness. b must be at least as long as a; a silent channel gives 0/0, which is NaN.
double pearson (const std::vector<double>& a, const std::vector<double>& b)
{
    double ab = 0, aa = 0, bb = 0;
    for (size_t i = 0; i < a.size(); ++i)
    {
        ab += a[i] * b[i];
        aa += a[i] * a[i];
        bb += b[i] * b[i];
    }
    return ab / std::sqrt (aa * bb);
}
} // namespace

// A file that cannot be opened gives an empty vector, which parseWav24 returns as not valid.
std::vector<std::uint8_t> readFileBytes (const std::string& path)
{
    std::ifstream in (path, std::ios::binary);
    return { std::istreambuf_iterator<char> (in), std::istreambuf_iterator<char>() };
}

// Walks the chunks in file order; valid is set only by a data chunk that follows a format chunk
// declaring 24 bits and one or two channels. Header fields may be filled even when valid is false.
StereoWav parseWav24 (const std::vector<std::uint8_t>& b)
{
    StereoWav wav;
    if (b.size() < 12 || std::string (b.begin(), b.begin() + 4) != "RIFF" || std::string (b.begin() + 8, b.begin() + 12) != "WAVE")
        return wav;

    size_t at = 12;
    bool haveFormat = false;
    while (at + 8 <= b.size())
    {
        const std::string tag (b.begin() + (long) at, b.begin() + (long) at + 4);
        const size_t size = le (b, at + 4, 4);
        const size_t body = at + 8;
        // A chunk that claims more bytes than remain ends the parse, which keeps the reads below
        // within b.
        if (body + size > b.size())
            return wav;
        if (tag == "fmt " && size >= 16)
        {
            wav.formatTag = (int) le (b, body, 2);
            wav.channels = (int) le (b, body + 2, 2);
            wav.sampleRate = (int) le (b, body + 4, 4);
            wav.blockAlign = (int) le (b, body + 12, 2);
            wav.bitsPerSample = (int) le (b, body + 14, 2);
            haveFormat = true;
        }
        else if (tag == "data" && haveFormat && wav.bitsPerSample == 24 && (wav.channels == 1 || wav.channels == 2))
        {
            // Integer division drops a trailing partial frame: 20 bytes at 6 per frame give 3
            // frames.
            const size_t frames = size / (size_t) wav.blockAlign;
            for (size_t f = 0; f < frames; ++f)
            {
                for (int c = 0; c < wav.channels; ++c)
                {
                    std::uint32_t raw = le (b, body + f * (size_t) wav.blockAlign + 3 * (size_t) c, 3);
                    // Moving bit 23 up to the sign bit and shifting back extends the sign:
                    // 0xFFFFFF becomes -1, and 0x800000 becomes -8388608, which scales to -1.0.
                    const std::int32_t value = std::int32_t (raw << 8) >> 8;
                    (c == 0 ? wav.left : wav.right).push_back (value / 8388608.0);
                }
            }
            // Mono is duplicated so that both channels have equal length, as the analysis expects.
            if (wav.channels == 1)
                wav.right = wav.left;
            wav.valid = true;
        }
        // RIFF pads chunks to an even length: a size of 5 moves on by 6, or the next tag would be
        // read one byte early.
        at = body + size + (size & 1);
    }
    return wav;
}

// The transform size and the length of band signals come from the left channel, so both channels
// must have the same length.
ImpulseResponseAnalysis::ImpulseResponseAnalysis (const std::vector<double>& l, const std::vector<double>& r, double fs)
    : left (l), right (r), sampleRate (fs)
{
    // A quarter second of zero padding keeps the zero-phase band filters from wrapping the
    // onset's ringing onto the end of the tail.
    fftSize = orvex::plate::nextFastSize ((int) left.size() + (int) (0.25 * fs));
    spectrumLeft = forward (left, fftSize);
    spectrumRight = forward (right, fftSize);
}

// The gain is real, so the filter has zero phase and does not delay one band against another;
// bandArrival relies on this.
std::vector<double> ImpulseResponseAnalysis::bandSignal (int channel, double centreHz, int passes) const
{
    const auto& spectrum = channel == 0 ? spectrumLeft : spectrumRight;
    std::vector<double> filtered (spectrum.size());
    for (size_t k = 0; k < spectrum.size() / 2; ++k)
    {
        // The band response is a power, and the exponent makes it an amplitude: a power of 0.25
        // gives a gain of 0.5 in one pass and 0.25 in two. Dividing by fftSize undoes the scaling
        // of the unnormalised round trip.
        const double gain = std::pow (orvex::plate::octaveBandPower (double (k) * sampleRate / fftSize, centreHz), 0.5 * passes) / fftSize;
        filtered[2 * k] = spectrum[2 * k] * gain;
        filtered[2 * k + 1] = spectrum[2 * k + 1] * gain;
    }
    std::vector<double> out ((size_t) fftSize);
    fftw_plan plan;
    {
        std::lock_guard<std::mutex> lock (orvex::plate::fftwPlannerMutex());
        // A complex-to-real transform may overwrite its input, so it runs on the filtered copy and
        // never on the stored spectra.
        plan = fftw_plan_dft_c2r_1d (fftSize, reinterpret_cast<fftw_complex*> (filtered.data()), out.data(), FFTW_ESTIMATE);
    }
    fftw_execute (plan);
    {
        std::lock_guard<std::mutex> lock (orvex::plate::fftwPlannerMutex());
        fftw_destroy_plan (plan);
    }
    out.resize (left.size());
    return out;
}

// Backward integration: each curve point holds the energy still to come in both channels, which
// gives a smooth falling curve for the T30 fit instead of the jagged squared signal.
double ImpulseResponseAnalysis::bandDecay (double centreHz) const
{
    const auto l = bandSignal (0, centreHz);
    const auto r = bandSignal (1, centreHz);
    std::vector<double> curve (l.size());
    double sum = 0.0;
    // The decrement sits in the condition so that the unsigned index reaches 0 without wrapping.
    for (size_t i = l.size(); i-- > 0;)
    {
        sum += l[i] * l[i] + r[i] * r[i];
        curve[i] = sum;
    }
    // Dividing by the total starts the curve at 0 dB; the floor keeps the logarithm finite where
    // no energy remains.
    for (auto& c : curve)
        c = 10.0 * std::log10 (std::max (c, 1.0e-300) / sum);
    return orvex::plate::decayTimeT30 (curve.data(), curve.size(), 1.0 / sampleRate);
}

double ImpulseResponseAnalysis::correlation() const { return pearson (left, right); }

double ImpulseResponseAnalysis::bandCorrelation (double centreHz) const
{
    return pearson (bandSignal (0, centreHz), bandSignal (1, centreHz));
}

// Mean level of both channels in back-to-back windows. A remainder is dropped: at 48 kHz, 0.05 s
// is 2400 samples, so 10000 samples give 4 levels. Silence reads -300 dB.
std::vector<double> ImpulseResponseAnalysis::envelopeDb (double windowSeconds) const
{
    const size_t window = (size_t) std::lround (windowSeconds * sampleRate);
    std::vector<double> levels;
    for (size_t start = 0; start + window <= left.size(); start += window)
    {
        double e = 0.0;
        for (size_t i = start; i < start + window; ++i)
            e += left[i] * left[i] + right[i] * right[i];
        levels.push_back (10.0 * std::log10 (std::max (e / (2.0 * (double) window), 1.0e-30)));
    }
    return levels;
}

double ImpulseResponseAnalysis::energyLeft() const
{
    double e = 0.0;
    for (double x : left)
        e += x * x;
    return e;
}

double ImpulseResponseAnalysis::energyRight() const
{
    double e = 0.0;
    for (double x : right)
        e += x * x;
    return e;
}

// Seconds from the onset until the band's short-time energy first reaches a tenth (-10 dB) of its
// early maximum, in whichever channel gets there first. The result can be negative, because a
// zero-phase filter also rings before the event.
double ImpulseResponseAnalysis::bandArrival (double centreHz, std::size_t onset) const
{
    const size_t width = std::max<size_t> (1, (size_t) std::lround (0.00025 * sampleRate));
    const size_t directWindow = onset + (size_t) std::lround (0.03 * sampleRate);
    double earliest = 1.0e9;
    for (int channel = 0; channel < 2; ++channel)
    {
        // Two passes steepen the band edges, so that energy from neighbouring bands is less likely
        // to trip the threshold.
        const auto x = bandSignal (channel, centreHz, 2);
        std::vector<double> smoothed (x.size(), 0.0);
        double running = 0.0, largest = 0.0;
        for (size_t i = 0; i < x.size(); ++i)
        {
            running += x[i] * x[i];
            if (i >= width)
                running -= x[i - width] * x[i - width];
            smoothed[i] = running;
            // The reference stops 30 ms after the onset, so a later build-up cannot raise the
            // threshold.
            if (i <= directWindow)
                largest = std::max (largest, running);
        }
        for (size_t i = 0; i < smoothed.size(); ++i)
            if (smoothed[i] >= 0.1 * largest)
            {
                earliest = std::min (earliest, (double (i) - double (onset)) / sampleRate);
                break;
            }
    }
    return earliest;
}

// This is summed energy, not a mean, so levels compare only between calls with the same duration.
double ImpulseResponseAnalysis::bandLevelDb (double centreHz, double seconds) const
{
    const auto l = bandSignal (0, centreHz);
    const auto r = bandSignal (1, centreHz);
    const size_t count = std::min (l.size(), (size_t) std::lround (seconds * sampleRate));
    double e = 0.0;
    for (size_t i = 0; i < count; ++i)
        e += l[i] * l[i] + r[i] * r[i];
    return 10.0 * std::log10 (std::max (e, 1.0e-300));
}

//==============================================================================
std::size_t onsetIndex (const std::vector<double>& left, const std::vector<double>& right, double sampleRate)
{
    // A trailing window of 0.5 ms, 24 samples at 48 kHz, steadies the energy against single
    // samples.
    const size_t width = std::max<size_t> (1, (size_t) std::lround (0.0005 * sampleRate));
    std::vector<double> average (left.size());
    double running = 0.0, largest = 0.0;
    for (size_t i = 0; i < left.size(); ++i)
    {
        running += left[i] * left[i] + right[i] * right[i];
        if (i >= width)
            running -= left[i - width] * left[i - width] + right[i - width] * right[i - width];
        average[i] = running;
        largest = std::max (largest, running);
    }
    // The onset is the end of the first window within 30 dB of the loudest one. Silence returns 0
    // here, since 0 meets a threshold of 0.
    for (size_t i = 0; i < average.size(); ++i)
        if (average[i] >= 1.0e-3 * largest)
            return i;
    return 0;
}

// Searches for repetition from 20 ms to 1 s after the onset: the result is the highest
// autocorrelation envelope and its lag, where 1 would mean a perfect repeat.
Flutter flutter (const std::vector<double>& left, const std::vector<double>& right, double sampleRate, std::size_t onset)
{
    const long from = (long) onset + std::lround (0.02 * sampleRate);
    const long to = (long) onset + std::lround (1.0 * sampleRate);
    // At least twice the segment length, so that the circular autocorrelation does not fold long
    // lags onto short ones.
    const int n = orvex::plate::nextFastSize (2 * int (to - from));

    // The autocorrelation's spectrum is the power spectrum: average the channels' normalised
    // power spectra, then keep the positive frequencies (doubled) for the analytic signal.
    std::vector<double> analytic (2 * (size_t) n, 0.0);
    for (const auto* channel : { &left, &right })
    {
        const auto x = segment (*channel, from, to);
        double energy = 0.0;
        for (double v : x)
            energy += v * v;
        if (energy <= 0.0)
            continue;
        const auto spectrum = forward (x, n);
        for (int k = 0; k <= n / 2; ++k)
        {
            const double power = spectrum[2 * (size_t) k] * spectrum[2 * (size_t) k] + spectrum[2 * (size_t) k + 1] * spectrum[2 * (size_t) k + 1];
            // 0 Hz and the Nyquist bin have no negative-frequency twin, so they are not doubled.
            const double weight = (k == 0 || 2 * k == n) ? 1.0 : 2.0;
            // By Parseval the powers of all bins sum to energy * n, so each channel contributes
            // 0.5 at lag 0 and two sounding channels give 1.
            analytic[2 * (size_t) k] += 0.5 * weight * power / (energy * n);
        }
    }
    inverseComplex (analytic);

    Flutter result { 0.0, 0.0 };
    const long firstLag = std::lround (0.005 * sampleRate), lastLag = std::lround (0.5 * sampleRate);
    // Starting at 5 ms skips the main peak around lag 0, which would otherwise always win.
    for (long lag = firstLag; lag <= lastLag && lag < n; ++lag)
    {
        // The magnitude ignores the phase of the repeat, so an inverted echo counts as much as an
        // upright one.
        const double envelope = std::hypot (analytic[2 * (size_t) lag], analytic[2 * (size_t) lag + 1]);
        if (envelope > result.peak)
            result = { envelope, double (lag) / sampleRate };
    }
    return result;
}

TailSpectrum lateTailSpectrum (const std::vector<double>& left, const std::vector<double>& right, double sampleRate,
                               std::size_t onset, double nominalSeconds)
{
    // The window scales with the decay time: for 2 s at 48 kHz it runs from 24000 to 57600 samples
    // after the onset, unless the response ends sooner.
    const long from = (long) onset + std::lround (0.25 * nominalSeconds * sampleRate);
    const long to = std::min ((long) left.size(), (long) onset + std::lround (0.6 * nominalSeconds * sampleRate));
    const long length = to - from;
    if (length < 16)
        return { 0, 0.0 };
    int n = 1;
    while (n < length)
        n *= 2;
    // The extra doubling samples the spectrum more finely, so a peak between two bins loses less
    // height: 33600 samples give n = 131072.
    n *= 2;

    const double binHz = sampleRate / n;
    const int lowBin = (int) std::ceil (100.0 / binHz), highBin = (int) std::floor (2000.0 / binHz);

    // Third-octave medians on a grid of 1/24 octave; each bin takes the nearest grid point's.
    const double gridStep = std::pow (2.0, 1.0 / 24.0), halfThird = std::pow (2.0, 1.0 / 6.0);
    // 100 Hz maps to 0, 200 Hz to 24 and 2000 Hz to 104, so the table below holds 105 medians.
    auto gridIndex = [&] (double hertz) { return (int) std::lround (std::log (hertz / 100.0) / std::log (gridStep)); };

    TailSpectrum result { 0, 0.0 };
    std::vector<double> bandPowers;
    for (const auto* channel : { &left, &right })
    {
        auto x = segment (*channel, from, to);
        // A Hann window fades both cut ends to zero; otherwise strong bins would leak widely and
        // lift the medians that peaks are judged against.
        for (long i = 0; i < length; ++i)
            x[(size_t) i] *= 0.5 * (1.0 - std::cos (2.0 * M_PI * double (i) / double (length - 1)));
        const auto spectrum = forward (x, n);
        std::vector<double> power ((size_t) n / 2 + 1);
        for (size_t k = 0; k < power.size(); ++k)
            power[k] = spectrum[2 * k] * spectrum[2 * k] + spectrum[2 * k + 1] * spectrum[2 * k + 1];

        std::vector<double> medians ((size_t) gridIndex (2000.0) + 1);
        for (size_t g = 0; g < medians.size(); ++g)
        {
            const double centre = 100.0 * std::pow (gridStep, double (g));
            const int a = (int) std::ceil (centre / halfThird / binHz), b = (int) std::floor (centre * halfThird / binHz);
            std::vector<double> values (power.begin() + a, power.begin() + b + 1);
            // The median hardly moves for a lone peak, whereas a mean would let the peak raise its
            // own reference.
            std::nth_element (values.begin(), values.begin() + (long) values.size() / 2, values.end());
            medians[g] = values[values.size() / 2];
        }

        for (int k = lowBin; k <= highBin; ++k)
        {
            const double p = power[(size_t) k];
            bandPowers.push_back (p);
            const double median = medians[(size_t) std::clamp (gridIndex (k * binHz), 0, (int) medians.size() - 1)];
            // A peak is a local maximum more than 20 dB above its median. Mixing > and >= counts
            // two equal neighbouring bins once. Both channels add to the count, so one resonance
            // in both counts twice.
            if (p > power[(size_t) k - 1] && p >= power[(size_t) k + 1] && p > 100.0 * median)
                ++result.narrowPeaks;
        }
    }

    std::sort (bandPowers.begin(), bandPowers.end(), std::greater<double>());
    double total = 0.0, top = 0.0;
    // The strongest 1 % of both channels' bins together, but at least one: 250 values give 2.
    const size_t topCount = std::max<size_t> (1, bandPowers.size() / 100);
    for (size_t i = 0; i < bandPowers.size(); ++i)
    {
        total += bandPowers[i];
        if (i < topCount)
            top += bandPowers[i];
    }
    result.topBinsShare = total > 0.0 ? top / total : 0.0;
    return result;
}

// Compares the weighted share of samples beyond one RMS with the share in Gaussian noise: about 1
// means dense, noise-like sound, while a few separate echoes score far lower.
double echoDensity (const std::vector<double>& left, const std::vector<double>& right, double sampleRate, long centre)
{
    const long half = std::lround (0.01 * sampleRate);
    std::vector<double> window ((size_t) (2 * half + 1));
    double sum = 0.0;
    // Dividing by half + 1 keeps the outermost weights above zero, so all samples of the window
    // count.
    for (long j = -half; j <= half; ++j)
        sum += window[(size_t) (j + half)] = 0.5 * (1.0 + std::cos (M_PI * double (j) / double (half + 1)));
    for (auto& w : window)
        w /= sum;

    // The share of a normal distribution beyond one standard deviation, about 0.317.
    const double gaussianShare = std::erfc (1.0 / std::sqrt (2.0));
    double density = 0.0;
    for (const auto* channel : { &left, &right })
    {
        const auto x = segment (*channel, centre - half, centre + half + 1);
        double meanSquare = 0.0;
        for (size_t i = 0; i < x.size(); ++i)
            meanSquare += window[i] * x[i] * x[i];
        const double rms = std::sqrt (meanSquare);
        double above = 0.0;
        // The strict comparison gives a silent channel, with an RMS of 0, a density of 0.
        for (size_t i = 0; i < x.size(); ++i)
            if (std::abs (x[i]) > rms)
                above += window[i];
        density += 0.5 * above / gaussianShare;
    }
    return density;
}

// Tries centres 1 ms apart, up to 1 s after the onset, and returns the first offset that reaches
// level. -1 means none did, so callers must rule out a negative result before testing an upper
// limit.
double echoDensityReach (const std::vector<double>& left, const std::vector<double>& right, double sampleRate,
                         std::size_t onset, double level)
{
    const long step = std::lround (0.001 * sampleRate);
    for (long offset = 0; offset <= (long) sampleRate && (long) onset + offset < (long) left.size(); offset += step)
        if (echoDensity (left, right, sampleRate, (long) onset + offset) >= level)
            return double (offset) / sampleRate;
    return -1.0;
}
} // namespace irtest
