#include "engine/ImpulseResponseBank.h"

#include "catalogue/ResourceNames.h"

#include "PlateIrGenerator.h"

#include <BinaryData.h>
#include <juce_audio_formats/juce_audio_formats.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <map>
#include <memory>
#include <mutex>

#if defined(__linux__)
 #include <sys/mman.h>
 #include <unistd.h>
#endif

namespace orvex
{
namespace
{
// The Lagrange interpolator's output lags its input by this many samples.
constexpr int interpolatorDelay = 2;

// The embedded recording of a bank entry, found by the name the resources give its file.
struct Recording
{
    const char* data = nullptr;
    int size = 0;
};

// The embedded bytes of a recording, once decoded, are not read again: on Linux their pages
// leave the process's resident memory (they are the plug-in file's, unwritten, and would
// come back from it if read).
void releasePages (const char* data, int size) noexcept
{
   #if defined(__linux__)
    const auto page = (std::uintptr_t) sysconf (_SC_PAGESIZE);
    const auto begin = ((std::uintptr_t) data + page - 1) / page * page;
    const auto end = ((std::uintptr_t) data + (std::uintptr_t) std::max (size, 0)) / page * page;
    if (end > begin)
        madvise ((void*) begin, end - begin, MADV_DONTNEED);
   #else
    juce::ignoreUnused (data, size);
   #endif
}

Recording recording (ResponseKey step)
{
    const auto fileName = catalogue::recordingFileName (step.plate, step.step());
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

// JUCE's WAV reader allocates every chunk before the audio at the size its header claims
// (gigabytes, from four bytes) and loops over what a cue chunk claims to hold. Such a file
// does not decode: every chunk before the data must fit the bytes there are. The data chunk
// itself may claim more (the reader gives zeros past the bytes, and `frames` below is bounded).
bool chunksFitTheBytes (const char* data, int size) noexcept
{
    const auto* bytes = reinterpret_cast<const unsigned char*> (data);
    const auto word = [bytes] (int at) { return (std::uint32_t) bytes[at] | (std::uint32_t) bytes[at + 1] << 8
                                                | (std::uint32_t) bytes[at + 2] << 16 | (std::uint32_t) bytes[at + 3] << 24; };
    if (size < 12 || (std::memcmp (data, "RIFF", 4) != 0 && std::memcmp (data, "RF64", 4) != 0)
        || std::memcmp (data + 8, "WAVE", 4) != 0)
        return true; // not a WAV file: the reader says so itself
    for (juce::int64 at = 12; at + 8 <= size;)
    {
        if (std::memcmp (data + at, "data", 4) == 0)
            return true;
        const juce::int64 length = word ((int) at + 4);
        if (length > size - (at + 8))
            return false;
        at += 8 + length + (length & 1);
    }
    return true;
}

// No entry runs longer than this at the bank's rate (the longest recording lasts 8.62 s).
constexpr double longestEntrySeconds = 16.0;

// Largest sample magnitude a recording may hold; far above any real response, far below
// what the interpolator's arithmetic could overflow.
constexpr float maxSampleMagnitude = 1.0e6f;

// Decodes a stereo WAV recording and resamples it by the ratio r = file rate / fs * factor
// with a fresh 5-point Lagrange interpolator per channel, fed zeros past the recording's end:
// the entry holds M = L / r + 2 samples, the whole recording behind the interpolator's delay
// of two. At r = 1 an entry is the recording delayed by those two samples. Returns false,
// leaving the entry untouched, when the bytes are not a WAV file this can decode.
} // namespace

std::size_t ImpulseResponseBank::entryLength (double frames, double ratio) noexcept
{
    const double resampled = frames / ratio;
    return (resampled > 0.0 ? (std::size_t) resampled : 0) + interpolatorDelay;
}

bool ImpulseResponseBank::decode (const char* data, int size, double fs, double factor, Response& entry)
{
    if (data == nullptr || size <= 0 || ! (fs > 0.0) || ! std::isfinite (fs) || ! (factor >= 1.0)
        || ! chunksFitTheBytes (data, size))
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
    // Input bounded by the frames the bytes can hold (a damaged header may claim far more
    // than the data has: the reader gives zeros past the data).
    const auto bytesPerFrame = std::max<juce::int64> (1, channels * (juce::int64) reader->bitsPerSample / 8);
    const int frames = (int) std::max<juce::int64> (0, std::min (reader->lengthInSamples, (juce::int64) size / bytesPerFrame));
    // A recording whose header claims a tiny rate would otherwise ask for gigabytes.
    const auto produced = std::min (entryLength ((double) frames, ratio), (std::size_t) (longestEntrySeconds * fs / factor));

    // At ratio 1 (most rates the bank is made at) what the interpolator would give is the
    // recording two samples late: it is read straight into the entry, so that decoding
    // touches no more fresh memory than the entry itself. Otherwise into an input buffer.
    const bool direct = ratio == 1.0;
    Response decoded;
    std::array<std::vector<float>, 2> input;
    std::array<float*, 2> destination {};
    const int toRead = direct ? std::min (frames, (int) produced - interpolatorDelay) : frames;
    for (std::size_t channel = 0; channel < 2; ++channel)
    {
        auto& samples = channel == 0 ? decoded.left : decoded.right;
        if (direct)
        {
            samples.assign (produced, 0.0f);
            destination[channel] = samples.data() + interpolatorDelay;
        }
        else
        {
            input[channel].assign ((std::size_t) std::max (frames, 1), 0.0f);
            destination[channel] = input[channel].data();
        }
    }
    reader->read (destination.data(), 2, 0, toRead);
    if (reader->numChannels == 1)
        std::copy_n (destination[0], toRead, destination[1]);

    // Floating-point data may hold NaN, infinities or huge values, which the interpolator would
    // spread over the whole entry (and the convolver over all later output): such a recording
    // does not decode. Integer formats always land within +-1.
    for (const float* samples : destination)
        for (int i = 0; i < toRead; ++i)
            if (! (std::abs (samples[i]) <= maxSampleMagnitude))
                return false;

    if (! direct)
    {
        for (std::size_t channel = 0; channel < 2; ++channel)
        {
            auto& samples = channel == 0 ? decoded.left : decoded.right;
            samples.assign (produced, 0.0f);
            // Past the recording's end the interpolator feeds itself zeros (and reads the
            // buffer's single zero when there are no frames at all).
            juce::Interpolators::Lagrange interpolator;
            interpolator.process (ratio, input[channel].data(), samples.data(), (int) produced, frames, 0);
        }
    }
    entry = std::move (decoded);
    return true;
}

ImpulseResponseBank::ImpulseResponseBank (double fs, std::size_t madeBytesBound)
    : rate (fs), factor (rateFactorFor (fs)), madeBound (madeBytesBound)
{
    // Between two steps a response is no longer than the longer of the two.
    const double ratio = catalogue::recordingRate / fs * factor;
    for (const auto& plate : catalogue::recordingFrames)
        for (int frames : plate)
            longest = std::max (longest, entryLength (frames, ratio));
    tails = coreLayout::tails (fs / factor, (std::size_t) factor, longest);
}

void ImpulseResponseBank::makeTailSpectra (Response& entry) const
{
    const std::size_t head = std::min (coreLayout::headLength, entry.length());
    for (std::size_t channel = 0; channel < 2; ++channel)
    {
        const auto& samples = channel == 0 ? entry.left : entry.right;
        entry.tails[channel] = KernelSpectra (samples.data() + head, samples.size() - head, tails.length, tails.first, tails.largest);
    }
}

ImpulseResponseBank::~ImpulseResponseBank() = default;

const Response* ImpulseResponseBank::find (ResponseKey key) const noexcept
{
    return published[index (key)].load (std::memory_order_acquire);
}

bool ImpulseResponseBank::tailsReady (ResponseKey key) const noexcept
{
    return tailsPublished[index (key)].load (std::memory_order_acquire);
}

// Counted first, looked at after (both sequentially consistent, as freeIfUnheld's hiding
// and counting): either the sweep sees the count, or this sees the entry hidden.
const Response* ImpulseResponseBank::acquire (ResponseKey key) noexcept
{
    const auto i = index (key);
    holders[i].fetch_add (1);
    const Response* entry = published[i].load();
    if (entry == nullptr)
        holders[i].fetch_sub (1);
    return entry;
}

void ImpulseResponseBank::release (ResponseKey key) noexcept
{
    holders[index (key)].fetch_sub (1);
}

bool ImpulseResponseBank::freeIfUnheld (std::size_t i)
{
    if (owned[i] == nullptr || kept[i] || holders[i].load() > 0)
        return false;
    const bool tailsWereReady = tailsPublished[i].load();
    published[i].store (nullptr);
    tailsPublished[i].store (false);
    if (holders[i].load() > 0)
    {
        published[i].store (owned[i].get());
        tailsPublished[i].store (tailsWereReady);
        return false;
    }
    owned[i].reset();
    unusedSweeps[i] = 0;
    entryBytes[i] = 0;
    return true;
}

void ImpulseResponseBank::releaseUnused()
{
    const std::scoped_lock hold (decoding);
    for (std::size_t i = 0; i < owned.size(); ++i)
    {
        if (owned[i] == nullptr || kept[i] || holders[i].load() > 0)
            unusedSweeps[i] = 0;
        else if (++unusedSweeps[i] >= sweepsBeforeRelease)
            freeIfUnheld (i);
    }
    keepMadeWithinBound();
}

std::size_t ImpulseResponseBank::madeBytes() const
{
    const std::scoped_lock hold (decoding);
    return madeTotal();
}

std::size_t ImpulseResponseBank::madeTotal() const noexcept
{
    std::size_t total = 0;
    for (auto bytes : entryBytes)
        total += bytes;
    return total;
}

void ImpulseResponseBank::keepMadeWithinBound()
{
    std::size_t total = madeTotal();
    while (total > madeBound)
    {
        std::size_t oldest = numEntries;
        for (std::size_t i = 0; i < numEntries; ++i)
            if (entryBytes[i] > 0 && ! kept[i] && holders[i].load() == 0 && unusedSweeps[i] > 0
                && (oldest == numEntries || unusedSweeps[i] > unusedSweeps[oldest]))
                oldest = i;
        if (oldest == numEntries)
            return; // all in use, or made since the last sweep for someone about to use them
        const auto bytes = entryBytes[oldest];
        if (freeIfUnheld (oldest))
            total -= bytes;
        else
            return; // taken up meanwhile: in use
    }
}

const Response* ImpulseResponseBank::loadSamples (ResponseKey key)
{
    if (const auto* entry = find (key))
        return entry;
    std::unique_lock lock (decoding);
    return makeEntry (key, lock);
}

const Response* ImpulseResponseBank::makeEntry (ResponseKey key, std::unique_lock<std::mutex>& lock)
{
    const auto i = index (key);
    if (owned[i] != nullptr)
        return owned[i].get();

    auto entry = std::make_unique<Response>();
    if (key.step() >= 0)
    {
        const auto r = recording (key);
        if (! decode (r.data, r.size, rate, factor, *entry))
            return nullptr;
        releasePages (r.data, r.size);
    }
    else
    {
        // Up to a second of work: others may load, sweep or make another meanwhile. The
        // same key always gives the same samples, so whoever publishes first wins.
        lock.unlock();
        const auto made = plate::renderResponse (key);
        lock.lock();
        if (owned[i] != nullptr)
            return owned[i].get();
        if (! decode (reinterpret_cast<const char*> (made.wav.data()), (int) made.wav.size(), rate, factor, *entry))
            return nullptr;
        entryBytes[i] = 2 * entry->length() * sizeof (float);
    }
    owned[i] = std::move (entry);
    unusedSweeps[i] = 0;
    // The heads can start on the samples while the tails' spectra are made.
    published[i].store (owned[i].get(), std::memory_order_release);
    return owned[i].get();
}

const Response* ImpulseResponseBank::load (ResponseKey key)
{
    // (A sweep may hide the entry between these two looks: then it is made again below.)
    if (tailsReady (key))
        if (const auto* entry = find (key))
            return entry;
    std::unique_lock lock (decoding);
    const auto i = index (key);
    if (makeEntry (key, lock) == nullptr)
        return nullptr;
    auto& slot = owned[i];
    if (! tailsPublished[i].load (std::memory_order_relaxed))
    {
        makeTailSpectra (*slot);
        tailsPublished[i].store (true, std::memory_order_release);
        if (entryBytes[i] > 0)
        {
            entryBytes[i] = 2 * slot->length() * sizeof (float) + slot->tails[0].bytes() + slot->tails[1].bytes();
            keepMadeWithinBound();
        }
    }
    return slot.get();
}

void ImpulseResponseBank::rewrite (ResponseKey key, const std::function<void (Response&)>& edit)
{
    load (key);
    const std::scoped_lock hold (decoding);
    const auto i = index (key);
    auto& slot = owned[i];
    if (slot == nullptr)
        slot = std::make_unique<Response>();
    kept[i] = true;
    entryBytes[i] = 0;
    edit (*slot);
    slot->left.resize (std::min (slot->left.size(), longest));
    slot->right.resize (slot->left.size());
    makeTailSpectra (*slot);
    published[i].store (slot.get(), std::memory_order_release);
    tailsPublished[i].store (true, std::memory_order_release);
}

std::shared_ptr<ImpulseResponseBank> ImpulseResponseBank::shared (double sampleRate)
{
    // Holders keep a bank alive; the registry only finds it.
    static std::mutex lock;
    static std::map<double, std::weak_ptr<ImpulseResponseBank>> banks;

    const std::scoped_lock hold (lock);
    auto& slot = banks[sampleRate];
    if (auto bank = slot.lock())
        return bank;

    auto bank = std::make_shared<ImpulseResponseBank> (sampleRate);
    slot = bank;
    // Rates no longer in use leave no empty slots behind.
    for (auto it = banks.begin(); it != banks.end();)
        it = it->second.expired() ? banks.erase (it) : std::next (it);
    return bank;
}
} // namespace orvex
