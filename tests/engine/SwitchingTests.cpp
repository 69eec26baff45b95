#include "tests/engine/ProcessorFixture.h"
#include "tests/engine/SignalMeasure.h"

using orvex::ResponseKey;

using namespace EngineTest;
using orvex::StereoSample;
using orvex::ImpulseResponseBank;
using orvex::ReverbCore;

namespace
{
constexpr auto longestSwitch = ReverbCore::longestSwitch;

const float* entryLeft (const ImpulseResponseBank& bank, int plate, int time) { return bank.find (ResponseKey::ofStep (plate, time))->left.data(); }

// An entry of a bank of one's own made silent, `length` samples long (at most the bank's
// longest), but for the given taps of its left channel, and of its right one too if `both`.
void silentEntry (ImpulseResponseBank& bank, int plate, int time, size_t length,
                  std::vector<std::pair<size_t, float>> taps = {}, bool both = false)
{
    bank.rewrite (ResponseKey::ofStep (plate, time), [&] (orvex::Response& entry)
    {
        entry.left.assign (length, 0.0f);
        entry.right.assign (length, 0.0f);
        for (const auto& [at, height] : taps)
        {
            entry.left[at] = height;
            if (both)
                entry.right[at] = height;
        }
    });
}

// Host samples until the core's switch ends, processing silence in blocks of blockSize.
size_t samplesUntilSwitched (Processor& p, int blockSize)
{
    size_t n = 0;
    while (core (p).switching() && n <= 2 * longestSwitch)
    {
        processSilence (p, (size_t) blockSize, blockSize);
        n += (size_t) blockSize;
    }
    return n;
}

// A reverb core on a bank of its own, fed stereo input in blocks of 64 samples.
struct OwnCore
{
    double hostRate;
    std::shared_ptr<ImpulseResponseBank> bank;
    std::unique_ptr<ReverbCore> core = std::make_unique<ReverbCore>();
    int plate = 2, time = 2;

    OwnCore (double rate, std::shared_ptr<ImpulseResponseBank> b) : hostRate (rate), bank (std::move (b))
    {
        core->prepare ({ rate, ReverbCore::maxBlock }, bank);
    }

    // Processes x[from, to) into out.
    void process (const Audio& x, Audio& out, size_t from, size_t to)
    {
        for (size_t start = from; start < to; start += ReverbCore::maxBlock)
        {
            const int n = (int) std::min<size_t> (ReverbCore::maxBlock, to - start);
            core->setTargets ({ false, (float) plate, (float) time }, true); // offline, as makeProcessor's
            StereoSample s[ReverbCore::maxBlock];
            for (int i = 0; i < n; ++i)
                s[i] = { x.left[start + (size_t) i], x.right[start + (size_t) i] };
            core->process (s, n);
            for (int i = 0; i < n; ++i)
            {
                out.left[start + (size_t) i] = s[i].left;
                out.right[start + (size_t) i] = s[i].right;
            }
        }
    }
};
} // namespace

