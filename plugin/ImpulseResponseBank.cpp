#include "plugin/PluginProcessor.h"

#include <BinaryData.h>
#include <juce_audio_formats/juce_audio_formats.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <memory>
#include <thread>

namespace
{
using ImpulseResponse = AudioPluginAudioProcessor::ImpulseResponse;

constexpr int partitionSize = 512;
constexpr int entryLength = partitionSize * 690; // 353,280 samples

static_assert (std::tuple_size<ImpulseResponse>::value * partitionSize == entryLength);

struct Recording
{
    const char* data;
    int size;
};

// The embedded recordings in bank order: plates 0..4, decay times 0..6 within each plate.
const std::array<Recording, 35>& recordings()
{
    static const std::array<Recording, 35> list { {
        { BinaryData::Black_1_sec_wav, BinaryData::Black_1_sec_wavSize },
        { BinaryData::Black_2_sec_wav, BinaryData::Black_2_sec_wavSize },
        { BinaryData::Black_2_5_sec_wav, BinaryData::Black_2_5_sec_wavSize },
        { BinaryData::Black_3_sec_wav, BinaryData::Black_3_sec_wavSize },
        { BinaryData::Black_4_sec_wav, BinaryData::Black_4_sec_wavSize },
        { BinaryData::Black_6_sec_wav, BinaryData::Black_6_sec_wavSize },
        { BinaryData::Black_8_sec_wav, BinaryData::Black_8_sec_wavSize },
        { BinaryData::Drum_1_sec_wav, BinaryData::Drum_1_sec_wavSize },
        { BinaryData::Drum_2_sec_wav, BinaryData::Drum_2_sec_wavSize },
        { BinaryData::Drum_2_5_sec_wav, BinaryData::Drum_2_5_sec_wavSize },
        { BinaryData::Drum_3_sec_wav, BinaryData::Drum_3_sec_wavSize },
        { BinaryData::Drum_4_sec_wav, BinaryData::Drum_4_sec_wavSize },
        { BinaryData::Drum_6_sec_wav, BinaryData::Drum_6_sec_wavSize },
        { BinaryData::Drum_8_sec_wav, BinaryData::Drum_8_sec_wavSize },
        { BinaryData::EMT_1_sec_wav, BinaryData::EMT_1_sec_wavSize },
        { BinaryData::EMT_2_sec_wav, BinaryData::EMT_2_sec_wavSize },
        { BinaryData::EMT_2_5_sec_wav, BinaryData::EMT_2_5_sec_wavSize },
        { BinaryData::EMT_3_sec_wav, BinaryData::EMT_3_sec_wavSize },
        { BinaryData::EMT_4_sec_wav, BinaryData::EMT_4_sec_wavSize },
        { BinaryData::EMT_6_sec_wav, BinaryData::EMT_6_sec_wavSize },
        { BinaryData::EMT_8_sec_wav, BinaryData::EMT_8_sec_wavSize },
        { BinaryData::Open_Large_1_sec_wav, BinaryData::Open_Large_1_sec_wavSize },
        { BinaryData::Open_Large_2_sec_wav, BinaryData::Open_Large_2_sec_wavSize },
        { BinaryData::Open_Large_2_5_sec_wav, BinaryData::Open_Large_2_5_sec_wavSize },
        { BinaryData::Open_Large_3_sec_wav, BinaryData::Open_Large_3_sec_wavSize },
        { BinaryData::Open_Large_4_sec_wav, BinaryData::Open_Large_4_sec_wavSize },
        { BinaryData::Open_Large_6_sec_wav, BinaryData::Open_Large_6_sec_wavSize },
        { BinaryData::Open_Large_8_sec_wav, BinaryData::Open_Large_8_sec_wavSize },
        { BinaryData::Stretched__Black_1_sec_wav, BinaryData::Stretched__Black_1_sec_wavSize },
        { BinaryData::Stretched__Black_2_sec_wav, BinaryData::Stretched__Black_2_sec_wavSize },
        { BinaryData::Stretched__Black_2_5_sec_wav, BinaryData::Stretched__Black_2_5_sec_wavSize },
        { BinaryData::Stretched__Black_3_sec_wav, BinaryData::Stretched__Black_3_sec_wavSize },
        { BinaryData::Stretched__Black_4_sec_wav, BinaryData::Stretched__Black_4_sec_wavSize },
        { BinaryData::Stretched__Black_6_sec_wav, BinaryData::Stretched__Black_6_sec_wavSize },
        { BinaryData::Stretched__Black_8_sec_wav, BinaryData::Stretched__Black_8_sec_wavSize },
    } };
    return list;
}

// The bank runs at fs / F. Below 80 kHz that is the host rate itself (F = 1); from 80 kHz up,
// F = 2^floor(log2(fs / 40 kHz)) keeps the bank between 40 and 80 kHz. A rate that is not a
// finite number of at least 80 kHz (including nonsense such as 0 or NaN) counts as low.
double rateFactorFor (double fs)
{
    if (! (fs >= 80000.0) || ! std::isfinite (fs))
        return 1.0;
    return std::exp2 (std::floor (std::log2 (fs / 40000.0)));
}

// The largest frame, in bytes, that JUCE's WAV reader can read.
constexpr juce::int64 largestReadableFrame = 480 * 3 * 4;

// Largest sample magnitude a recording may hold; far above any real response, far below
// what the interpolator's arithmetic could overflow.
constexpr float maxSampleMagnitude = 1.0e6f;

// Decodes a stereo WAV recording and resamples it by the ratio r = file rate / fs * factor
// with a fresh 5-point Lagrange interpolator per channel; the first M = L / r samples (at most
// the entry's length) go into the entries, the rest of each entry is zeroed. At r = 1 an entry
// is the recording delayed by the interpolator's two samples. Returns false, leaving the
// entries untouched, when the bytes are not a WAV file this can decode.
bool decodeRecording (const char* data, int size, double fs, double factor,
                      ImpulseResponse& left, ImpulseResponse& right)
{
    if (data == nullptr || size <= 0)
        return false;

    auto stream = std::make_unique<juce::MemoryInputStream> (data, (size_t) size, false);
    juce::WavAudioFormat format;
    std::unique_ptr<juce::AudioFormatReader> reader (format.createReaderFor (stream.get(), false));
    if (reader == nullptr)
        return false;
    stream.release(); // owned by the reader from here on

    const double fileRate = reader->sampleRate;
    if (! (fileRate > 0.0) || ! std::isfinite (fileRate) || reader->numChannels < 1)
        return false;

    // JUCE's WAV reader copies whole frames through a buffer of 5,760 bytes and loops forever
    // on a frame larger than that (over 1,920 channels of 24 bits). Where the reader derives
    // the sample width from the frame size it rounds the width down, hence the bound.
    const auto channels = (juce::int64) reader->numChannels;
    if ((channels * (juce::int64) reader->bitsPerSample + channels - 1) / 8 > largestReadableFrame)
        return false;

    const double ratio = fileRate / fs * factor;
    const double resampledLength = (double) reader->lengthInSamples / ratio;
    // Samples past the entry's end would be cut anyway, so they are never computed.
    const int produced = resampledLength >= (double) entryLength ? entryLength
                       : resampledLength > 0.0                    ? (int) resampledLength
                                                                  : 0;

    // Input the interpolator can pull for those samples, bounded by what the bytes can hold
    // (a damaged header may claim far more frames than the data has).
    const auto wanted = (juce::int64) std::ceil ((double) produced * ratio) + 4;
    const int frames = (int) std::max<juce::int64> (0, std::min ({ reader->lengthInSamples, wanted, (juce::int64) size }));

    juce::AudioBuffer<float> buffer (2, std::max (frames, 1));
    buffer.clear();
    reader->read (&buffer, 0, frames, 0, true, true);

    // Floating-point data may hold NaN, infinities or huge values, which the interpolator would
    // spread over the whole entry (and the convolver over all later output): such a recording
    // does not decode. Integer formats always land within +-1.
    for (int channel = 0; channel < 2; ++channel)
    {
        const float* samples = buffer.getReadPointer (channel);
        for (int i = 0; i < frames; ++i)
            if (! (std::abs (samples[i]) <= maxSampleMagnitude))
                return false;
    }

    for (int channel = 0; channel < 2; ++channel)
    {
        auto& entry = channel == 0 ? left : right;
        const float* input = buffer.getReadPointer (channel);
        int available = frames;
        int remaining = produced;
        juce::Interpolators::Lagrange interpolator;

        // Partition by partition; the interpolator carries its state across the calls, and
        // beyond the decoded input it is fed zeros rather than reading past the buffer (it
        // takes one sample even when told none are left, hence the single zero).
        static const float zero = 0.0f;
        for (auto& partition : entry)
        {
            const int count = std::min (remaining, partitionSize);
            if (count > 0)
            {
                const bool exhausted = available == 0;
                const int used = interpolator.process (ratio, exhausted ? &zero : input, partition.data(), count,
                                                       exhausted ? 1 : available, 0);
                if (! exhausted)
                {
                    input += std::min (used, available);
                    available = std::max (0, available - used);
                }
                remaining -= count;
            }
            std::fill (partition.begin() + count, partition.end(), 0.0f);
        }
    }
    return true;
}
} // namespace

