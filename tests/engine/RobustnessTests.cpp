/*
 * Drives a whole prepared processor with bad samples, bad parameter values and real-time work. The
 * first two tests send hostile data through it, then require finite output that still carries
 * sound, since silence alone would pass a finiteness check. The last counts heap allocations while
 * blocks run. Each test, and each rate in the last, prepares its own processor, so no state
 * carries over.
 */
#include "tests/engine/ProcessorFixture.h"
#include "tests/support/AllocationGuard.h"

using namespace EngineTest;

TEST (Robustness, NonFiniteAndHugeInputDoNotPoisonTheChain)
{
    auto p = makePrepared (48000.0, setNeutral);
    setParameter (*p, ParameterIds::mix, 0.5f);
    processSilence (*p, 110000);

    const float burst[] = { std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity(),
                            -std::numeric_limits<float>::infinity(), std::numeric_limits<float>::max(), -1.0e30f,
                            std::numeric_limits<float>::denorm_min() };
    Audio bad (600);
    for (size_t i = 0; i < bad.size(); ++i)
    {
        // The right channel runs three values ahead: sample 0 is NaN on the left and the largest
        // float on the right, sample 3 the reverse.
        bad.left[i] = burst[i % std::size (burst)];
        bad.right[i] = burst[(i + 3) % std::size (burst)];
    }
    process (*p, bad, 100);

    // Normal audio afterwards: every sample finite, and the reverb is back.
    auto normal = noise (96000, 0.1f);
    process (*p, normal);
    auto tail = processSilence (*p, 48000);
    for (const auto* channel : { &normal.left, &normal.right, &tail.left, &tail.right })
        for (size_t i = 0; i < channel->size(); ++i)
            ASSERT_TRUE (std::isfinite ((*channel)[i])) << i;
    // The input was silent here, so this level must come from sound the processor still held.
    EXPECT_GT (rms (tail.left, 1000, 24000), 1.0e-3);
    EXPECT_GT (rms (tail.right, 1000, 24000), 1.0e-3);
    for (const auto& level : p->outputLevel)
        EXPECT_TRUE (std::isfinite (level.load()));
}

TEST (Robustness, NonFiniteParameterValuesAreIgnored)
{
    auto p = makePrepared (48000.0, setNeutral);
    processSilence (*p, 20000);
    // Storing into the raw atomics skips the range conversion a host's change goes through, so the
    // NaN reaches the processor as it is.
    for (const char* id : { ParameterIds::bypass, ParameterIds::inputGain, ParameterIds::outputGain, ParameterIds::mix,
                            ParameterIds::width, ParameterIds::preDelay, ParameterIds::lowpass, ParameterIds::highpass,
                            ParameterIds::drive })
        p->parameters.getRawParameterValue (id)->store (std::numeric_limits<float>::quiet_NaN());
    auto audio = noise (48000, 0.3f);
    process (*p, audio);
    for (size_t i = 0; i < audio.size(); ++i)
        ASSERT_TRUE (std::isfinite (audio.left[i]) && std::isfinite (audio.right[i])) << i;
    EXPECT_GT (rms (audio.left, 24000), 1.0e-3);
}

TEST (Robustness, AudioThreadAllocatesNothing)
{
    for (const double rate : { 44100.0, 96000.0 })
    {
        // In real time: a selection whose entry is not decoded goes to the loader.
        auto p = makePrepared (rate);
        p->setNonRealtime (false);
        auto audio = noise ((size_t) rate, 0.3f);
        juce::MidiBuffer midi;
        juce::AudioBuffer<float> monoBuffer (1, 64);
        monoBuffer.clear();
        // Counting starts once the processor and buffers exist, so their own allocations stay out
        // of it.
        const AllocationGuard::ScopedAllocationWatch watch;
        // The first blocks after a prepare, a selection change, odd block sizes and a mono buffer.
        process (*p, audio, 512);
        // A plain atomic store runs no listeners, so the count covers only the processing.
        p->parameters.getRawParameterValue (ParameterIds::plate)->store (4.0f);
        p->parameters.getRawParameterValue (ParameterIds::time)->store (6.0f);
        process (*p, audio, 37);
        p->processBlock (monoBuffer, midi);
        EXPECT_EQ (watch.allocations(), 0u) << rate;
    }
}
