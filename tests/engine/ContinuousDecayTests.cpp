// Decay times between the steps: made by the plate model once Time rests, the response
// playing playing on meanwhile; offline the same samples on every run.
#include "tests/engine/ProcessorFixture.h"
#include "tests/support/AllocationGuard.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <thread>

using namespace EngineTest;
using orvex::Parameter;
using orvex::ResponseKey;
namespace catalogue = orvex::catalogue;

namespace
{
const float at335 = (float) catalogue::decayPosition (3.35);

// EMT from its 2.5 s step to 3.35 s, Time ramped over `rampBlocks` blocks of 64 samples, then
// resting; a 200 Hz sine in, wet only. Offline unless `realTime`.
struct Sweep
{
    OwnEngine e;
    Audio out;
    std::size_t allocations = 0;

    Sweep (std::shared_ptr<orvex::ImpulseResponseBank> bank, bool realTime, int rampBlocks, int blocks)
        : e (48000.0)
    {
        e.engine->prepare (48000.0, 64, std::move (bank));
        e.engine->setOffline (! realTime);
        e.setNeutral();
        e.values[Parameter::time] = 2.0f;
        e.engine->setBlockTargets (e.values);
        out = Audio ((std::size_t) blocks * 64);
        for (std::size_t i = 0; i < out.size(); ++i)
            out.left[i] = out.right[i] = 0.1f * (float) std::sin (2.0 * M_PI * 200.0 * (double) i / 48000.0);
        run (realTime, rampBlocks, 0, blocks);
    }

    // Blocks [from, to): in real time one block a millisecond, so that the loader has time.
    void run (bool realTime, int rampBlocks, int from, int to)
    {
        for (int b = from; b < to; ++b)
        {
            const float f = std::min (1.0f, (float) (b + 1) / (float) std::max (1, rampBlocks));
            e.values[Parameter::time] = 2.0f + f * (at335 - 2.0f);
            {
                const AllocationGuard::ScopedAllocationWatch watch;
                e.engine->process (out.left.data() + b * 64, out.right.data() + b * 64, 64, e.values);
                allocations += watch.allocations();
            }
            if (realTime)
                std::this_thread::sleep_for (std::chrono::milliseconds (1));
        }
    }
};

// Keys made between the steps.
int madeEntries (const orvex::ImpulseResponseBank& bank)
{
    int made = 0;
    for (int i = 0; i < catalogue::numResponses; ++i)
        made += catalogue::responseAt (i).step() < 0 && bank.find (catalogue::responseAt (i)) != nullptr ? 1 : 0;
    return made;
}
} // namespace

TEST (ContinuousDecay, OfflineTheRestedTimeIsMadeTheSameOnEveryRunWhicheverThreadMadeIt)
{
    // 0.5 s of ramp, then 100 ms of rest before 3.35 s is made; 2 s in all.
    auto bank = std::make_shared<orvex::ImpulseResponseBank> (48000.0);
    Sweep first (bank, false, 375, 1500);
    EXPECT_EQ (first.e.engine->core().selection(), (ResponseKey { 2, 335 }));
    EXPECT_EQ (madeEntries (*bank), 1); // nothing passed through on the way was made

    // The switch starts on the block where Time has rested 100 ms, not before (a step
    // passed on the way, 3 s, is selected as it is passed, as a step always is).
    Sweep early (std::make_shared<orvex::ImpulseResponseBank> (48000.0), false, 375, 375 + 74);
    EXPECT_EQ (early.e.engine->core().selection(), ResponseKey::ofStep (2, 3));

    // Made on two other threads at once into a bank of its own: the same render.
    auto shared = std::make_shared<orvex::ImpulseResponseBank> (48000.0);
    std::thread a ([&] { shared->load ({ 2, 335 }); }), b ([&] { shared->load ({ 2, 335 }); });
    a.join();
    b.join();
    Sweep second (shared, false, 375, 1500);
    EXPECT_TRUE (first.out.left == second.out.left && first.out.right == second.out.right);
}

