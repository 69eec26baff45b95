#include "engine/ImpulseResponseBank.h"

#include "catalogue/ResourceNames.h"

#include <BinaryData.h>
#include <juce_audio_formats/juce_audio_formats.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <map>
#include <memory>
#include <mutex>
#include <thread>

namespace orvex
{
namespace
{
constexpr int entryLength = partitionSize * responsePartitions; // 353,280 samples
// The Lagrange interpolator's output lags its input by this many samples.
constexpr int interpolatorDelay = 2;

// The embedded recording of a bank entry, found by the name the resources give its file.
struct Recording
{
    const char* data = nullptr;
    int size = 0;
};

Recording recording (int index)
{
    const auto fileName = catalogue::recordingFileName (index / catalogue::numTimes, index % catalogue::numTimes);
    Recording r;
    r.data = BinaryData::getNamedResource (orvex::binarydata::resourceName (fileName).c_str(), r.size);
    return r;
}

// The bank runs at fs / F. Below 80 kHz that is the host rate itself (F = 1); from 80 kHz up,
// F = 2^floor(log2(fs / 40 kHz)) keeps the bank between 40 and 80 kHz. A rate that is not a
// finite number of at least 80 kHz (including nonsense such as 0 or NaN) counts as low.
} // namespace

double ImpulseResponseBank::rateFactorFor (double fs) noexcept
{
    if (! (fs >= 80000.0) || ! std::isfinite (fs))
        return 1.0;
    return std::exp2 (std::floor (std::log2 (fs / 40000.0)));
}

namespace
{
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
} // namespace

bool ImpulseResponseBank::decode (const char* data, int size, double fs, double factor,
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
        if (ratio == 1.0)
        {
            // What the interpolator gives at this ratio, without its arithmetic: the
            // recording two samples late (most rates the bank is made at land here).
            float* samples = entry[0].data();
            std::fill_n (samples, (std::size_t) entryLength, 0.0f);
            const int copied = std::max (0, std::min (produced - interpolatorDelay, available));
            std::copy_n (input, copied, samples + interpolatorDelay);
            continue;
        }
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

ImpulseResponseBank::ImpulseResponseBank (double fs, int numThreads) : entries ((size_t) catalogue::numRecordings)
{
    if (numThreads <= 0)
        numThreads = (int) std::clamp (std::thread::hardware_concurrency(), 1u, 4u);

    const double wantedFactor = rateFactorFor (fs);
    auto decodeEntry = [&] (int i)
    {
        const auto r = recording (i);
        auto& entry = entries[(size_t) i];
        return decode (r.data, r.size, fs, wantedFactor, entry.left, entry.right);
    };

    std::atomic<bool> anyDecoded { false };
    if (numThreads <= 1)
    {
        for (int i = 0; i < catalogue::numRecordings; ++i)
            if (decodeEntry (i))
                anyDecoded = true;
    }
    else
    {
        // Each recording fills its own entry, so the threads share nothing but the job
        // counter; the longest recordings go first to keep the threads busy to the end.
        std::array<int, catalogue::numRecordings> order;
        for (int i = 0; i < catalogue::numRecordings; ++i)
            order[(size_t) i] = i;
        std::stable_sort (order.begin(), order.end(), [] (int a, int b) { return recording (a).size > recording (b).size; });

        std::atomic<size_t> next { 0 };
        auto work = [&]
        {
            for (size_t job = next++; job < order.size(); job = next++)
                if (decodeEntry (order[job]))
                    anyDecoded = true;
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
    }

    if (anyDecoded)
        factor = wantedFactor;
}

std::shared_ptr<const ImpulseResponseBank> ImpulseResponseBank::shared (double sampleRate)
{
    // Holders keep a bank alive; the registry only finds it. The lock is held while
    // decoding, so instances prepared at once at the same rate decode once.
    static std::mutex lock;
    static std::map<double, std::weak_ptr<const ImpulseResponseBank>> banks;

    const std::scoped_lock hold (lock);
    auto& slot = banks[sampleRate];
    if (auto bank = slot.lock())
        return bank;

    auto bank = std::make_shared<const ImpulseResponseBank> (sampleRate);
    slot = bank;
    // Rates no longer in use leave no empty slots behind.
    for (auto it = banks.begin(); it != banks.end();)
        it = it->second.expired() ? banks.erase (it) : std::next (it);
    return bank;
}
} // namespace orvex
