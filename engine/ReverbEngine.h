#pragma once

#include "dsp/Crossfade.h"
#include "dsp/Drive.h"
#include "dsp/Gain.h"
#include "dsp/Mix.h"
#include "dsp/PreDelay.h"
#include "dsp/ProcessSetup.h"
#include "dsp/SampleDelay.h"
#include "dsp/SVF.h"
#include "dsp/StereoSample.h"
#include "dsp/Tone.h"
#include "dsp/Width.h"
#include "engine/ReverbCore.h"
#include "engine/RestWatch.h"
#include "engine/SleepWatch.h"
#include "catalogue/ParameterTable.h"

#include <array>

namespace orvex
{
class ReverbEngine;
} // namespace orvex

// The engine's chunk in the build for AVX2 (cmake/WideBuild.cmake), where there is one.
extern "C" void orvexWideProcessChunk (orvex::ReverbEngine& engine, orvex::StereoSample* samples, int numSamples) noexcept;

namespace orvex
{
// The whole signal chain of the plug-in, free of any host: prepare for a rate, then
// process blocks of stereo samples with the parameters' plain values.
//
// Per sample: band limit, reverb core, image filter (the last two only where the
// core runs at a fraction of the host rate), input gain, width, drive, tone filters,
// pre-delay, mix with the dry signal delayed by the reported latency, output gain
// and the bypass glide, whose bypassed side is that same delayed dry signal: bypassed,
// the plug-in passes its input exactly as late as the latency it reports.
//
// Asleep when silent: once the input has been exactly zero for longer than everything the
// engine holds and its output is exactly zero (SleepWatch), silent chunks cost nothing but
// advancing the convolvers' schedules and the vibrato's phase; the first chunk with sound,
// or a parameter moved, wakes it, and the output is what it would have been awake.
//
// Threading: prepare and reset on the message thread (prepare allocates; setBlockTargets
// there may decode the selection); process on the audio thread, which never allocates,
// locks or waits in real time (offline it may decode a selection, see setOffline).
// The object holds several megabytes of convolver state: keep it on the heap.
class ReverbEngine
{
public:
    // maximumBlockSize is what the host promised; any block length is processed. The
    // responses come from the process-wide bank for the rate unless one is given.
    void prepare (double sampleRate, int maximumBlockSize, std::shared_ptr<ImpulseResponseBank> bank = {});
    // Silence in every stage; the selected response stays (a switch in progress is completed).
    void reset() noexcept;

    // Processes numSamples samples in place. Left and right may be the same channel (mono):
    // it is read as both sides and written with the right result. Before prepare the
    // samples pass untouched.
    void process (float* left, float* right, int numSamples, const ParameterValues& values) noexcept;

    // The delay of the dry signal, which the host compensates for.
    int latencySamples() const noexcept { return static_cast<int> (dryDelay.delay); }

    // A bound on how long the output goes on after the input falls silent, at any rate:
    // the longest recording, the longest pre-delay and the wet path's latency, in whole seconds.
    static double tailSeconds() noexcept;

    const ReverbCore& core() const noexcept { return reverb; }

    // The chain runs over chunks of up to this many samples.
    static constexpr int chunkSize = 64;

    // Takes the values as the targets of the coming block; process does this for every
    // block. Called once between prepare and the first block (on the message thread), it
    // makes and loads the selected response there instead of in the first callback (the
    // Time set then counts as at rest).
    void setBlockTargets (const ParameterValues& values) noexcept;

    // The tone stage's targets for the parameters' values.
    static Tone::Targets toneTargets (const ParameterValues& values) noexcept;

    // Offline (a host rendering faster than real time), process waits for a selection's
    // entry to be decoded, so that the output does not depend on timing.
    void setOffline (bool offline) noexcept { waitForEntries = offline; }

    // Whether the engine may sleep through silence (it may unless told otherwise).
    void setSleepAllowed (bool allowed) noexcept { sleepAllowed = allowed; asleep = asleep && allowed; }
    bool isAsleep() const noexcept { return asleep; }

    // Decodes the selected entry into the bank now, if no one has, without touching the
    // stages: for a selection made on the message thread while the audio thread may run.
    void preload (const ParameterValues& values);

    // Whether the chain and the core run their build for AVX2: where the library has one and
    // the processor runs AVX2. It gives the same bits as the plain build; tests compare the two.
    static bool wideBuildAvailable() noexcept;
    bool useWideBuild = wideBuildAvailable();

private:
    friend void ::orvexWideProcessChunk (orvex::ReverbEngine&, orvex::StereoSample*, int) noexcept;
    void processChunk (StereoSample* samples, int numSamples) noexcept;
    void applyTargets (const ParameterValues& values, bool timeRests, bool mayWait) noexcept;

    // The dry signal waits this long, so that the host's latency compensation lines it
    // up with the other tracks while the reverb's first reflections may come before it.
    static constexpr double dryDelayMs = 1.5;

    bool prepared = false;
    bool waitForEntries = false;
    ParameterValues lastFinite = ParameterValues::defaults();
    ParameterValues lastValues = ParameterValues::defaults(); // as the last block gave them, bit for bit
    SleepWatch sleep;
    RestWatch timeRest; // a decay time between the steps is made once Time rests
    bool sleepAllowed = true;
    bool asleep = false;

    // The stages, in the order the signal meets them.
    SVF<StereoSample, 16, FilterType::lowpass> antiAlias;
    ReverbCore reverb;
    SVF<StereoSample, 16, FilterType::lowpass> antiImage;
    Gain inputGain;
    Width width;
    Drive drive;
    Tone tone;
    PreDelay preDelay;
    SampleDelay dryDelay { dryDelayMs };
    Mix mix;
    Gain outputGain;
    Crossfade bypass;
};
} // namespace orvex
