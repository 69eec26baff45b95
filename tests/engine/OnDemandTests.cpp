// Entries decoded when they are selected: in real time by the loader while the response
// playing plays on; before audio starts and offline where the selection is made.
#include "tests/engine/ProcessorFixture.h"
#include "tests/support/AllocationGuard.h"

using orvex::ResponseKey;

#include <chrono>
#include <cmath>
#include <thread>

using namespace EngineTest;
using orvex::Parameter;

namespace
{
// Processes blocks of 64 samples of noise in real time until the core plays the selection,
// for at most `seconds` of wall time; returns the blocks it took.
int blocksUntilSelected (OwnEngine& e, int plate, int time, double seconds)
{
    const auto start = std::chrono::steady_clock::now();
    int blocks = 0;
    while (e.engine->core().selection() != ResponseKey::ofStep (plate, time))
    {
        if (std::chrono::steady_clock::now() - start > std::chrono::duration<double> (seconds))
            return -1;
        auto audio = noise (64, 0.1f, (unsigned) blocks);
        e.process (audio, 64);
        ++blocks;
        std::this_thread::sleep_for (std::chrono::milliseconds (1));
    }
    return blocks;
}

double windowRms (const std::vector<float>& x, double fromSeconds, double toSeconds, double rate)
{
    return rms (x, (size_t) (fromSeconds * rate), (size_t) (toSeconds * rate));
}
} // namespace

TEST (OnDemand, InRealTimeTheResponsePlayingPlaysOnUntilTheLoaderHasTheNewOne)
{
    for (const double rate : { 48000.0, 44100.0 })
    {
        OwnEngine e (rate);
        e.engine->setOffline (false);
        e.engine->setBlockTargets (e.values); // as prepareToPlay: the default selection decoded here
        auto audio = noise (4800, 0.1f);
        e.process (audio, 64);
        const auto old = e.engine->core().selection();
        ASSERT_EQ (e.bank->find (ResponseKey::ofStep (4, 5)), nullptr);

        e.values[Parameter::plate] = 4.0f;
        e.values[Parameter::time] = 5.0f;
        {
            auto block = noise (64, 0.1f, 3);
            const AllocationGuard::ScopedAllocationWatch watch;
            e.process (block, 64);
            EXPECT_EQ (watch.allocations(), 0u) << rate;
        }
        EXPECT_EQ (e.engine->core().selection(), old) << rate;
        EXPECT_TRUE (e.engine->core().waitingForEntry()) << rate;

        // The loader decodes it while blocks go on; then the smooth switch starts.
        EXPECT_GE (blocksUntilSelected (e, 4, 5, 20.0), 0) << rate;
        EXPECT_NE (e.bank->find (ResponseKey::ofStep (4, 5)), nullptr);
        EXPECT_TRUE (e.engine->core().switching()) << rate;
        EXPECT_FALSE (e.engine->core().waitingForEntry()) << rate;

        // Moving on before the loader gets there: the latest selection is the one that plays.
        for (const int time : { 0, 1, 3 })
        {
            e.values[Parameter::time] = (float) time;
            auto block = noise (64, 0.1f, (unsigned) time);
            e.process (block, 64);
        }
        EXPECT_GE (blocksUntilSelected (e, 4, 3, 20.0), 0) << rate;
    }
}

// Hosts restore a project's state after preparing: the restored selection is decoded
// there and plays from the first sample, without a glide from the default.
TEST (OnDemand, AStateRestoredAfterPreparePlaysItsOwnSelectionFromTheFirstSample)
{
    auto saved = makeProcessor();
    setParameter (*saved, ParameterIds::plate, 4.0f);
    setParameter (*saved, ParameterIds::time, 5.0f);
    juce::MemoryBlock state;
    saved->getStateInformation (state);

    // A rate no other test prepares at: its bank starts empty.
    auto p = makeProcessor();
    p->setNonRealtime (false);
    p->prepareToPlay (50000.0, 512);
    p->setStateInformation (state.getData(), (int) state.getSize());
    processSilence (*p, 64, 64);
    EXPECT_EQ (core (*p).selection(), ResponseKey::ofStep (4, 5));
    EXPECT_FALSE (core (*p).switching());

    // A selection made on the message thread before the first sample after a prepare: the same.
    p->prepareToPlay (50000.0, 512);
    setParameter (*p, ParameterIds::plate, 1.0f);
    processSilence (*p, 64, 64);
    EXPECT_EQ (core (*p).selection().plate, 1);
    EXPECT_FALSE (core (*p).switching());
}

