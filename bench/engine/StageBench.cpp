// What each stage of the chain after the convolvers costs, at the settings of bench/plugin
// (EMT 8 s, Mix 50 %, the rest at their defaults), each run alone over the same noise in the
// engine's 64-sample chunks, thread CPU time, stages taking turns every 16,384 samples. The
// core (both convolvers and the vibrato) runs beside them as the yardstick.
//   stage_bench [seconds] [rate]     (defaults: 10 s, 48 kHz)
#include "bench/support/Measures.h"
#include "engine/ReverbEngine.h"

#include <array>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <memory>
#include <string>
#include <vector>

using namespace orvex;

// Builds the reverb core and each later stage as separate objects, sets them from one parameter
// set, and wraps each in a callable that works in place on a chunk. The main loop gives every
// callable the same stretch of noise before moving on, adding its thread time to that stage's
// total. The first callable does nothing, so its total is the price of filling the buffer and is
// subtracted from the others. Results are printed as a share of one core, then summed for the
// stages after the core.
int main (int argc, char** argv)
{
    const double seconds = argc > 1 ? std::atof (argv[1]) : 10.0;
    const double rate = argc > 2 ? std::atof (argv[2]) : 48000.0;
    constexpr int chunk = ReverbEngine::chunkSize;
    const ProcessSetup setup { rate, chunk };
    // Plate and time are step positions, not physical units: 2 and 6 together select EMT at 8 s.
    const auto values = [] {
        auto v = ParameterValues::defaults();
        v[Parameter::plate] = 2.0f;
        v[Parameter::time] = 6.0f;
        v[Parameter::mix] = 0.5f;
        return v;
    }();

    auto core = std::make_unique<ReverbCore>();
    core->prepare (setup, ImpulseResponseBank::shared (rate));
    core->setTargets ({ values[Parameter::modulate] != 0.0f, values[Parameter::plate], values[Parameter::time] }, true);
    Gain inputGain, outputGain;
    Width width;
    Drive drive;
    Tone tone;
    PreDelay preDelay;
    SampleDelay dryDelay { 1.5 };
    Mix mix;
    Crossfade bypass;
    // The fold prepares the stages in argument order, before any targets are set below. The core
    // is prepared apart because it also needs the response bank.
    [&setup] (auto&... stage) { (stage.prepare (setup), ...); }(inputGain, outputGain, width, drive, tone, preDelay, dryDelay, mix, bypass);
    inputGain.setTargets ({ values[Parameter::inputGain] });
    outputGain.setTargets ({ values[Parameter::outputGain] });
    width.setTargets ({ values[Parameter::width] });
    drive.setTargets ({ values[Parameter::drive] });
    tone.setTargets (ReverbEngine::toneTargets (values));
    preDelay.setTargets ({ values[Parameter::preDelay] });
    mix.setTargets ({ values[Parameter::mix] });
    bypass.setTargets ({ 1.0f });

    std::array<float, chunk> makeups;
    std::array<StereoSample, chunk> dry;
    struct Stage
    {
        std::string name;
        std::function<void (StereoSample*)> run;
        double microseconds = 0.0;
    };
    // Order matters: the results take entry 0 as the baseline, entry 1 as the core and the rest as
    // the chain. The lambdas hold references to the locals above. Tone gets makeups of one, so its
    // input does not depend on the drive's turn; mix and bypass glide also pay for copying their
    // dry input.
    std::vector<Stage> stages {
        { "nothing (the feeding alone)", [] (StereoSample*) {} },
        { "core (convolvers, vibrato)", [&] (StereoSample* s) { core->process (s, chunk); } },
        { "input gain", [&] (StereoSample* s) { inputGain.process (s, chunk); } },
        { "width", [&] (StereoSample* s) { width.process (s, chunk); } },
        { "drive (saturation)", [&] (StereoSample* s) { drive.process (s, makeups.data(), chunk); } },
        { "tone (blocker, makeup, filters)", [&] (StereoSample* s) { makeups.fill (1.0f); tone.process (s, makeups.data(), chunk); } },
        { "pre-delay", [&] (StereoSample* s) { preDelay.process (s, chunk); } },
        { "dry delay", [&] (StereoSample* s) { dryDelay.process (s, chunk); } },
        { "mix", [&] (StereoSample* s) { std::copy (s, s + chunk, dry.begin()); mix.process (s, dry.data(), chunk); } },
        { "output gain", [&] (StereoSample* s) { outputGain.process (s, chunk); } },
        { "bypass glide", [&] (StereoSample* s) { std::copy (s, s + chunk, dry.begin()); bypass.process (s, dry.data(), chunk); } },
    };

    const auto source = bench::noise (1 << 20, 5);
    std::array<StereoSample, chunk> samples;
    // A whole number of chunks: 16,384 / 64 = 256 per stage and turn.
    constexpr size_t turn = 16384;
    const auto total = (size_t) (seconds * rate);
    // Clocked per turn, not per chunk: a thread clock read costs about as much as a small stage.
    for (size_t position = 0; position < total; position += turn)
        for (auto& stage : stages)
        {
            const double start = bench::threadMicroseconds();
            for (size_t done = 0; done < turn; done += chunk)
            {
                // A frame index into interleaved noise. The modulus leaves room for a full chunk,
                // so reads stay inside the buffer: with 524,288 frames, position 524,288 wraps to
                // frame 64.
                const size_t at = (position + done) % (source.size() / 2 - chunk);
                // Refilled before every run because the stages overwrite the buffer; otherwise a
                // stage would process its own or another's output.
                for (int i = 0; i < chunk; ++i)
                    samples[(size_t) i] = { 0.1f * source[2 * (at + (size_t) i)], 0.1f * source[2 * (at + (size_t) i) + 1] };
                stage.run (samples.data());
            }
            stage.microseconds += bench::threadMicroseconds() - start;
        }
    // Rounded up to the whole turns actually run: 480,000 frames take 30 turns, so 10 s at 48 kHz
    // counts as 10.24 s.
    const double audio = (double) ((total + turn - 1) / turn * turn) / rate;
    // Each stage less the feeding that every turn does alike.
    const double feeding = stages.front().microseconds;
    const double coreCost = stages[1].microseconds - feeding;
    double chain = 0.0;
    std::printf ("%.0f s at %.1f kHz in %d-sample chunks, thread CPU time less the feeding, %% of one core:\n", audio,
                 rate / 1000.0, chunk);
    for (size_t k = 1; k < stages.size(); ++k)
    {
        const double cost = stages[k].microseconds - feeding;
        // Microseconds to percent of real time: 102,400 µs over 10.24 s of audio is 1 %.
        std::printf ("  %-34s %6.3f %%\n", stages[k].name.c_str(), 100.0 * cost * 1.0e-6 / audio);
        if (k > 1)
            chain += cost;
    }
    std::printf ("  %-34s %6.3f %% (%.2f of the core)\n", "the chain after the core, together", 100.0 * chain * 1.0e-6 / audio,
                 chain / coreCost);
    return 0;
}
