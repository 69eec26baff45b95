#pragma once

#include "dsp/Convolution.h"
#include "dsp/Delay.h"
#include "dsp/StereoSample.h"
#include "dsp/Vibrato.h"
#include "engine/ImpulseResponseBank.h"

#include <cstdint>
#include <memory>

namespace orvex
{
// The reverb itself: the input convolved with the selected plate's response, the first
// four partitions in the heads, the rest in the tails, whose output is lined up behind
// the heads' and slowly pitch-modulated. Runs at the bank's rate: every host sample
// below 80 kHz, else every factor-th sample (the others give silence, zero-stuffed).
//
// A new Plate or Time selection is copied from the bank into staging buffers and
// transformed into the convolvers a partition at a time (ImpulseResponseSchedule.h).
//
// Threading: prepare on the message thread; everything else on the audio thread,
// without allocating. Several megabytes of convolver state: keep it on the heap.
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

    void prepare (double hostRate, std::shared_ptr<const ImpulseResponseBank> bank);
    void reset() noexcept;

    const Rate& rate() const noexcept { return coreRate; }

    // Per block: the LFO's rate and depth, and the selection to load.
    void setBlockTargets (bool modulate, float plate, float time) noexcept;
    // Advances the loading by numSamples ticks (one per host sample).
    void advanceLoading (int numSamples) noexcept;

    StereoSample processed (StereoSample input) noexcept;

    // The loading's state, for tests: the tick (-1 when done), the selection, the staging.
    int loadTick() const noexcept { return loadCounter; }
    int plate() const noexcept { return selectedPlate; }
    int time() const noexcept { return selectedTime; }
    const ImpulseResponse& stagedLeft() const noexcept { return stagingLeft; }
    const ImpulseResponseBank* bank() const noexcept { return responses.get(); }

    // The tails run half a block out of phase with the heads: the same output, with the
    // block-end transforms of heads and tails in different callbacks.
    static constexpr std::size_t tailBlockPhase = 256;

private:
    static Rate rateFor (double hostRate, double bankFactor) noexcept;
    void loadPartition (int partition) noexcept;

    std::shared_ptr<const ImpulseResponseBank> responses;
    Rate coreRate;

    Convolution<float, partitionSize, 4> headLeft, headRight;
    Convolution<float, partitionSize, responsePartitions - 4> tailLeft, tailRight;
    Delay tailAlignDelay;
    Vibrato vibrato;
    std::uint64_t decimationCounter = 0;

    ImpulseResponse stagingLeft {}, stagingRight {};
    int loadCounter = 0;
    int selectedPlate = -1;
    int selectedTime = -1;
};
} // namespace orvex