TEST (Switching, ASelectionIsReadFromTheBankAndComesInOnlyOnAChange)
{
    // Prepare selects the default entry (plate 2, time 2) and loads it at once, off the
    // audio thread, reading it where the bank holds it.
    auto p = makePrepared (48000.0);
    EXPECT_EQ (core (*p).selection(), ResponseKey::ofStep (2, 2));
    EXPECT_FALSE (core (*p).switching());

    // A selection made before the first sample (a state restored after prepare) is
    // loaded at once too: nothing has been heard to glide from.
    setParameter (*p, ParameterIds::plate, 3.0f);
    processSilence (*p, 64);
    EXPECT_EQ (core (*p).selection().plate, 3);
    EXPECT_FALSE (core (*p).switching());
    setParameter (*p, ParameterIds::plate, 2.0f);
    p->releaseResources();
    processSilence (*p, 512);
    EXPECT_EQ (core (*p).selection(), ResponseKey::ofStep (2, 2));
    EXPECT_FALSE (core (*p).switching());
    EXPECT_EQ (core (*p).selectedLeft(), entryLeft (*core (*p).bank(), 2, 2));

    // A change in a block of zero samples selects, but only samples advance the switch.
    setParameter (*p, ParameterIds::time, 3.0f);
    juce::AudioBuffer<float> empty (2, 0);
    juce::MidiBuffer midi;
    p->processBlock (empty, midi);
    EXPECT_EQ (core (*p).selection(), ResponseKey::ofStep (2, 3));
    EXPECT_TRUE (core (*p).switching());
    EXPECT_EQ (core (*p).selectedLeft(), entryLeft (*core (*p).bank(), 2, 3));
    EXPECT_LE (samplesUntilSwitched (*p, 333), longestSwitch);

    // An unchanged selection does not switch again.
    processSilence (*p, 1024);
    EXPECT_FALSE (core (*p).switching());

    // Time 3, then back to 2 in the next block: the second waits for the first.
    setParameter (*p, ParameterIds::time, 2.0f);
    processSilence (*p, 64);
    setParameter (*p, ParameterIds::time, 3.0f);
    processSilence (*p, 64);
    EXPECT_EQ (core (*p).selectedLeft(), entryLeft (*core (*p).bank(), 2, 3));
    const auto both = samplesUntilSwitched (*p, 512) + 128;
    EXPECT_GT (both, longestSwitch / 2);
    EXPECT_LE (both, 2 * longestSwitch);
}

// At every rate (the core at a fraction of the host rate from 80 kHz) a switch ends
// within the same host time, whatever the host's blocks.
TEST (Switching, EndsWithinTheLoadTimeAtEveryRate)
{
    for (const double rate : { 22050.0, 44100.0, 48000.0, 64000.0, 96000.0, 192000.0, 384000.0 })
    {
        auto p = makePrepared (rate);
        processSilence (*p, 64);
        for (const int block : { 64, 4096 })
        {
            setParameter (*p, ParameterIds::plate, block == 64 ? 1.0f : 3.0f);
            processSilence (*p, (size_t) block, block);
            const auto n = (size_t) block + samplesUntilSwitched (*p, block);
            EXPECT_LE (n, longestSwitch + (size_t) block) << rate << " Hz, blocks of " << block;
            EXPECT_GT (n, longestSwitch / 2) << rate << " Hz, blocks of " << block;
        }
    }
}

TEST (Switching, RawValuesOutsideTheBankAreHeldInside)
{
    auto p = makePrepared (48000.0);
    auto* plate = p->parameters.getRawParameterValue (ParameterIds::plate);
    auto* time = p->parameters.getRawParameterValue (ParameterIds::time);
    struct Case
    {
        float plate, time;
        int expectedPlate, expectedCentiseconds;
    };
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    for (const auto c : { Case { nan, nan, 0, 100 }, Case { inf, inf, 4, 800 }, Case { -inf, 1.0e9f, 0, 800 },
                          Case { -3.0f, -3.0f, 0, 100 }, Case { 4.99f, 6.5f, 4, 800 } })
    {
        plate->store (c.plate);
        time->store (c.time);
        processSilence (*p, 64);
        EXPECT_EQ (core (*p).selection(), (ResponseKey { c.expectedPlate, c.expectedCentiseconds })) << c.plate << " " << c.time;
    }
}