// Offline, a block that selects an entry no one has decoded waits for it: the switch starts
// on the same sample as in an engine whose bank held every entry from the start.
TEST (OnDemand, OfflineTheSwitchLandsOnTheSameSampleAsWithEveryEntryDecoded)
{
    for (const double rate : { 48000.0, 44100.0 })
    {
        OwnEngine onDemand (rate), decoded (rate);
        for (int plate = 0; plate < orvex::catalogue::numPlates; ++plate)
            for (int time = 0; time < orvex::catalogue::numTimes; ++time)
                decoded.bank->load (ResponseKey::ofStep (plate, time));

        const auto run = [rate] (OwnEngine& e)
        {
            auto audio = noise ((size_t) rate * 2, 0.2f, 5);
            for (size_t start = 0; start < audio.size(); start += 333)
            {
                if (start >= audio.size() / 4)
                {
                    e.values[Parameter::plate] = 1.0f;
                    e.values[Parameter::time] = 6.0f;
                }
                const int n = (int) std::min<size_t> (333, audio.size() - start);
                e.engine->process (audio.left.data() + start, audio.right.data() + start, n, e.values);
            }
            return audio;
        };
        const auto a = run (onDemand), b = run (decoded);
        EXPECT_EQ (a.left, b.left) << rate;
        EXPECT_EQ (a.right, b.right) << rate;
    }
}

// Each response plays to its own end: at EMT 8 s an impulse rings on past 8.5 s and fades out
// with the recording, where it used to stop at 7.36 s.
TEST (OnDemand, AnImpulseAtEmt8sReachesPast8Point5sAndFadesWithoutAStep)
{
    constexpr double rate = 48000.0;
    OwnEngine e (rate);
    e.setNeutral();
    e.values[Parameter::plate] = 2.0f;
    e.values[Parameter::time] = 6.0f;
    e.processSilence ((size_t) (2.5 * rate)); // settles the controls

    Audio impulse ((size_t) (9.5 * rate));
    impulse.left[0] = impulse.right[0] = 0.5f;
    e.process (impulse);
    const auto& y = impulse.left;
    const double peak = std::abs (y[peakIndex (y)]);

    // No cut where the entries used to end: 7.30-7.35 s and 7.40-7.45 s within 6 dB.
    const double before = windowRms (y, 7.30, 7.35, rate), after = windowRms (y, 7.40, 7.45, rate);
    EXPECT_GT (after, 0.5 * before);
    // Still ringing past 8.5 s, far below the peak, and silent soon after the recording ends.
    const double late = windowRms (y, 8.50, 8.55, rate);
    EXPECT_GT (late, 0.0);
    EXPECT_LT (late, peak * 1.0e-4);
    EXPECT_LT (windowRms (y, 9.0, 9.5, rate), late * 1.0e-2);
}

// Entries no one holds are released after some sweeps; those an engine reads, including the
// one a switch still fades out, never are; a released entry selected again comes back the same.
TEST (OnDemand, OnlyEntriesNoOneHoldsAreReleased)
{
    using orvex::ImpulseResponseBank;
    OwnEngine e (48000.0);
    const auto sweep = [&] {
        for (int i = 0; i < ImpulseResponseBank::sweepsBeforeRelease; ++i)
            e.bank->releaseUnused();
    };
    e.processSilence (64, 64);
    const std::vector<float> first (e.bank->find (ResponseKey::ofStep (2, 2))->left.begin(), e.bank->find (ResponseKey::ofStep (2, 2))->left.end());
    e.bank->load (ResponseKey::ofStep (0, 0)); // decoded, held by no one

    // A switch to another entry: the first is faded out, and held until the switch ends.
    e.values[Parameter::plate] = 1.0f;
    auto audio = noise (4800, 0.1f, 9);
    e.process (audio, 64);
    ASSERT_TRUE (e.engine->core().switching());
    sweep();
    EXPECT_NE (e.bank->find (ResponseKey::ofStep (2, 2)), nullptr);
    EXPECT_NE (e.bank->find (ResponseKey::ofStep (1, 2)), nullptr);
    EXPECT_EQ (e.bank->find (ResponseKey::ofStep (0, 0)), nullptr); // released; the sweeps before it held no one

    while (e.engine->core().switching())
        e.processSilence (4096, 64);
    e.bank->releaseUnused(); // one sweep is not enough
    EXPECT_NE (e.bank->find (ResponseKey::ofStep (2, 2)), nullptr);
    sweep();
    EXPECT_EQ (e.bank->find (ResponseKey::ofStep (2, 2)), nullptr);
    EXPECT_NE (e.bank->find (ResponseKey::ofStep (1, 2)), nullptr); // playing

    // Selected again (offline, as the fixture's engine): decoded again, the same samples.
    e.values[Parameter::plate] = 2.0f;
    e.processSilence (64, 64);
    ASSERT_NE (e.bank->find (ResponseKey::ofStep (2, 2)), nullptr);
    EXPECT_TRUE (std::equal (first.begin(), first.end(), e.bank->find (ResponseKey::ofStep (2, 2))->left.begin(), e.bank->find (ResponseKey::ofStep (2, 2))->left.end()));

    // The engine gone, nothing is held.
    e.engine.reset();
    sweep();
    for (int plate = 0; plate < orvex::catalogue::numPlates; ++plate)
        for (int time = 0; time < orvex::catalogue::numTimes; ++time)
            EXPECT_EQ (e.bank->find (ResponseKey::ofStep (plate, time)), nullptr) << plate << " " << time;
}
