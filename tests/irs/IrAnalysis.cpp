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

std::uint32_t le (const std::vector<std::uint8_t>& b, size_t at, int n)
{
    std::uint32_t v = 0;
    for (int i = 0; i < n; ++i)
        v |= std::uint32_t (b[at + (size_t) i]) << (8 * i);
    return v;
}

std::vector<double> forward (const std::vector<double>& x, int n)
{
    std::vector<double> in ((size_t) n, 0.0);
    std::copy (x.begin(), x.end(), in.begin());
    std::vector<double> out ((size_t) (n / 2 + 1) * 2);
    fftw_plan plan;
    {
        std::lock_guard<std::mutex> lock (plate::fftwPlannerMutex());
        plan = fftw_plan_dft_r2c_1d (n, in.data(), reinterpret_cast<fftw_complex*> (out.data()), FFTW_ESTIMATE);
    }
    fftw_execute (plan);
    std::lock_guard<std::mutex> lock (plate::fftwPlannerMutex());
    fftw_destroy_plan (plan);
    return out;
}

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

std::vector<std::uint8_t> readFileBytes (const std::string& path)
{
    std::ifstream in (path, std::ios::binary);
    return { std::istreambuf_iterator<char> (in), std::istreambuf_iterator<char>() };
}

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
            const size_t frames = size / (size_t) wav.blockAlign;
            for (size_t f = 0; f < frames; ++f)
            {
                for (int c = 0; c < wav.channels; ++c)
                {
                    std::uint32_t raw = le (b, body + f * (size_t) wav.blockAlign + 3 * (size_t) c, 3);
                    const std::int32_t value = std::int32_t (raw << 8) >> 8;
                    (c == 0 ? wav.left : wav.right).push_back (value / 8388608.0);
                }
            }
            if (wav.channels == 1)
                wav.right = wav.left;
            wav.valid = true;
        }
        at = body + size + (size & 1);
    }
    return wav;
}

ImpulseResponseAnalysis::ImpulseResponseAnalysis (const std::vector<double>& l, const std::vector<double>& r, double fs)
    : left (l), right (r), sampleRate (fs)
{
    // A quarter second of zero padding keeps the zero-phase band filters from wrapping the
    // onset's ringing onto the end of the tail.
    fftSize = plate::nextFastSize ((int) left.size() + (int) (0.25 * fs));
    spectrumLeft = forward (left, fftSize);
    spectrumRight = forward (right, fftSize);
}

std::vector<double> ImpulseResponseAnalysis::bandSignal (int channel, double centreHz) const
{
    const auto& spectrum = channel == 0 ? spectrumLeft : spectrumRight;
    std::vector<double> filtered (spectrum.size());
    for (size_t k = 0; k < spectrum.size() / 2; ++k)
    {
        const double gain = std::sqrt (plate::octaveBandPower (double (k) * sampleRate / fftSize, centreHz)) / fftSize;
        filtered[2 * k] = spectrum[2 * k] * gain;
        filtered[2 * k + 1] = spectrum[2 * k + 1] * gain;
    }
    std::vector<double> out ((size_t) fftSize);
    fftw_plan plan;
    {
        std::lock_guard<std::mutex> lock (plate::fftwPlannerMutex());
        plan = fftw_plan_dft_c2r_1d (fftSize, reinterpret_cast<fftw_complex*> (filtered.data()), out.data(), FFTW_ESTIMATE);
    }
    fftw_execute (plan);
    {
        std::lock_guard<std::mutex> lock (plate::fftwPlannerMutex());
        fftw_destroy_plan (plan);
    }
    out.resize (left.size());
    return out;
}

double ImpulseResponseAnalysis::bandDecay (double centreHz) const
{
    const auto l = bandSignal (0, centreHz);
    const auto r = bandSignal (1, centreHz);
    std::vector<double> curve (l.size());
    double sum = 0.0;
    for (size_t i = l.size(); i-- > 0;)
    {
        sum += l[i] * l[i] + r[i] * r[i];
        curve[i] = sum;
    }
    for (auto& c : curve)
        c = 10.0 * std::log10 (std::max (c, 1.0e-300) / sum);
    return plate::decayTimeT30 (curve.data(), curve.size(), 1.0 / sampleRate);
}

double ImpulseResponseAnalysis::correlation() const { return pearson (left, right); }

double ImpulseResponseAnalysis::bandCorrelation (double centreHz) const
{
    return pearson (bandSignal (0, centreHz), bandSignal (1, centreHz));
}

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
} // namespace irtest
