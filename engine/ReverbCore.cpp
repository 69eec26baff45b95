#include "engine/ReverbCore.h"

#include <algorithm>
#include <array>
#include <cassert>
#include <cmath>

namespace orvex
{
namespace
{
// A raw "Plate" value as a plate: truncated toward zero and held inside
// [0, count - 1] whatever the value holds (NaN gives 0).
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

using coreSwitch::fadeSamples;
using coreSwitch::headSpread;
using coreSwitch::tailSpread;

// Where each convolver's block ends fall (samples of silence its first block starts
// with): the two heads and the two tails each do their block-end transforms in
// different calls.
constexpr std::size_t headPhase[2] = { 0, 256 };
std::size_t tailPhase (std::size_t first, int channel) noexcept { return first / 8 + static_cast<std::size_t> (channel) * first / 2; }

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

void ReverbCore::prepare (const ProcessSetup& setup, std::shared_ptr<ImpulseResponseBank> bank)
{
    const double hostRate = setup.sampleRate;
    releaseAllBut (-1);
    responses = std::move (bank);
    coreRate = rateFor (hostRate, responses != nullptr ? responses->rateFactor() : 0.0);
    if (responses != nullptr)
        loading.attach (responses);
    else
        loading.detach();
    requestedIndex = -1;

    // The vibrato swings about its 20.45 ms centre by 0.4 ms, behind an alignment under 2,048 samples.
    vibrato.prepare (static_cast<float> (coreRate.rate), static_cast<int> (0.025 * coreRate.rate) + 4 + 2 * partitionSize * 2);

    const auto f = static_cast<std::size_t> (coreRate.factor);
    const auto tails = responses != nullptr ? responses->tailLayout() : coreLayout::tails (coreRate.rate, f, headLength);
    tailFirst = tails.first;
    // The vibrato's line holds the tails' alignment too, less what their first partition
    // adds. (Subtracted in float, which is exact here: the same fractional delay as with 512.)
    vibrato.lead = static_cast<float> (coreLayout::tailAlignment (coreRate.rate)) - static_cast<float> (tailFirst - partitionSize);

    const std::size_t fade = std::max<std::size_t> (fadeSamples / f, NonUniformConvolution::tick);
    for (auto* head : { &headLeft, &headRight })
        head->prepare (headLength, partitionSize, partitionSize, std::max (headSpread / f, NonUniformConvolution::tick), fade);
    // The tails take every entry to its end (the longest one at this rate), in the bank's spectra.
    for (auto* tail : { &tailLeft, &tailRight })
        tail->prepare (tails.length, tails.first, tails.largest, tailSpread / f, fade, NonUniformConvolution::Kernels::shared);

    selected = nullptr;
    tailWaiting = false;
    selectedKey = none;
    reset();
}

void ReverbCore::reset() noexcept
{
    if (tailWaiting && tailsReady())
        beginTailSwitch();
    headLeft.reset (headPhase[0]);
    headRight.reset (headPhase[1]);
    tailLeft.reset (tailPhase (tailFirst, 0));
    tailRight.reset (tailPhase (tailFirst, 1));
    if (holdsOthers && ! switching())
        releaseOthers();
    vibrato.reset();
    decimationCounter = 0;
    coreSamples = 0;
    silentSinceReset = true;
}

namespace
{
ResponseKey keyOf (const ReverbCore::Targets& targets) noexcept
{
    return { selectionIndex (targets.plate, catalogue::numPlates), catalogue::decayCentiseconds (targets.time) };
}
} // namespace

void ReverbCore::setTargets (const Targets& targets, bool mayWait) noexcept
{
    const auto key = keyOf (targets);
    const bool wanted = key != selectedKey && (targets.timeRests || key.step() >= 0);
    if (wanted && responses != nullptr)
    {
        // The message thread and offline rendering may wait for the entry (the whole of it:
        // the tails then switch on the same sample as ever); the audio thread asks the
        // loader, once per selection, and looks again every block.
        // (A sweep may free an entry no one holds between its load and its acquire.)
        const int index = catalogue::responseIndex (key);
        const Response* entry = responses->acquire (key);
        while (entry == nullptr && mayWait && responses->load (key) != nullptr)
            entry = responses->acquire (key);
        if (entry != nullptr)
        {
            requestedIndex = -1;
            hold (index);
            select (key, *entry);
        }
        else if (requestedIndex != index)
        {
            requestedIndex = index;
            loading.ask (key);
        }
    }
    else
    {
        requestedIndex = -1;
    }
    vibrato.setBlockTargets (coreRate.rate, targets.modulate);
}

void ReverbCore::preload (const Targets& targets)
{
    if (responses != nullptr)
        responses->load (keyOf (targets));
}

void ReverbCore::select (ResponseKey key, const Response& entry) noexcept
{
    selected = &entry;
    selectedKey = key;
    // The heads first; the tails once the heads are in (at once for the first selection).
    headLeft.setKernel (entry.left.data(), std::min (headLength, entry.length()));
    headRight.setKernel (entry.right.data(), std::min (headLength, entry.length()));
    tailWaiting = true;
    if (! headLeft.switching() && tailsReady())
        beginTailSwitch();
    // Nothing has been heard since the last prepare or reset: nothing to glide from.
    if (silentSinceReset)
        reset();
}

void ReverbCore::hold (int index) noexcept
{
    // Held once only: a second acquire of the same entry is given back at once.
    if (held[(std::size_t) index])
        responses->release (catalogue::responseAt (index));
    holdsOthers = holdsOthers || (selectedIndex() >= 0 && selectedIndex() != index);
    held[(std::size_t) index] = true;
}

void ReverbCore::releaseOthers() noexcept
{
    releaseAllBut (selectedIndex());
}

void ReverbCore::releaseAllBut (int keep) noexcept
{
    for (std::size_t i = 0; i < held.size(); ++i)
        if (held[i] && (int) i != keep)
        {
            responses->release (catalogue::responseAt ((int) i));
            held[i] = false;
        }
    holdsOthers = false;
}

bool ReverbCore::tailsReady() const noexcept
{
    return responses->tailsReady (selectedKey);
}

bool ReverbCore::switching() const noexcept
{
    return tailWaiting || headLeft.switching() || headRight.switching() || tailLeft.switching() || tailRight.switching();
}

void ReverbCore::beginTailSwitch() noexcept
{
    tailLeft.setKernel (selected->tails[0]);
    tailRight.setKernel (selected->tails[1]);
    tailWaiting = false;
}

void ReverbCore::skip (int numSamples) noexcept
{
    std::size_t n = coreRate.factor == 1 ? static_cast<std::size_t> (numSamples) : 0;
    for (int i = 0; i < numSamples && coreRate.factor > 1; ++i)
    {
        n += decimationCounter == 0 ? 1 : 0;
        if (++decimationCounter >= coreRate.factor)
            decimationCounter = 0;
    }
    for (auto* convolver : { &headLeft, &headRight, &tailLeft, &tailRight })
        convolver->skip (n);
    coreSamples += n;
    vibrato.skip (static_cast<int> (n));
}

void ReverbCore::process (StereoSample* samples, int numSamples) noexcept
{
    assert (numSamples <= maxBlock);
    silentSinceReset = false;

    // The samples the core runs at, gathered; the others give silence. At the host's rate
    // that is every sample, in plain loops that run in vectors.
    const bool everySample = coreRate.factor == 1;
    std::array<float, maxBlock> in[2], head[2], tail[2];
    std::array<int, maxBlock> at;
    std::size_t n = 0;
    if (everySample)
    {
        n = static_cast<std::size_t> (numSamples);
        for (std::size_t i = 0; i < n; ++i)
        {
            in[0][i] = samples[i].left;
            in[1][i] = samples[i].right;
        }
    }
    for (int i = 0; i < numSamples && ! everySample; ++i)
    {
        if (decimationCounter == 0)
        {
            at[n] = i;
            in[0][n] = samples[i].left;
            in[1][n] = samples[i].right;
            ++n;
        }
        samples[i] = {};
        if (++decimationCounter >= coreRate.factor)
            decimationCounter = 0;
    }

    // In runs that end where the convolvers' ticks do: the tails' switch starts at the
    // same sample whatever the host's blocks.
    constexpr std::size_t tick = NonUniformConvolution::tick;
    for (std::size_t done = 0; done < n;)
    {
        const std::size_t run = std::min (n - done, tick - coreSamples % tick);
        headLeft.process (in[0].data() + done, head[0].data() + done, run);
        headRight.process (in[1].data() + done, head[1].data() + done, run);
        tailLeft.process (in[0].data() + done, tail[0].data() + done, run);
        tailRight.process (in[1].data() + done, tail[1].data() + done, run);
        coreSamples += run;
        done += run;
        if (tailWaiting && ! headLeft.switching() && tailsReady())
            beginTailSwitch();
    }
    if (holdsOthers && ! switching())
        releaseOthers();

    std::array<StereoSample, maxBlock> late;
    for (std::size_t j = 0; j < n; ++j)
        late[j] = { tail[0][j], tail[1][j] };
    vibrato.process (late.data(), static_cast<int> (n));
    // (A gain of 1 leaves every sample as it is.)
    const float gain = coreRate.gain;
    const auto core = [&] (std::size_t j) -> StereoSample
    { return { (late[j].left + head[0][j]) * gain, (late[j].right + head[1][j]) * gain }; };
    if (everySample)
        for (std::size_t j = 0; j < n; ++j)
            samples[j] = core (j);
    else
        for (std::size_t j = 0; j < n; ++j)
            samples[at[j]] = core (j);
}
} // namespace orvex