// Under steady noise, a switch from a silent entry to one of a single tap: the tap's
// share of the output (against a core that always had it) rises to one, earlier taps
// sooner, every tap wholly in within the load time.
TEST (Switching, EarlierPartsOfTheResponseComeInFirst)
{
    constexpr double rate = 48000.0;
    // The switch comes once the input has reached the last tap.
    constexpr size_t switchAt = 320000, window = 480;
    auto bank = std::make_shared<ImpulseResponseBank> (rate);
    silentEntry (*bank, 0, 0, 353280);
    const Audio x = noise (switchAt + longestSwitch + 24000, 0.3f, 5);

    std::vector<size_t> halfIn, wholeIn;
    for (const size_t tap : { 700u, 3000u, 20000u, 300000u }) // the head, then a tap in each group of the tails
    {
        silentEntry (*bank, 1, 0, 353280, { { tap, 1.0f } }, true);

        OwnCore switched (rate, bank), always (rate, bank);
        switched.plate = 0;
        switched.time = always.time = 0;
        always.plate = 1;
        Audio y (x.size()), reference (x.size());
        switched.process (x, y, 0, switchAt);
        switched.plate = 1;
        switched.process (x, y, switchAt, x.size());
        always.process (x, reference, 0, x.size());

        size_t half = 0, whole = 0;
        for (size_t w = switchAt / window; (w + 1) * window <= x.size(); ++w)
        {
            double cross = 0.0, energy = 0.0;
            for (size_t t = w * window; t < (w + 1) * window; ++t)
            {
                cross += (double) y.left[t] * reference.left[t];
                energy += (double) reference.left[t] * reference.left[t];
            }
            const double share = energy > 0.0 ? cross / energy : 0.0;
            if (half == 0 && share >= 0.5)
                half = w * window - switchAt;
            if (share < 0.999)
                whole = (w + 1) * window - switchAt;
        }
        halfIn.push_back (half);
        wholeIn.push_back (whole);
        EXPECT_GT (half, 0u) << "tap " << tap;
        EXPECT_LE (whole, longestSwitch) << "tap " << tap;
    }
    for (size_t i = 1; i < halfIn.size(); ++i)
        EXPECT_LT (halfIn[i - 1], halfIn[i]) << "part " << i;
}

// Once a switch is in, the core's output is that of a core that had the new response from the
// start, to float rounding; at rates with either tail partition and decimation.
TEST (Switching, OnceInTheOutputIsThatOfTheNewSelectionAlone)
{
    for (const double rate : { 48000.0, 72000.0, 96000.0 })
    {
        auto bank = std::make_shared<ImpulseResponseBank> (rate);
        OwnCore c (rate, bank), always (rate, bank);
        c.plate = 2;
        c.time = 6;
        always.plate = 1;
        always.time = 5;
        const size_t switchAt = (size_t) rate / 2;
        const Audio x = noise (switchAt + longestSwitch + (size_t) rate, 0.3f, 9);
        Audio y (x.size()), expected (x.size());
        c.process (x, y, 0, switchAt);
        c.plate = 1;
        c.time = 5;
        size_t done = switchAt;
        while (done < x.size() && (done == switchAt || c.core->switching()))
        {
            c.process (x, y, done, done + ReverbCore::maxBlock);
            done += ReverbCore::maxBlock;
        }
        ASSERT_LE (done - switchAt, longestSwitch) << rate;
        c.process (x, y, done, x.size());
        always.process (x, expected, 0, x.size());

        // From when the delays behind the tails hold only the new response's output.
        const size_t from = done + (size_t) (0.05 * rate);
        double peak = 0.0, difference = 0.0;
        for (size_t t = from; t < x.size(); ++t)
        {
            peak = std::max ({ peak, (double) std::abs (expected.left[t]), (double) std::abs (expected.right[t]) });
            difference = std::max ({ difference, (double) std::abs (y.left[t] - expected.left[t]),
                                     (double) std::abs (y.right[t] - expected.right[t]) });
        }
        EXPECT_GT (peak, 0.1) << rate;
        EXPECT_LE (difference, 1.0e-5 * peak) << rate << " Hz, tail partition " << c.core->tailFirstPartition();
    }
}

