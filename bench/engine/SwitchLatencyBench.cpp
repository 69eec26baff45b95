// In real time, from a Plate or Time change to an entry no instance has decoded until the
// switch to it starts: the loader's wake-up and the decode, with the audio thread playing
// on in 64-sample blocks paced as a host's callbacks would be. Each change comes once the
// switch before it has ended; then again with each change as soon as the switch before
// it has started (the loader may still be making that entry's tail spectra).
//   switch_latency_bench [switches]   (default 20, at 48 kHz and at 44.1 kHz)
#include "bench/support/Measures.h"
#include "engine/ReverbEngine.h"

using orvex::ResponseKey;

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <thread>
#include <vector>

int main (int argc, char** argv)
{
    const int switches = std::clamp (argc > 1 ? std::atoi (argv[1]) : 20, 1, orvex::catalogue::numRecordings - 1);
    constexpr int block = 64;
    for (const bool spaced : { true, false })
    for (const double rate : { 48000.0, 44100.0 })
    {
        // A bank of its own: every entry asked for is one no one has decoded.
        auto bank = std::make_shared<orvex::ImpulseResponseBank> (rate);
        auto engine = std::make_unique<orvex::ReverbEngine>();
        engine->prepare (rate, block, bank);
        auto values = orvex::ParameterValues::defaults();
        engine->setBlockTargets (values);
        const auto input = bench::noise (block * 2, 3);
        std::vector<float> left (block), right (block);
        const auto period = std::chrono::duration<double> (block / rate);
        auto next = std::chrono::steady_clock::now();
        const auto playBlock = [&]
        {
            std::copy_n (input.begin(), block, left.begin());
            std::copy_n (input.begin() + block, block, right.begin());
            engine->process (left.data(), right.data(), block, values);
            next += std::chrono::duration_cast<std::chrono::steady_clock::duration> (period);
            std::this_thread::sleep_until (next);
        };

        std::vector<double> latencies;
        for (int k = 0, index = 0; k < switches; ++index)
        {
            const int plate = index % orvex::catalogue::numPlates, time = (index * 3) % orvex::catalogue::numTimes;
            if (bank->find (ResponseKey::ofStep (plate, time)) != nullptr)
                continue;
            while (spaced && engine->core().switching())
                playBlock();
            values[orvex::Parameter::plate] = (float) plate;
            values[orvex::Parameter::time] = (float) time;
            const double start = bench::wallMicroseconds();
            next = std::chrono::steady_clock::now();
            do
                playBlock();
            while (engine->core().selection() != ResponseKey::ofStep (plate, time));
            latencies.push_back ((bench::wallMicroseconds() - start) / 1000.0);
            ++k;
        }
        std::sort (latencies.begin(), latencies.end());
        std::printf ("%.1f kHz, %s: %d switches to entries not yet decoded, change to start of the crossfade: "
                     "min %.1f ms, median %.1f ms, max %.1f ms%s\n",
                     rate / 1000.0, spaced ? "each after the last has ended" : "back to back", switches, latencies.front(),
                     latencies[latencies.size() / 2], latencies.back(), spaced ? " (target at 48 kHz: at most 30 ms)" : "");
    }
    return 0;
}
