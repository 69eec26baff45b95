#pragma once

#include "catalogue/PlateCatalogue.h"

#include <array>
#include <atomic>
#include <cstddef>
#include <memory>
#include <mutex>
#include <vector>

namespace orvex
{
// The convolvers' partition at the bank's rate: the heads' block and the plug-in's latency.
inline constexpr int partitionSize = 512;

// One recording at the bank's rate, both channels, to its own end (its final fade included).
struct Response
{
    std::vector<float> left, right;

    std::size_t length() const noexcept { return left.size(); }
};

// The catalogue's recordings at one host rate, each decoded (and resampled where the rate
// asks for it) the first time some instance selects it, then kept read-only until the bank
// goes: every instance at that rate reads the same bank (see shared()), so a recording in
// use is never decoded twice, and a bank lives as long as any instance at its rate. An
// entry is a few megabytes and takes a few tens of milliseconds to decode.
//
// Threading: find() is lock-free and may be called from audio threads; load() decodes
// under the bank's lock and may be called from any other thread at once. An entry, once
// published, is never written or freed while the bank lives, so readers hold no lock.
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

    // The entry if it has been decoded, else nullptr. Lock-free: for the audio thread.
    const Response* find (int plate, int time) const noexcept;
    // The entry, decoded now if no one has decoded it yet (waiting for a decode of it that
    // is under way); nullptr when its recording does not decode. Not for the audio thread.
    const Response* load (int plate, int time);
    // For a bank of one's own that no engine reads yet: the entry, loaded, to rewrite.
    Response& writable (int plate, int time);

    // The factor for a host rate; a rate that is not a finite number of at least 80 kHz counts as low.
    static double rateFactorFor (double sampleRate) noexcept;
    // Samples an entry holds for a recording of `frames` frames resampled by file rate / bank rate.
    static std::size_t entryLength (double frames, double ratio) noexcept;

    // Decodes a stereo WAV recording into an entry resampled to sampleRate / factor.
    // Returns false, leaving the entry untouched, when the bytes do not decode.
    static bool decode (const char* data, int size, double sampleRate, double factor, Response& entry);

private:
    static std::size_t index (int plate, int time) noexcept { return (std::size_t) catalogue::recordingIndex (plate, time); }

    double rate = 0.0;
    double factor = 1.0;
    std::size_t longest = 0;
    std::mutex decoding;
    std::array<std::unique_ptr<Response>, catalogue::numRecordings> owned; // written under `decoding`
    std::array<std::atomic<const Response*>, catalogue::numRecordings> published {};
};
} // namespace orvex
