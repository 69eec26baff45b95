#pragma once

#include "catalogue/PlateCatalogue.h"
#include "dsp/NonUniformConvolution.h"
#include "engine/CoreLayout.h"

#include <array>
#include <atomic>
#include <cstddef>
#include <functional>
#include <memory>
#include <mutex>
#include <vector>

namespace orvex
{
// One recording at the bank's rate, both channels, to its own end (its final fade included),
// and the partition spectra of its tails (the samples after the heads', coreLayout), which
// every core at the bank's rate that plays it reads instead of transforming its own.
struct Response
{
    std::vector<float> left, right;
    std::array<KernelSpectra, 2> tails;

    std::size_t length() const noexcept { return left.size(); }
};

// The catalogue's recordings at one host rate, each decoded (and resampled where the rate
// asks for it) the first time some instance selects it, then kept read-only: every
// instance at that rate reads the same bank (see shared()), so a recording in use is never
// decoded twice, and a bank lives as long as any instance at its rate. An entry is a few
// megabytes and takes a few tens of milliseconds to decode.
//
// Releasing: an instance holds the entries it reads (acquire / release). An entry no one
// has held at sweepsBeforeRelease sweeps in a row (releaseUnused, which the loader calls
// every few seconds: about half a minute) is freed, and decoded again if it is selected
// again. An entry held is never freed: release takes the entry out of sight first and
// frees it only if no one has acquired it meanwhile, and acquire counts itself before it
// looks, so the two cannot miss each other.
//
// Threading: find(), acquire() and release() are lock-free and may be called from audio
// threads; load() and releaseUnused() work under the bank's lock and may be called from
// any other thread at once. An entry is never written once published.
class ImpulseResponseBank
{
public:
    // Nothing is decoded until an entry is asked for.
    explicit ImpulseResponseBank (double sampleRate);
    ~ImpulseResponseBank();

    // The bank for this rate, shared with every caller while any of them holds it.
    static std::shared_ptr<ImpulseResponseBank> shared (double sampleRate);

    // The bank holds its responses at the host rate divided by this factor (1 below
    // 80 kHz, then a power of two that keeps the bank between 40 and 80 kHz).
    double rateFactor() const noexcept { return factor; }
    // The longest entry this bank can hold, in samples at its rate: what a convolver
    // must be prepared for.
    std::size_t longestLength() const noexcept { return longest; }
    // What the cores' tail convolvers at this bank's rate are prepared for: the layout
    // every entry's tail spectra are made for.
    const coreLayout::Tails& tailLayout() const noexcept { return tails; }

    // The entry if its samples have been decoded, else nullptr; whether its tail spectra
    // are made too (they are made just after the samples). Lock-free: for the audio thread.
    const Response* find (int plate, int time) const noexcept;
    bool tailsReady (int plate, int time) const noexcept;
    // The entry if its samples have been decoded, counted as held until release(); else
    // nullptr (nothing held). Lock-free.
    const Response* acquire (int plate, int time) noexcept;
    void release (int plate, int time) noexcept;

    // Frees the entries no one has held at this many calls of releaseUnused in a row.
    static constexpr int sweepsBeforeRelease = 6;
    void releaseUnused();
    // The whole entry, decoded and its tail spectra made now if no one has yet (waiting
    // for that work where it is under way); nullptr when its recording does not decode.
    // Not for the audio thread.
    const Response* load (int plate, int time);
    // The same but for the tail spectra, which are left to a later load().
    const Response* loadSamples (int plate, int time);
    // For a bank of one's own that no engine reads yet: the entry, loaded, its samples
    // rewritten by `edit` (at most longestLength() long), then its tail spectra made again.
    // It is never released.
    void rewrite (int plate, int time, const std::function<void (Response&)>& edit);

    // The factor for a host rate; a rate that is not a finite number of at least 80 kHz counts as low.
    static double rateFactorFor (double sampleRate) noexcept;
    // Samples an entry holds for a recording of `frames` frames resampled by file rate / bank rate.
    static std::size_t entryLength (double frames, double ratio) noexcept;

    // Decodes a stereo WAV recording into an entry resampled to sampleRate / factor.
    // Returns false, leaving the entry untouched, when the bytes do not decode.
    static bool decode (const char* data, int size, double sampleRate, double factor, Response& entry);

private:
    static std::size_t index (int plate, int time) noexcept { return (std::size_t) catalogue::recordingIndex (plate, time); }
    void makeTailSpectra (Response& entry) const;
    // Under `decoding`: the entry's samples, decoded and published if they were not yet.
    const Response* decodeEntry (int plate, int time);

    double rate = 0.0;
    double factor = 1.0;
    std::size_t longest = 0;
    coreLayout::Tails tails;
    std::mutex decoding;
    std::array<std::unique_ptr<Response>, catalogue::numRecordings> owned; // written under `decoding`
    std::array<std::atomic<const Response*>, catalogue::numRecordings> published {};
    std::array<std::atomic<bool>, catalogue::numRecordings> tailsPublished {};
    std::array<std::atomic<int>, catalogue::numRecordings> holders {};
    std::array<int, catalogue::numRecordings> unusedSweeps {}; // under `decoding`
    std::array<bool, catalogue::numRecordings> kept {};        // rewritten: never released
};
} // namespace orvex
