#include "engine/ReverbCore.h"

#include "engine/ImpulseResponseSchedule.h"

#include <cmath>

namespace orvex
{
namespace
{
// A raw "Plate" or "Time" value as a bank index: truncated toward zero and
// held inside [0, count - 1] whatever the value holds (NaN gives 0).
int selectionIndex (float raw, int count) noexcept
{
    if (! (raw > 0.0f))
        return 0;
    if (raw >= static_cast<float> (count - 1))
        return count - 1;
    return static_cast<int> (raw);
}

// The recordings' own rate: the wet level every other bank rate is brought to.
constexpr double referenceRate = catalogue::recordingRate;
// Below this bank rate the wet level is corrected too (from 40 kHz up only above 80 kHz).
constexpr double lowestUncorrectedRate = 40000.0;
} // namespace

ReverbCore::Rate ReverbCore::rateFor (double hostRate, double bankFactor) noexcept
{
    Rate core;
    if (bankFactor >= 2.0 && bankFactor <= 64.0)
        core.factor = static_cast<std::uint64_t> (bankFactor);
    core.rate = hostRate / static_cast<double> (core.factor);

    // Convolving with the recordings' samples makes the wet level proportional
    // to the bank rate. At 44.1 kHz the reverb is 0.74 dB quieter than at
    // 48 kHz; at every rate below 40 kHz and from 80 kHz up the level is
    // brought to that of the recordings' own 48 kHz. Zero-stuffing back to the
    // host rate needs a further gain of `factor`.
    double gain = static_cast<double> (core.factor);
    if (core.rate > 0.0 && (core.rate < lowestUncorrectedRate || core.factor > 1))
        gain *= referenceRate / core.rate;
    core.gain = static_cast<float> (gain);
    return core;
}

void ReverbCore::prepare (double hostRate, std::shared_ptr<const ImpulseResponseBank> bank)
{
    responses = std::move (bank);
    coreRate = rateFor (hostRate, responses != nullptr ? responses->rateFactor() : 0.0);

    // One second of delay at the host rate; the core runs at the bank rate, which is never higher.
    const auto oneSecond = static_cast<int> (hostRate);
    vibrato.prepare (static_cast<float> (coreRate.rate), oneSecond);
    tailAlignDelay.prepare (oneSecond);

    // The tail follows the head's 2048 samples, less 4 ms of overlap (the two parts
    // blend instead of meeting at a seam) and less the vibrato's centre delay.
    tailAlignDelay.delay = static_cast<float> (2048.0 - 4.0 * 0.001 * coreRate.rate
                                               - Vibrato::centreMs * 0.001 * coreRate.rate);
    reset();
}

void ReverbCore::reset() noexcept
{
    headLeft.reset();
    headRight.reset();
    tailLeft.reset (tailBlockPhase);
    tailRight.reset (tailBlockPhase);
    vibrato.reset();
    tailAlignDelay.reset();
    decimationCounter = 0;
    selectedTime = -1;
    selectedPlate = -1;
    loadCounter = 0;
}

void ReverbCore::setBlockTargets (bool modulate, float plate, float time) noexcept
{
    vibrato.setBlockTargets (coreRate.rate, modulate);

    const int t = selectionIndex (time, catalogue::numTimes);
    const int p = selectionIndex (plate, catalogue::numPlates);
    if ((t != selectedTime || p != selectedPlate) && responses != nullptr)
    {
        stagingLeft = responses->left (p, t);
        stagingRight = responses->right (p, t);
        loadCounter = 0;
        selectedTime = t;
        selectedPlate = p;
    }
}

void ReverbCore::advanceLoading (int numSamples) noexcept
{
    for (int i = 0; i < numSamples && loadCounter != -1; ++i)
    {
        loadPartition (ImpulseResponseSchedule::partitionAt (loadCounter));
        if (++loadCounter == ImpulseResponseSchedule::loadTicks)
            loadCounter = -1;
    }
}

// Transforms one staged partition into both channels' convolvers; -1 does nothing.
void ReverbCore::loadPartition (int partition) noexcept
{
    if (partition < 0)
        return;

    const auto p = static_cast<size_t> (partition);
    if (partition < ImpulseResponseSchedule::headPartitions)
    {
        headRight.load_partition (p, stagingRight[p]);
        headLeft.load_partition (p, stagingLeft[p]);
    }
    else
    {
        const auto slot = p - ImpulseResponseSchedule::headPartitions;
        tailRight.load_partition (slot, stagingRight[p]);
        tailLeft.load_partition (slot, stagingLeft[p]);
    }
}

StereoSample ReverbCore::processed (StereoSample h) noexcept
{
    StereoSample core;
    if (decimationCounter == 0)
    {
        const StereoSample head { headLeft.processed (h.left), headRight.processed (h.right) };
        const StereoSample tail { tailLeft.processed (h.left), tailRight.processed (h.right) };
        const StereoSample v = vibrato.processed (tailAlignDelay.processed (tail));
        core = v + head;
        if (coreRate.gain != 1.0f)
            core = core * coreRate.gain;
    }
    if (++decimationCounter >= coreRate.factor)
        decimationCounter = 0;
    return core;
}
} // namespace orvex