// A Plate change under a steady 220 Hz sine at -10 dBFS: above 1.5 kHz the output stays
// below -90 dBFS before, during and after the switch (no steps, so no crackle).
TEST (Switching, APlateChangeUnderASineAddsNoCrackle)
{
    constexpr double rate = 48000.0;
    OwnEngine e (rate);
    using orvex::Parameter;
    e.values[Parameter::mix] = 1.0f;
    e.values[Parameter::modulate] = 0.0f;
    e.values[Parameter::plate] = 2.0f; // EMT
    e.values[Parameter::time] = 3.0f;  // 3 s

    const size_t changeAt = 5 * 48000, length = changeAt + longestSwitch + 48000;
    Audio audio (length);
    const double amplitude = std::pow (10.0, -10.0 / 20.0);
    for (size_t t = 0; t < length; ++t)
        audio.left[t] = audio.right[t] = (float) (amplitude * std::sin (2.0 * M_PI * 220.0 * (double) t / rate));

    Audio before (changeAt), after (length - changeAt);
    std::copy_n (audio.left.begin(), changeAt, before.left.begin());
    std::copy_n (audio.right.begin(), changeAt, before.right.begin());
    std::copy (audio.left.begin() + (long) changeAt, audio.left.end(), after.left.begin());
    std::copy (audio.right.begin() + (long) changeAt, audio.right.end(), after.right.begin());
    e.process (before);
    e.values[Parameter::plate] = 1.0f; // Drum
    e.process (after);
    EXPECT_FALSE (e.engine->core().switching());

    for (const auto* channel : { &after.left, &after.right })
    {
        std::vector<float> y (before.left.end() - 48000, before.left.end());
        if (channel == &after.right)
            y.assign (before.right.end() - 48000, before.right.end());
        y.insert (y.end(), channel->begin(), channel->end());
        const auto levels = SignalMeasure::highBandLevels (y, rate);
        // From when the high-pass has settled (it starts on a sine already running).
        const auto loudest = std::max_element (levels.begin() + 20, levels.end());
        EXPECT_LT (*loudest, -90.0) << "window " << (loudest - levels.begin()) << " of " << levels.size();
    }
}

TEST (Switching, PartitionsReachTheirPlaceInTheResponse)
{
    // Unit impulses written into the selected entry come out of the wet path
    // where the response puts them: head samples after the convolver's 511
    // samples (at 72 kHz the tone filters add a sample), tail samples 4 ms earlier
    // than exact (the head/tail overlap). At 48 kHz the tails' first partition is
    // 1,024 samples, at 72 kHz 512.
    for (const double rate : { 48000.0, 72000.0 })
    {
        OwnEngine e (rate);
        e.setNeutral();
        const size_t positions[] = { 0, 700, 2047, 2048, 5000, 40000, 353279 };
        const float heights[] = { 1.0f, 0.5f, 0.25f, 0.7f, 0.35f, 0.6f, 0.3f };
        std::vector<std::pair<size_t, float>> taps;
        for (size_t i = 0; i < std::size (positions); ++i)
            taps.push_back ({ positions[i], heights[i] });
        silentEntry (*e.bank, 2, 2, 353280, taps);

        e.processSilence ((size_t) (2.5 * rate)); // settles the controls
        ASSERT_FALSE (e.engine->core().switching());

        Audio impulse (360000);
        impulse.left[0] = 0.01f;
        e.process (impulse);
        const auto overlap = (size_t) std::lround (0.004 * rate);
        const size_t first = 508 + peakIndex (std::vector<float> (impulse.left.begin() + 508, impulse.left.begin() + 516));
        EXPECT_NEAR ((double) first, 511.0, 1.0) << rate;
        for (size_t i = 0; i < std::size (positions); ++i)
        {
            const size_t expected = first + positions[i] - (positions[i] >= 2048 ? overlap : 0);
            const auto window = std::vector<float> (impulse.left.begin() + (long) expected - 3, impulse.left.begin() + (long) expected + 4);
            EXPECT_EQ (peakIndex (window), 3u) << rate << " Hz, response sample " << positions[i];
        }
        // Only the left response was set: the right output carries nothing but the blocker's offset.
        EXPECT_LT (rms (impulse.right), 1.0e-6) << rate;
    }
}