TEST (ContinuousDecay, InRealTimeASweepPlaysOnWithoutAGapOrAStepAndEndsOnTheRestedTime)
{
    // A bank of its own: 3.35 s is made by the loader while the sweep plays, up to 20 s.
    auto bank = std::make_shared<orvex::ImpulseResponseBank> (48000.0);
    Sweep sweep (bank, true, 750, 1500);
    for (int more = 0; sweep.e.engine->core().selection() != ResponseKey { 2, 335 } && more < 40; ++more)
    {
        sweep.out.left.resize (sweep.out.size() + 512 * 64);
        sweep.out.right.resize (sweep.out.left.size());
        for (std::size_t i = sweep.out.size() - 512 * 64; i < sweep.out.size(); ++i)
            sweep.out.left[i] = sweep.out.right[i] = 0.1f * (float) std::sin (2.0 * M_PI * 200.0 * (double) i / 48000.0);
        sweep.run (true, 750, (int) sweep.out.size() / 64 - 512, (int) sweep.out.size() / 64);
    }
    EXPECT_EQ (sweep.e.engine->core().selection(), (ResponseKey { 2, 335 }));
    EXPECT_EQ (sweep.allocations, 0u);
    // Let the switch finish.
    sweep.e.processSilence (48000, 64);

    // A 200 Hz sine through a linear response and a crossfade stays a 200 Hz sine whose
    // level moves slowly: no window falls silent or jumps, and no sample steps further than
    // the sine's own steepest slope allows.
    const auto& y = sweep.out.left;
    const std::size_t window = 2400, settled = 48000;
    double previous = 0.0;
    for (std::size_t start = settled; start + window <= y.size(); start += window)
    {
        double peak = 0.0, steepest = 0.0;
        for (std::size_t i = start; i < start + window; ++i)
        {
            peak = std::max (peak, (double) std::abs (y[i]));
            steepest = std::max (steepest, (double) std::abs (y[i] - y[i - 1]));
        }
        ASSERT_GT (peak, 0.0) << start;
        if (previous > 0.0)
        {
            EXPECT_LT (std::abs (std::log (peak / previous)), std::log (1.5)) << "level jumps at " << start;
        }
        EXPECT_LT (steepest, 1.2 * 2.0 * M_PI * 200.0 / 48000.0 * peak) << "step at " << start;
        previous = peak;
    }
}

TEST (ContinuousDecay, MadeResponsesStayWithinTheirBoundButNeverThoseInUse)
{
    const ResponseKey keys[] = { { 0, 105 }, { 1, 105 }, { 3, 105 }, { 4, 105 } };
    std::size_t one = 0;
    {
        orvex::ImpulseResponseBank measure (48000.0);
        measure.load (keys[0]);
        one = measure.madeBytes();
    }
    ASSERT_GT (one, 0u);

    const std::size_t bound = one * 5 / 2;
    orvex::ImpulseResponseBank bank (48000.0, bound);
    bank.load (keys[0]);
    ASSERT_NE (bank.acquire (keys[0]), nullptr); // in use from here on
    for (const auto& key : { keys[1], keys[2], keys[3] })
        bank.load (key);
    EXPECT_EQ (madeEntries (bank), 4); // made since the last sweep: kept for whoever asked
    EXPECT_GT (bank.madeBytes(), bound);
    bank.releaseUnused();
    EXPECT_LE (bank.madeBytes(), bound);
    EXPECT_EQ (madeEntries (bank), 2);
    EXPECT_NE (bank.find (keys[0]), nullptr);
    bank.release (keys[0]);
}

TEST (ContinuousDecay, ADragBeforeAudioMakesNothingAndTheTimeItRestsOnPlaysOnceAudioRuns)
{
    // A rate no other test prepares at: its bank starts empty.
    auto p = makePrepared (47000.0);
    for (const double seconds : { 2.7, 3.1, 3.35 })
        setParameter (*p, ParameterIds::time, (float) catalogue::decayPosition (seconds));
    EXPECT_EQ (madeEntries (*core (*p).bank()), 0);

    processSilence (*p, 4700 + 512); // offline, as the renderer: made once Time has rested
    EXPECT_EQ (core (*p).selection(), (ResponseKey { 2, 335 }));
    EXPECT_EQ (madeEntries (*core (*p).bank()), 1);
}
