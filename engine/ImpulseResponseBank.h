#pragma once

#include "catalogue/PlateCatalogue.h"

#include <array>
#include <memory>
#include <vector>

namespace orvex
{
// The length of every response the engine convolves with: 690 partitions of 512 samples.
inline constexpr int partitionSize = 512;
inline constexpr int responsePartitions = 690;

// One channel of one impulse response, partition by partition in time order.
using ImpulseResponse = std::array<std::array<float, partitionSize>, responsePartitions>;

// The catalogue's recordings decoded at one host rate, read-only once made. Every
// instance of the plug-in at that rate reads the same bank (see shared()): it is
// about 100 MB, and decoding it costs a third of a second.
//
// Threading: shared() may be called from any thread at once; a bank is never written
// after its constructor returns, so any number of audio threads may read it.
class ImpulseResponseBank
{
public:
    // Decodes every recording for the host rate `sampleRate`, spread over numThreads
    // threads (all joined before it returns); 0 takes the machine's cores, at most four.
    explicit ImpulseResponseBank (double sampleRate, int numThreads = 0);

    // The bank for this rate, decoded by the first caller and shared with every caller
    // while any of them holds it; freed with the last holder.
    static std::shared_ptr<const ImpulseResponseBank> shared (double sampleRate);

    // The bank holds its responses at the host rate divided by this factor (1 below
    // 80 kHz, then a power of two that keeps the bank between 40 and 80 kHz); 0 when no
    // recording decoded.
    double rateFactor() const noexcept { return factor; }

    const ImpulseResponse& left (int plate, int time) const noexcept { return entries[index (plate, time)].left; }
    const ImpulseResponse& right (int plate, int time) const noexcept { return entries[index (plate, time)].right; }
    // A bank of one's own (not a shared one) may be rewritten before an engine is given it.
    ImpulseResponse& left (int plate, int time) noexcept { return entries[index (plate, time)].left; }
    ImpulseResponse& right (int plate, int time) noexcept { return entries[index (plate, time)].right; }

    // The factor for a host rate; a rate that is not a finite number of at least 80 kHz counts as low.
    static double rateFactorFor (double sampleRate) noexcept;

    // Decodes a stereo WAV recording into two entries, resampled to sampleRate / factor.
    // Returns false, leaving both entries untouched, when the bytes do not decode.
    static bool decode (const char* data, int size, double sampleRate, double factor,
                        ImpulseResponse& left, ImpulseResponse& right);

private:
    struct Entry
    {
        ImpulseResponse left {}, right {};
    };

    static std::size_t index (int plate, int time) noexcept
    {
        return (std::size_t) catalogue::recordingIndex (plate, time);
    }

    std::vector<Entry> entries;
    double factor = 0.0;
};
} // namespace orvex
