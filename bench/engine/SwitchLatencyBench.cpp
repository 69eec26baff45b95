// In real time, from a Plate or Time change to an entry no instance has decoded until the
// switch to it starts: the loader's wake-up and the decode, with the audio thread playing
// on in 64-sample blocks paced as a host's callbacks would be. Each change comes once the
// switch before it has ended; then again with each change as soon as the switch before
// it has started (the loader may still be making that entry's tail spectra).
// Then decay times between the steps near 8 s, which the loader synthesises: from Time
// coming to rest (100 ms after it was set) until the switch starts.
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

namespace
{
constexpr int block = 64;

// An engine with a bank of its own, played in real time: 64-sample blocks of noise paced
// as a host's callbacks.
struct Player
{
    double rate;
    std::shared_ptr<orvex::ImpulseResponseBank> bank = std::make_shared<orvex::ImpulseResponseBank> (rate);
    std::unique_ptr<orvex::ReverbEngine> engine = std::make_unique<orvex::ReverbEngine>();
    orvex::ParameterValues values = orvex::ParameterValues::defaults();
    std::vector<float> input = bench::noise (block * 2, 3), left = std::vector<float> (block), right = std::vector<float> (block);
    std::chrono::steady_clock::time_point next = std::chrono::steady_clock::now();

    explicit Player (double sampleRate) : rate (sampleRate)
    {
        engine->prepare (rate, block, bank);
        engine->setBlockTargets (values);
    }

    void playBlock()
    {
        std::copy_n (input.begin(), block, left.begin());
        std::copy_n (input.begin() + block, block, right.begin());
        engine->process (left.data(), right.data(), block, values);
        next += std::chrono::duration_cast<std::chrono::steady_clock::duration> (std::chrono::duration<double> (block / rate));
        std::this_thread::sleep_until (next);
    }
};

void report (const char* what, std::vector<double> latencies, const char* target)
{
    std::sort (latencies.begin(), latencies.end());
    std::printf ("%s: min %.1f ms, median %.1f ms, max %.1f ms%s\n", what, latencies.front(),
                 latencies[latencies.size() / 2], latencies.back(), target);
}

void madeBetweenTheSteps (int switches)
{
    Player player (48000.0);
    std::vector<double> fromRest, fromChange;
    for (int k = 0; k < switches; ++k)
    {
        const ResponseKey key { k % orvex::catalogue::numPlates, 705 + 10 * k };
        while (player.engine->core().switching())
            player.playBlock();
        player.values[orvex::Parameter::plate] = (float) key.plate;
        player.values[orvex::Parameter::time] = (float) orvex::catalogue::decayPosition (key.seconds());
        const double start = bench::wallMicroseconds();
        player.next = std::chrono::steady_clock::now();
        do
            player.playBlock();
        while (player.engine->core().selection() != key);
        const double ms = (bench::wallMicroseconds() - start) / 1000.0;
        fromChange.push_back (ms);
        fromRest.push_back (ms - orvex::RestWatch::restSeconds * 1000.0);
    }
    char what[160];
    std::snprintf (what, sizeof what, "48.0 kHz, %d decay times between the steps (7.05 s up), synthesised: Time at rest to start of the crossfade", switches);
    report (what, fromRest, " (target: at most 1,500 ms)");
    report ("    the same from the change", fromChange, "");
}
} // namespace

int main (int argc, char** argv)
{
    const int switches = std::clamp (argc > 1 ? std::atoi (argv[1]) : 20, 1, orvex::catalogue::numRecordings - 1);
    for (const bool spaced : { true, false })
    for (const double rate : { 48000.0, 44100.0 })
    {
        // A bank of its own: every entry asked for is one no one has decoded.
        Player player (rate);
        std::vector<double> latencies;
        for (int k = 0, index = 0; k < switches; ++index)
        {
            const int plate = index % orvex::catalogue::numPlates, time = (index * 3) % orvex::catalogue::numTimes;
            if (player.bank->find (ResponseKey::ofStep (plate, time)) != nullptr)
                continue;
            while (spaced && player.engine->core().switching())
                player.playBlock();
            player.values[orvex::Parameter::plate] = (float) plate;
            player.values[orvex::Parameter::time] = (float) time;
            const double start = bench::wallMicroseconds();
            player.next = std::chrono::steady_clock::now();
            do
                player.playBlock();
            while (player.engine->core().selection() != ResponseKey::ofStep (plate, time));
            latencies.push_back ((bench::wallMicroseconds() - start) / 1000.0);
            ++k;
        }
        char what[160];
        std::snprintf (what, sizeof what, "%.1f kHz, %s: %d switches to entries not yet decoded, change to start of the crossfade",
                       rate / 1000.0, spaced ? "each after the last has ended" : "back to back", switches);
        report (what, latencies, spaced ? " (target at 48 kHz: at most 30 ms)" : "");
    }
    madeBetweenTheSteps (std::min (switches, 9));
    return 0;
}
