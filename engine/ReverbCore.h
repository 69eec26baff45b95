#pragma once

#include "dsp/NonUniformConvolution.h"
#include "dsp/ProcessSetup.h"
#include "dsp/StereoSample.h"
#include "dsp/Vibrato.h"
#include "engine/ImpulseResponseBank.h"
#include "engine/ResponseLoader.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <memory>

namespace orvex
{
// How the core spreads a switch. At the bank's rate the heads' transforms spread over
// headSpread samples, the tails' over tailSpread, each part fading over fadeSamples, the tails'
// partitions growing to largestPartition. At a core rate of host / factor all four shrink by
// the factor, so that a switch takes about the same host time at every rate.
namespace coreSwitch
{
inline constexpr std::size_t headSpread = 1024;
inline constexpr std::size_t tailSpread = 32768;
inline constexpr std::size_t fadeSamples = 4096;
inline constexpr std::size_t largestPartition = coreLayout::largestTailPartition;
// The largest factor between host and core rate the bound below covers: host rates below 640 kHz.
inline constexpr std::size_t largestFactor = 8;

// From a selection until the new response is wholly in, in host samples, at a factor: the
// heads' switch, then the tails' (each NonUniformConvolution::longestSwitch), and a tick.
constexpr std::uint64_t hostSamples (std::size_t factor) noexcept
{
    constexpr auto tick = NonUniformConvolution::tick;
    const auto fade = std::max (fadeSamples / factor, tick);
    const auto heads = NonUniformConvolution::longestSwitch ((std::size_t) partitionSize, std::max (headSpread / factor, tick), fade);
    const auto tails = NonUniformConvolution::longestSwitch (largestPartition / factor, tailSpread / factor, fade);
    return factor * (heads + tails + tick);
}
static_assert (hostSamples (1) <= hostSamples (2) && hostSamples (2) <= hostSamples (4)
                   && hostSamples (4) <= hostSamples (largestFactor),
               "the largest factor's switch is the longest");
// The tails' largest partition stays above their first (1,024 at most) at every factor.
static_assert (largestPartition / largestFactor >= 2 * (std::size_t) partitionSize, "the tails' partitions as hostSamples takes them");
} // namespace coreSwitch

// The reverb itself: the input convolved with the selected plate's response, its first
// 2,048 samples in the heads (512-sample partitions: the plug-in's latency), the rest in
// the tails, whose output is lined up behind the heads' and slowly pitch-modulated. Runs
// at the bank's rate: every host sample below 80 kHz, else every factor-th sample (the
// others give silence, zero-stuffed).
//
// The convolvers read the selected entry in place from the bank: the heads its samples,
// the tails the partition spectra the bank made for every core at its rate. A new Plate or Time
// selection comes in smoothly, earlier parts first: the heads cross-fade to the new
// entry's head, then the tails, group by group of partitions (NonUniformConvolution.h).
// A selection made before the first sample after a prepare or reset is loaded at once:
// made on the message thread, that takes the kernel transforms off the first callback.
//
// An entry no instance has made yet is made where waiting is allowed (the message thread,
// offline rendering: the switch then starts on the same sample as if the entry had been
// there); in real time the loader makes it and the response playing plays on until the
// entry is there, then the switch starts. A step's time is selected as soon as it is set;
// a time between the steps only once Time has rested there (Targets::timeRests), so that
// a move of the knob or a ramp of automation makes nothing on its way.
//
// Threading: prepare on the message thread; everything else on the audio thread,
// without allocating. Tens of megabytes of convolver state: keep it on the heap.
class ReverbCore
{
public:
    // Where the core runs for a host rate and a bank.
    struct Rate
    {
        std::uint64_t factor = 1; // host samples per core sample
        double rate = 0.0;        // the bank's rate
        float gain = 1.0f;        // applied to the core's output
    };

    // Taps in the heads; the tails hold the rest of each response.
    static constexpr std::size_t headLength = coreLayout::headLength;
    // Samples per call of process.
    static constexpr int maxBlock = 64;
    // From a selection until the new response is wholly in, at any rate below 640 kHz, in
    // host samples: 103,936, at a factor of 8 (92,736 at a factor of 1).
    static constexpr std::uint64_t longestSwitch = coreSwitch::hostSamples (coreSwitch::largestFactor);

