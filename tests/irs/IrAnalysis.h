#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

// Objective measurements of a stereo impulse response, for checking the rendered plates.
namespace irtest
{
struct StereoWav
{
    int formatTag = 0, channels = 0, sampleRate = 0, bitsPerSample = 0, blockAlign = 0;
    std::vector<double> left, right; // full scale 1.0
    bool valid = false;
};

std::vector<std::uint8_t> readFileBytes (const std::string& path);

// Parses a RIFF/WAVE file of 24-bit integer PCM with one or two channels.
StereoWav parseWav24 (const std::vector<std::uint8_t>& bytes);

class ImpulseResponseAnalysis
{
public:
    ImpulseResponseAnalysis (const std::vector<double>& left, const std::vector<double>& right, double sampleRate);

    // T30 of an octave band (both channels' energy together), by Schroeder integration.
    double bandDecay (double centreHz) const;

    // Mean T30 of the 500 Hz and 1 kHz octave bands.
    double midBandDecay() const { return 0.5 * (bandDecay (500.0) + bandDecay (1000.0)); }

    // Pearson correlation of left and right, broadband or within an octave band.
    double correlation() const;
    double bandCorrelation (double centreHz) const;

    // Level in dB of each window's energy (both channels), for windows of windowSeconds.
    std::vector<double> envelopeDb (double windowSeconds) const;

    double energyLeft() const;
    double energyRight() const;

    // When the band's direct sound arrives, in seconds after the onset: the first time the
    // octave band's energy (filtered twice, so that a loud neighbouring band does not leak
    // in; 0.25 ms moving average) reaches -10 dB re its largest value within
    // 30 ms of the onset, at the earlier of the two pickups.
    double bandArrival (double centreHz, std::size_t onset) const;

    // Level in dB of each octave band (both channels' energy) within the first `seconds`.
    double bandLevelDb (double centreHz, double seconds) const;

private:
    // The channel through the octave filter, applied `passes` times (zero phase).
    std::vector<double> bandSignal (int channel, double centreHz, int passes = 1) const;

    std::vector<double> left, right;
    double sampleRate;
    int fftSize;
    std::vector<double> spectrumLeft, spectrumRight; // interleaved re/im, fftSize / 2 + 1 bins
};

//==============================================================================
// Measures of the qualities a listener hears in a plate's response. `onset` is a sample index.

// The first sample at which the 0.5 ms moving average of the summed left and right energy
// reaches -30 dB re its largest value.
std::size_t onsetIndex (const std::vector<double>& left, const std::vector<double>& right, double sampleRate);

struct Flutter
{
    double peak;       // largest normalised autocorrelation envelope
    double lagSeconds; // where it stands
};

// Periodicity of the response: the Hilbert envelope of the autocorrelation (normalised, both
// channels averaged) of the signal from 20 ms to 1 s after the onset, largest over lags 5..500 ms.
Flutter flutter (const std::vector<double>& left, const std::vector<double>& right, double sampleRate, std::size_t onset);

struct TailSpectrum
{
    int narrowPeaks;     // local maxima more than 20 dB above their third-octave median, both channels
    double topBinsShare; // share of the band's energy held by its strongest 1 % of bins
};

// Ringing: the Hann-windowed spectrum of the late tail (0.25 to 0.6 of the nominal time after
// the onset, zero-padded to twice the next power of two) between 100 Hz and 2 kHz.
TailSpectrum lateTailSpectrum (const std::vector<double>& left, const std::vector<double>& right, double sampleRate,
                               std::size_t onset, double nominalSeconds);

// Normalised echo density (Abel and Huang) of the 20 ms Hann window centred on sample
// `centre`, averaged over the channels: 1 for Gaussian noise, near 0 for sparse clicks.
double echoDensity (const std::vector<double>& left, const std::vector<double>& right, double sampleRate, long centre);

// Seconds after the onset of the first window centre (1 ms steps, within the first second)
// whose echo density reaches `level`; negative if none does.
double echoDensityReach (const std::vector<double>& left, const std::vector<double>& right, double sampleRate,
                         std::size_t onset, double level = 0.9);
} // namespace irtest
