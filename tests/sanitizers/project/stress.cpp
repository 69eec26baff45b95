// The host-behaviour stress session, in process, for the sanitizer builds.
//   stress_asan [steps] [seeds]: seeded sessions on one thread (as tests/host runs them).
//   stress_tsan [rounds]: an audio thread processes while the message thread automates
//   parameters, restores states and loads presets, as hosts and the editor do.
// HOME must point at a scratch folder (CTest sets it): presets are written there.
#include "StressSession.h"
#include "plugin/OrvexPlateProcessor.h"

#if ORVEX_HAS_PRESETS
 #include "presets/PresetManager.h"
#endif

#include <atomic>
#include <cmath>
#include <cstdio>
#include <memory>
#include <thread>

namespace
{
// A few saved user presets, a missing name and a damaged file to choose from.
class Presets
{
public:
    explicit Presets (OrvexPlateProcessor& p)
#if ORVEX_HAS_PRESETS
        : manager (p.parameters)
#endif
    {
#if ORVEX_HAS_PRESETS
        juce::Random random (11);
        for (int i = 0; i < 3; ++i)
        {
            for (auto* parameter : p.getParameters())
                parameter->setValueNotifyingHost (random.nextFloat());
            manager.savePreset ("stress " + juce::String (i));
        }
        orvex::PresetManager::userPresetDirectory.getChildFile ("damaged")
            .withFileExtension (orvex::PresetManager::presetExtension)
            .replaceWithText ("<op><PARAM id=\"Mix\" value=\"nan\"/><PARAM id=\"Time\"");
#else
        juce::ignoreUnused (p);
#endif
    }

    std::function<void (int)> loader()
    {
#if ORVEX_HAS_PRESETS
        return [this] (int pick) {
            static const char* names[] = { "stress 0", "stress 1", "stress 2", "damaged", "missing" };
            manager.loadPreset (names[pick % 5]);
        };
#else
        return {};
#endif
    }

private:
#if ORVEX_HAS_PRESETS
    orvex::PresetManager manager;
#endif
};

int runSessions (int steps, int seeds)
{
    int failures = 0;
    for (int seed = 1; seed <= seeds; ++seed)
    {
        auto processor = std::make_unique<OrvexPlateProcessor>();
        Presets presets (*processor);
        StressSession::Options options;
        options.seed = (std::uint64_t) seed;
        options.steps = steps;
        options.loadPreset = presets.loader();
        const auto start = juce::Time::getMillisecondCounterHiRes();
        const auto report = StressSession::run (*processor, options);
        std::printf ("seed %d: %d prepares, %d releases, %d blocks, %lld samples, %d state restores, %d preset loads, %.1f s\n",
                     seed, report.prepares, report.releases, report.blocks, (long long) report.samples,
                     report.stateRestores, report.presetLoads, (juce::Time::getMillisecondCounterHiRes() - start) / 1000.0);
        for (const auto& fault : report.faults)
            std::printf ("  FAULT %s\n", fault.toRawUTF8());
        failures += report.faults.size();
    }
    return failures;
}

int runThreads (int rounds)
{
    auto processor = std::make_unique<OrvexPlateProcessor>();
    Presets presets (*processor);
    auto loadPreset = presets.loader();
    juce::Random random (5);
    const double rates[] = { 44100.0, 96000.0, 192000.0, 22050.0 };
    int faults = 0;
    long long blocks = 0;

    for (int round = 0; round < rounds; ++round)
    {
        const double rate = rates[round % 4];
        processor->setRateAndBufferSizeDetails (rate, 1024);
        processor->prepareToPlay (rate, 1024);

        std::atomic<bool> stop { false };
        std::atomic<int> nonFinite { 0 };
        std::atomic<long long> processed { 0 };
        std::thread audio ([&] {
            juce::AudioBuffer<float> buffer (2, 1024);
            juce::MidiBuffer midi;
            juce::Random noise (round);
            while (! stop.load())
            {
                const int n = noise.nextInt (1025);
                juce::AudioBuffer<float> view (buffer.getArrayOfWritePointers(), 2, n);
                for (int ch = 0; ch < 2; ++ch)
                    for (int i = 0; i < n; ++i)
                        view.setSample (ch, i, noise.nextFloat() * 2.0f - 1.0f);
                processor->processBlock (view, midi);
                for (int ch = 0; ch < 2; ++ch)
                    for (int i = 0; i < n; ++i)
                        if (! std::isfinite (view.getSample (ch, i)))
                            ++nonFinite;
                ++processed;
            }
        });

        // The message thread: automation, state restores, preset loads, and the framework's
        // own timers (the parameter tree flushes changes from one) in between.
        // At least 40 passes, and on until the audio thread has processed 50 blocks (capped at
        // about 20 s a round: processing under ThreadSanitizer is slow).
        for (int i = 0; i < 40 || (processed.load() < 50 && i < 4000); ++i)
        {
            for (auto* parameter : processor->getParameters())
                if (random.nextBool())
                    parameter->setValueNotifyingHost (random.nextInt (3) == 0 ? (float) random.nextInt (2) : random.nextFloat());
            if (i % 5 == 0)
            {
                juce::MemoryBlock saved;
                processor->getStateInformation (saved);
                processor->setStateInformation (saved.getData(), (int) saved.getSize());
            }
            if (i % 7 == 0 && loadPreset)
                loadPreset (random.nextInt (5));
            juce::MessageManager::getInstance()->runDispatchLoopUntil (5);
        }
        stop = true;
        audio.join();
        processor->releaseResources();
        blocks += processed.load();
        faults += nonFinite.load();
    }
    std::printf ("%d rounds, %lld blocks processed alongside the message thread, %d non-finite samples\n", rounds, blocks, faults);
    return faults;
}
} // namespace

int main (int argc, char** argv)
{
    const juce::ScopedJuceInitialiser_GUI juce;
#if ORVEX_STRESS_THREADS
    const int rounds = argc > 1 ? std::atoi (argv[1]) : 4;
    juce::ignoreUnused (argv);
    return runThreads (rounds) == 0 ? 0 : 1;
#else
    const int steps = argc > 1 ? std::atoi (argv[1]) : 200;
    const int seeds = argc > 2 ? std::atoi (argv[2]) : 2;
    return runSessions (steps, seeds) == 0 ? 0 : 1;
#endif
}
