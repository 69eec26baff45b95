#include "tests/engine/ProcessorFixture.h"

#include <cstring>

using namespace EngineTest;
using orvex::Parameter;

namespace
{
// A pattern of input and parameter moves, in seconds: noise over the spans, single
// samples at the clicks, one parameter set to a value at a time.
struct SleepCase
{
    const char* name;
    double rate;
    int block;
    double length;
    std::vector<std::pair<double, double>> noise;
    std::vector<double> clicks;
    double moveAt;        // negative: no move
    Parameter moved;
    float value;
    bool sleeps;          // whether the engine is expected to fall asleep at all
};

Audio input (const SleepCase& c)
{
    Audio x ((size_t) (c.length * c.rate));
    const Audio n = noise (x.size(), 0.3f, 7);
    for (const auto& [from, to] : c.noise)
        for (auto t = (size_t) (from * c.rate); t < (size_t) (to * c.rate); ++t)
        {
            x.left[t] = n.left[t];
            x.right[t] = n.right[t];
        }
    for (const double at : c.clicks)
        x.left[(size_t) (at * c.rate)] = 0.5f;
    return x;
}

// The engine sleeping when it may, or never, over the pattern; whether it slept.
Audio render (const SleepCase& c, bool sleepAllowed, bool& slept)
{
    orvex::ReverbEngine engine;
    engine.prepare (c.rate, c.block, orvex::ImpulseResponseBank::shared (c.rate));
    engine.setOffline (true);
    engine.setSleepAllowed (sleepAllowed);
    auto values = orvex::ParameterValues::defaults();
    values[Parameter::time] = 6.0f; // 8 s, the longest response
    values[Parameter::modulate] = 1.0f;
    engine.setBlockTargets (values);

    Audio y = input (c);
    slept = false;
    const auto moveAt = c.moveAt < 0.0 ? y.size() : (size_t) (c.moveAt * c.rate);
    for (size_t start = 0; start < y.size(); start += (size_t) c.block)
    {
        if (start >= moveAt)
            values[c.moved] = c.value;
        const int n = (int) std::min ((size_t) c.block, y.size() - start);
        engine.process (y.left.data() + start, y.right.data() + start, n, values);
        slept = slept || engine.isAsleep();
    }
    return y;
}
} // namespace

// Asleep when silent, the engine gives to the bit what an engine that never sleeps gives:
// after sound, at a single sample after long silence, through a switch and a parameter
// moved while asleep; silence shorter than the response never puts it to sleep.
TEST (Sleep, GivesWhatAnEngineAwakeGives)
{
    const SleepCase cases[] = {
        { "silence after sound", 48000.0, 512, 22.0, { { 0.0, 1.0 }, { 19.5, 20.0 } }, {}, -1.0, Parameter::mix, 0.0f, true },
        { "a single sample after long silence", 44100.0, 333, 19.0, { { 0.0, 0.5 } }, { 17.30007 }, -1.0, Parameter::mix, 0.0f, true },
        { "silence shorter than the response", 48000.0, 256, 12.0, { { 0.0, 1.0 }, { 6.0, 7.0 } }, {}, -1.0, Parameter::mix, 0.0f, false },
        { "a switch while asleep", 48000.0, 64, 22.0, { { 0.0, 1.0 } }, { 15.5, 20.5 }, 15.0, Parameter::plate, 4.0f, true },
        { "pre-delay moved while asleep", 96000.0, 480, 17.0, { { 0.0, 0.5 } }, { 15.2 }, 15.0, Parameter::preDelay, 120.0f, true },
    };
    for (const auto& c : cases)
    {
        bool slept = false, awakeSlept = false;
        const Audio asleep = render (c, true, slept), awake = render (c, false, awakeSlept);
        EXPECT_EQ (slept, c.sleeps) << c.name;
        EXPECT_FALSE (awakeSlept) << c.name;
        size_t differing = 0;
        for (size_t t = 0; t < awake.size(); ++t)
            differing += std::memcmp (&asleep.left[t], &awake.left[t], sizeof (float)) != 0
                         || std::memcmp (&asleep.right[t], &awake.right[t], sizeof (float)) != 0;
        EXPECT_EQ (differing, 0u) << c.name;
    }
}
