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
using catalogue::ResponseKey;

// One response at the bank's rate, both channels, to its own end (its final fade included),
// and the partition spectra of its tails (the samples after the heads', coreLayout), which
// every core at the bank's rate that plays it reads instead of transforming its own.
struct Response
{
    std::vector<float> left, right;
    std::array<KernelSpectra, 2> tails;

    std::size_t length() const noexcept { return left.size(); }
};

// The plates' responses at one host rate, each made (and resampled where the rate asks for
// it) the first time some instance selects it, then kept read-only: every instance at that
// rate reads the same bank (see shared()), so a response in use is never made twice, and a
// bank lives as long as any instance at its rate. An entry is a few megabytes. A step's
// entry is its recording, decoded in a few tens of milliseconds; any other decay time is
// synthesised by the plate model (catalogue::ResponseKey), in up to a second.
//
// Releasing: an instance holds the entries it reads (acquire / release). An entry no one
// has held at sweepsBeforeRelease sweeps in a row (releaseUnused, which the loader calls
// every few seconds: about half a minute) is freed, and made again if it is selected
// again. The synthesised entries are also kept within a bound together (defaultMadeBytes,
// about sixteen of 8 s at 48 kHz): beyond it, those no one has held at the last sweep go
// at once, the longest unheld first (entries made since, for an instance about to take
// them, and entries in use stay). An entry held is never freed: release takes the entry
// out of sight first and frees it only if no one has acquired it meanwhile, and acquire
// counts itself before it looks, so the two cannot miss each other.
//
// Threading: find(), acquire() and release() are lock-free and may be called from audio
// threads; load() and releaseUnused() work under the bank's lock (a synthesis runs outside
// it) and may be called from any other thread at once. An entry is never written once
// published.
class ImpulseResponseBank
{
public:
    // Nothing is decoded until an entry is asked for.
    // What the synthesised entries may take together, samples and spectra.
    static constexpr std::size_t defaultMadeBytes = std::size_t (160) << 20;
    explicit ImpulseResponseBank (double sampleRate, std::size_t madeBytesBound = defaultMadeBytes);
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
    const Response* find (ResponseKey key) const noexcept;
    bool tailsReady (ResponseKey key) const noexcept;
    // The entry if its samples have been decoded, counted as held until release(); else
    // nullptr (nothing held). Lock-free.
    const Response* acquire (ResponseKey key) noexcept;
    void release (ResponseKey key) noexcept;

    // Frees the entries no one has held at this many calls of releaseUnused in a row.
    static constexpr int sweepsBeforeRelease = 6;
    void releaseUnused();
    // What the synthesised entries take now.
    std::size_t madeBytes() const;
    // The whole entry, made and its tail spectra made now if no one has yet (waiting
    // for that work where it is under way); nullptr when its recording does not decode.
    // Not for the audio thread.
    const Response* load (ResponseKey key);
    // The same but for the tail spectra, which are left to a later load().
    const Response* loadSamples (ResponseKey key);
    // For a bank of one's own that no engine reads yet: the entry, loaded, its samples
    // rewritten by `edit` (at most longestLength() long), then its tail spectra made again.
    // It is never released.
    void rewrite (ResponseKey key, const std::function<void (Response&)>& edit);

    // The factor for a host rate; a rate that is not a finite number of at least 80 kHz counts as low.
    static double rateFactorFor (double sampleRate) noexcept;
    // Samples an entry holds for a recording of `frames` frames resampled by file rate / bank rate.
    static std::size_t entryLength (double frames, double ratio) noexcept;

    // Decodes a stereo WAV recording into an entry resampled to sampleRate / factor.
    // Returns false, leaving the entry untouched, when the bytes do not decode.
    static bool decode (const char* data, int size, double sampleRate, double factor, Response& entry);

private:
    static std::size_t index (ResponseKey key) noexcept { return (std::size_t) catalogue::responseIndex (key); }
    void makeTailSpectra (Response& entry) const;
    // The entry's samples, made and published if they were not yet: a recording decoded
    // under `decoding`, a synthesis made before taking it.
    const Response* makeEntry (ResponseKey key, std::unique_lock<std::mutex>& lock);
    // Under `decoding`: frees entry i if no one holds it (true), hiding it first.
    bool freeIfUnheld (std::size_t i);
    // Under `decoding`: what the synthesised entries take.
    std::size_t madeTotal() const noexcept;
    // Under `decoding`: frees unheld synthesised entries, longest unheld first, while
    // they take more than madeBound.
    void keepMadeWithinBound();

    double rate = 0.0;
    double factor = 1.0;
    std::size_t longest = 0;
    std::size_t madeBound;
    coreLayout::Tails tails;
    mutable std::mutex decoding;
    static constexpr auto numEntries = (std::size_t) catalogue::numResponses;
    std::array<std::unique_ptr<Response>, numEntries> owned; // written under `decoding`
    std::array<std::atomic<const Response*>, numEntries> published {};
    std::array<std::atomic<bool>, numEntries> tailsPublished {};
    std::array<std::atomic<int>, numEntries> holders {};
    std::array<int, numEntries> unusedSweeps {};         // under `decoding`
    std::array<bool, numEntries> kept {};                // rewritten: never released
    std::array<std::size_t, numEntries> entryBytes {};   // synthesised entries' sizes, under `decoding`
};
} // namespace orvex
