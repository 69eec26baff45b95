/*
 * Feeds a newly selected impulse response into the convolvers gradually, one schedule tick per
 * sample. A change of selection copies the bank entry into the staging buffers and rewinds the
 * counter; later calls continue from there until the schedule ends.
 */
#include "plugin/ImpulseResponseSchedule.h"
#include "plugin/PluginProcessor.h"

#include <cmath>

namespace
{
// A raw "Plate" or "Time" value as a bank index: truncated toward zero and
// held inside [0, count - 1] whatever the value holds (NaN gives 0).
int selectionIndex (float raw, int count) noexcept
{
    // The negated test also catches NaN, for which every ordered comparison is false.
    if (! (raw > 0.0f))
        return 0;
    // Checked before the cast, because converting a float beyond int's range is undefined. With
    // count 7, 6.0 gives 6 and 5.9 gives 5.
    if (raw >= static_cast<float> (count - 1))
        return count - 1;
    return static_cast<int> (raw);
}
} // namespace

void AudioPluginAudioProcessor::switch_ir (int numSamples) noexcept
{
    const int time = selectionIndex (timeValue->load (std::memory_order_relaxed), numTimes);
    const int plate = selectionIndex (plateValue->load (std::memory_order_relaxed), numPlates);

    if (time != selectedTime || plate != selectedPlate)
    {
        const auto p = static_cast<size_t> (plate);
        const auto t = static_cast<size_t> (time);
        irStagingLeft = irBankLeft[p][t];
        irStagingRight = irBankRight[p][t];
        // A change in mid-load starts the schedule over, since the staged data has just been
        // replaced.
        loadCounter = 0;
        selectedTime = time;
        selectedPlate = plate;
    }

    for (int i = 0; i < numSamples && loadCounter != -1; ++i)
    {
        loadPartition (ImpulseResponseSchedule::partitionAt (loadCounter));
        // -1 means idle and ends the loop early.
        if (++loadCounter == ImpulseResponseSchedule::loadTicks)
            loadCounter = -1;
    }
}

// Transforms one staged partition into both channels' convolvers; -1 does nothing.
void AudioPluginAudioProcessor::loadPartition (int partition) noexcept
{
    if (partition < 0)
        return;

    const auto p = static_cast<size_t> (partition);
    if (partition < ImpulseResponseSchedule::headPartitions)
    {
        headRight.load_partition (p, irStagingRight[p]);
        headLeft.load_partition (p, irStagingLeft[p]);
    }
    else
    {
        // Tail slots count from zero, while staging keeps the index within the whole response.
        const auto slot = p - ImpulseResponseSchedule::headPartitions;
        tailRight.load_partition (slot, irStagingRight[p]);
        tailLeft.load_partition (slot, irStagingLeft[p]);
    }
}