template <typename Data, typename Size>
void AudioPluginAudioProcessor::load_ir (Data data, Size size, ImpulseResponse& left, ImpulseResponse& right)
{
    const double fs = getSampleRate();
    const double factor = rateFactorFor (fs);
    if (decodeRecording (data, (int) size, fs, factor, left, right))
        rateFactor = factor;
}

template void AudioPluginAudioProcessor::load_ir<const char*, int> (const char*, int, ImpulseResponse&, ImpulseResponse&);

void AudioPluginAudioProcessor::fill_IRs()
{
    fill_IRs ((int) std::clamp (std::thread::hardware_concurrency(), 1u, 4u));
}

void AudioPluginAudioProcessor::fill_IRs (int numThreads)
{
    const auto& list = recordings();
    auto entry = [this] (ImpulseResponseBank& bank, size_t index) -> ImpulseResponse&
    {
        return bank[index / numTimes][index % numTimes];
    };

    if (numThreads <= 1)
    {
        for (size_t i = 0; i < list.size(); ++i)
            load_ir (list[i].data, list[i].size, entry (irBankLeft, i), entry (irBankRight, i));
        return;
    }

    // Each recording fills its own two entries, so the threads share nothing but the job
    // counter; the longest recordings go first to keep the threads busy to the end. The rate
    // factor is written once afterwards, as the sequential calls of load_ir would leave it.
    std::array<size_t, 35> order;
    for (size_t i = 0; i < order.size(); ++i)
        order[i] = i;
    std::stable_sort (order.begin(), order.end(), [&] (size_t a, size_t b) { return list[a].size > list[b].size; });

    const double fs = getSampleRate();
    const double factor = rateFactorFor (fs);
    std::atomic<size_t> next { 0 };
    std::atomic<bool> anyDecoded { false };

    auto work = [&]
    {
        for (size_t job = next++; job < order.size(); job = next++)
        {
            const size_t i = order[job];
            if (decodeRecording (list[i].data, list[i].size, fs, factor, entry (irBankLeft, i), entry (irBankRight, i)))
                anyDecoded = true;
        }
    };

    std::vector<std::thread> helpers;
    try
    {
        for (int t = 1; t < numThreads; ++t)
            helpers.emplace_back (work);
    }
    catch (...)
    {
        // No more threads to be had: the ones running and this one share the work.
    }
    work();
    for (auto& helper : helpers)
        helper.join();

    if (anyDecoded)
        rateFactor = factor;
}