    // The selection to load, and whether the tail is modulated.
    struct Targets
    {
        bool modulate;
        float plate, time;     // raw values: held inside the catalogue (Plate truncated, Time in hundredths of a second)
        bool timeRests = true; // Time has kept its value for a while: a time between the steps may be made
    };

    ReverbCore() = default;
    ReverbCore (const ReverbCore&) = delete;
    ReverbCore& operator= (const ReverbCore&) = delete;
    ~ReverbCore() { releaseAllBut (-1); }

    void prepare (const ProcessSetup& setup, std::shared_ptr<ImpulseResponseBank> bank);
    // Silent history and output; a switch in progress is completed at once.
    void reset() noexcept;

    const Rate& rate() const noexcept { return coreRate; }

    // Per block: the LFO's rate and depth, and the selection to load. Before the first
    // sample after prepare or reset it may be called on the message thread.
    // With mayWait, an entry not yet decoded is decoded in this call; without, the loader
    // is asked for it and the switch starts in the first call that finds it decoded.
    void setTargets (const Targets& targets, bool mayWait = false) noexcept;
    // Decodes the selection's entry into the bank if no one has (any thread but the audio
    // thread, while the audio thread may run: the core itself is not touched).
    void preload (const Targets& targets);

    // Replaces up to maxBlock host-rate samples with the core's output.
    void process (StereoSample* samples, int numSamples) noexcept;
    // Whether skip may stand for processing silence: no switch under way or waited for.
    bool maySkip() const noexcept { return ! switching() && ! waitingForEntry(); }
    // Passes over numSamples host samples of silence as process would, for a core that
    // has heard only silence for longer than its longest response (see SleepWatch):
    // only the convolvers' schedules and the vibrato's phase move on.
    void skip (int numSamples) noexcept;

    // The switching state, for tests: the selection (plate -1 before the first), whether
    // its response is still coming in, and the left response the convolvers read (the bank's entry).
    ResponseKey selection() const noexcept { return selectedKey; }
    bool switching() const noexcept;
    const float* selectedLeft() const noexcept { return selected != nullptr ? selected->left.data() : nullptr; }
    const ImpulseResponseBank* bank() const noexcept { return responses.get(); }
    // Whether a selection waits for the loader to make its entry.
    bool waitingForEntry() const noexcept { return requestedIndex >= 0; }
    // The tails' first partition (1,024 where the alignment delay leaves room, else 512).
    std::size_t tailFirstPartition() const noexcept { return tailFirst; }

private:
    static Rate rateFor (double hostRate, double bankFactor) noexcept;
    void beginTailSwitch() noexcept;
    // Whether the selected entry's tail spectra are made (in real time the loader makes
    // them just after the samples, while the heads switch).
    bool tailsReady() const noexcept;
    void select (ResponseKey key, const Response& entry) noexcept;
    // The selection's bank index, -1 before the first.
    int selectedIndex() const noexcept { return selectedKey.plate >= 0 ? catalogue::responseIndex (selectedKey) : -1; }
    // The entries this core reads are held in the bank: the selected one, and while a
    // switch runs the ones it comes from; those are let go once it has ended.
    void hold (int index) noexcept;
    void releaseOthers() noexcept;
    void releaseAllBut (int index) noexcept; // -1: all

    std::shared_ptr<ImpulseResponseBank> responses;
    ResponseLoader::Request loading;
    int requestedIndex = -1; // the entry asked of the loader and not yet found, if any
    Rate coreRate;

    NonUniformConvolution headLeft, headRight, tailLeft, tailRight;
    std::size_t tailFirst = partitionSize;
    Vibrato vibrato;
    std::uint64_t decimationCounter = 0;
    std::uint64_t coreSamples = 0;

    // The entry the heads have been given and the tails are waiting for, if any.
    const Response* selected = nullptr;
    bool tailWaiting = false;
    std::array<bool, catalogue::numResponses> held {};
    bool holdsOthers = false;
    static constexpr ResponseKey none { -1, catalogue::shortestCentiseconds };
    ResponseKey selectedKey = none;
    bool silentSinceReset = true; // no sample processed since prepare or reset
};
} // namespace orvex
