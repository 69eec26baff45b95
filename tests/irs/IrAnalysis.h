#pragma once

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

private:
    std::vector<double> bandSignal (int channel, double centreHz) const;

    std::vector<double> left, right;
    double sampleRate;
    int fftSize;
    std::vector<double> spectrumLeft, spectrumRight; // interleaved re/im, fftSize / 2 + 1 bins
};
} // namespace irtest
