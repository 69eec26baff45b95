#include "tests/engine/ProcessorFixture.h"

#include <cstring>

using namespace EngineTest;
using orvex::Parameter;

namespace
{
// Noise through an engine, with the settings and, half-way, one parameter moved (a switch of
// plate, a glide, a filter fading in).
struct WideCase
{
    const char* name;
    double rate;
    int block;
    std::vector<std::pair<Parameter, float>> settings;
    Parameter moved;
    float value;
};

Audio render (const WideCase& c, bool wide)
{
    orvex::ReverbEngine engine;
    engine.prepare (c.rate, c.block, orvex::ImpulseResponseBank::shared (c.rate));
    engine.setOffline (true);
    engine.useWideBuild = wide;
    auto values = orvex::ParameterValues::defaults();
    for (const auto& [parameter, value] : c.settings)
        values[parameter] = value;
    engine.setBlockTargets (values);

    Audio y = noise ((size_t) (1.5 * c.rate), 0.3f, 11);
    for (size_t start = 0; start < y.size(); start += (size_t) c.block)
    {
        if (start >= y.size() / 2)
            values[c.moved] = c.value;
        const int n = (int) std::min ((size_t) c.block, y.size() - start);
        engine.process (y.left.data() + start, y.right.data() + start, n, values);
    }
    return y;
}
} // namespace

// The build for AVX2 gives what the plain build gives, to the bit: at the rates where the core
// runs at the host's rate and where it runs at half, through every stage of the chain.
TEST (WideBuild, GivesThePlainBuildsBits)
{
    if (! orvex::ReverbEngine::wideBuildAvailable())
        GTEST_SKIP() << "skipped: this build or processor has no AVX2 build of the engine";

    const WideCase cases[] = {
        { "defaults, a switch of plate", 48000.0, 256, {}, Parameter::plate, 4.0f },
        { "every stage at work, the drive moved", 44100.0, 333,
          { { Parameter::drive, 30.0f }, { Parameter::lowpass, 5000.0f }, { Parameter::highpass, 200.0f },
            { Parameter::width, 1.6f }, { Parameter::preDelay, 40.0f }, { Parameter::inputGain, -6.0f } },
          Parameter::drive, 45.0f },
        { "twice the rate, a filter fading in", 96000.0, 64, { { Parameter::modulate, 1.0f } }, Parameter::lowpass, 8000.0f },
    };
    for (const auto& c : cases)
    {
        const Audio wide = render (c, true), plain = render (c, false);
        size_t differing = 0;
        for (size_t t = 0; t < plain.size(); ++t)
            differing += std::memcmp (&wide.left[t], &plain.left[t], sizeof (float)) != 0
                         || std::memcmp (&wide.right[t], &plain.right[t], sizeof (float)) != 0;
        EXPECT_EQ (differing, 0u) << c.name;
    }
}
