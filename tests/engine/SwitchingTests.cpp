#include "engine/ImpulseResponseSchedule.h"
#include "tests/engine/ProcessorFixture.h"

using namespace EngineTest;
namespace schedule = ImpulseResponseSchedule;

TEST (SwitchingSchedule, PartitionsComeInOrderOfTheirPosition)
{
    struct Case
    {
        int tick;
        int partition;
    };
    for (const auto c : { Case { 0, 0 }, Case { 1, -1 }, Case { 689, -1 }, Case { 690, 1 }, Case { 1380, 2 }, Case { 2070, 3 },
                          Case { 2760, 4 }, Case { 53130, 77 }, Case { 53560, -1 }, Case { 53578, 78 }, Case { 106296, 689 },
                          Case { 106381, -1 }, Case { 106382, -1 }, Case { -1, -1 } })
        EXPECT_EQ (schedule::partitionAt (c.tick), c.partition) << "tick " << c.tick;

    // A full load: every partition at least once, 145 and 489 twice, 692 loads in all.
    std::vector<int> loads ((size_t) schedule::numPartitions);
    int total = 0, lastTick = -1;
    for (int v = 0; v < schedule::loadTicks; ++v)
    {
        if (const int p = schedule::partitionAt (v); p >= 0)
        {
            ++loads[(size_t) p];
            ++total;
            lastTick = v;
        }
    }
    EXPECT_EQ (total, 692);
    EXPECT_EQ (lastTick, 106296);
    for (int p = 0; p < schedule::numPartitions; ++p)
        EXPECT_EQ (loads[(size_t) p], p == 145 || p == 489 ? 2 : 1) << "partition " << p;
}

TEST (Switching, LoadRunsWithTheSamplesAndRestartsOnlyOnAChange)
{
    auto p = makePrepared (48000.0);
    EXPECT_EQ (core (*p).plate(), -1);
    EXPECT_EQ (core (*p).time(), -1);

    // The first block selects the default entry (plate 2, time 2) and starts loading.
    processSilence (*p, 512);
    EXPECT_EQ (core (*p).plate(), 2);
    EXPECT_EQ (core (*p).time(), 2);
    EXPECT_EQ (core (*p).loadTick(), 512);
    EXPECT_TRUE (core (*p).stagedLeft() == core (*p).bank()->left (2, 2));

    // Finished after exactly 106,382 samples; odd block sizes do not matter.
    processSilence (*p, 106381 - 512, 333);
    EXPECT_EQ (core (*p).loadTick(), 106381);
    processSilence (*p, 1);
    EXPECT_EQ (core (*p).loadTick(), -1);

    // An unchanged selection does not restart.
    processSilence (*p, 1024);
    EXPECT_EQ (core (*p).loadTick(), -1);

    // A change in a block of zero samples copies and resets, but loads nothing.
    setParameter (*p, ParameterIds::time, 3.0f);
    juce::AudioBuffer<float> empty (2, 0);
    juce::MidiBuffer midi;
    p->processBlock (empty, midi);
    EXPECT_EQ (core (*p).loadTick(), 0);
    EXPECT_EQ (core (*p).time(), 3);
    EXPECT_TRUE (core (*p).stagedLeft() == core (*p).bank()->left (2, 3));

    // Time 3, then back to 2 in consecutive blocks: two complete restarts.
    processSilence (*p, 100);
    EXPECT_EQ (core (*p).loadTick(), 100);
    setParameter (*p, ParameterIds::time, 2.0f);
    processSilence (*p, 64);
    EXPECT_EQ (core (*p).loadTick(), 64);
    EXPECT_TRUE (core (*p).stagedLeft() == core (*p).bank()->left (2, 2));

    // A load in progress continues across blocks while the selection stays.
    processSilence (*p, 1000);
    EXPECT_EQ (core (*p).loadTick(), 1064);
}

TEST (Switching, RawValuesOutsideTheBankAreHeldInside)
{
    auto p = makePrepared (48000.0);
    auto* plate = p->parameters.getRawParameterValue (ParameterIds::plate);
    auto* time = p->parameters.getRawParameterValue (ParameterIds::time);
    struct Case
    {
        float plate, time;
        int expectedPlate, expectedTime;
    };
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    for (const auto c : { Case { nan, nan, 0, 0 }, Case { inf, inf, 4, 6 }, Case { -inf, 1.0e9f, 0, 6 },
                          Case { -3.0f, 3.9f, 0, 3 }, Case { 4.99f, 6.5f, 4, 6 } })
    {
        plate->store (c.plate);
        time->store (c.time);
        processSilence (*p, 64);
        EXPECT_EQ (core (*p).plate(), c.expectedPlate) << c.plate;
        EXPECT_EQ (core (*p).time(), c.expectedTime) << c.time;
    }
}

TEST (Switching, AnUnchangedSelectionIsNotCopiedAgain)
{
    OwnEngine e (48000.0);
    e.processSilence (512);
    const float staged = e.engine->core().stagedLeft()[0][0];

    // The entry changes under the engine: only a new selection would copy it again.
    e.bank->left (2, 2)[0][0] = staged + 1234.0f;
    e.processSilence (1024);
    EXPECT_EQ (e.engine->core().stagedLeft()[0][0], staged);
}

TEST (Switching, PartitionsReachTheirPlaceInTheResponse)
{
    // Unit impulses written into the selected entry come out of the wet path
    // where the response puts them: head samples after the convolver's 511
    // samples, tail samples 4 ms earlier than exact (the head/tail overlap).
    OwnEngine e (48000.0);
    e.setNeutral();
    auto& left = e.bank->left (2, 2);
    auto& right = e.bank->right (2, 2);
    left = {};
    right = {};
    const size_t positions[] = { 0, 700, 2047, 2048, 5000, 40000, 353279 };
    const float heights[] = { 1.0f, 0.5f, 0.25f, 0.7f, 0.35f, 0.6f, 0.3f };
    for (size_t i = 0; i < std::size (positions); ++i)
        left[positions[i] / 512][positions[i] % 512] = heights[i];

    e.processSilence (120000); // loads all partitions, settles the controls
    ASSERT_EQ (e.engine->core().loadTick(), -1);

    Audio impulse (360000);
    impulse.left[0] = 0.01f;
    e.process (impulse);
    for (size_t i = 0; i < std::size (positions); ++i)
    {
        const size_t expected = 511 + positions[i] - (positions[i] >= 2048 ? 192 : 0);
        const auto window = std::vector<float> (impulse.left.begin() + (long) expected - 3, impulse.left.begin() + (long) expected + 4);
        EXPECT_EQ (peakIndex (window), 3u) << "response sample " << positions[i];
    }
    // Only the left response was set: the right output carries nothing but the blocker's offset.
    EXPECT_LT (rms (impulse.right), 1.0e-6);
}
