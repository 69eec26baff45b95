// Instances of the engine prepared and played at the same moment on different threads, as a
// host that loads a session does: they find, decode and share the process's banks at once,
// and in real time hand their selections to the process's loader while others play.
//   concurrent_tsan [rounds]: each round, four threads at two rates prepare an engine each,
//   process with Plate and Time changes every few blocks, half of them let go of their engine
//   halfway and prepare a new one, and all let go at the end (the last takes the bank along).
//   One of them rests on a decay time between the steps, which the loader synthesises.
//   Meanwhile a fifth thread sweeps both banks for entries no one holds, without pause, so
//   that entries are freed and decoded again while others select and play them.
#include "engine/ReverbEngine.h"

#include <atomic>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <random>
#include <thread>
#include <vector>

int main (int argc, char** argv)
{
    const int rounds = argc > 1 ? std::atoi (argv[1]) : 2;
    constexpr int threads = 4, block = 512, blocks = 64;
    std::atomic<int> nonFinite { 0 }, unshared { 0 };

    for (int round = 0; round < rounds; ++round)
    {
        std::atomic<int> ready { 0 };
        std::vector<const orvex::ImpulseResponseBank*> banks (threads, nullptr);
        std::vector<std::thread> pool;
        std::atomic<bool> playing { true };
        std::thread sweeper ([&] {
            while (playing.load())
                for (const double rate : { 48000.0, 44100.0 })
                    orvex::ImpulseResponseBank::shared (rate)->releaseUnused();
        });
        for (int t = 0; t < threads; ++t)
            pool.emplace_back ([&, t] {
                const double rate = t % 2 == 0 ? 48000.0 : 44100.0;
                auto engine = std::make_unique<orvex::ReverbEngine>();
                ++ready;
                while (ready.load() < threads)
                    std::this_thread::yield();
                engine->prepare (rate, block);
                banks[(size_t) t] = engine->core().bank();

                auto values = orvex::ParameterValues::defaults();
                std::mt19937 rng ((unsigned) (round * threads + t));
                std::uniform_real_distribution<float> noise (-0.5f, 0.5f);
                std::vector<float> left (block), right (block);
                for (int b = 0; b < blocks; ++b)
                {
                    if (b % 8 == 4)
                    {
                        values[orvex::Parameter::plate] = (float) (rng() % orvex::catalogue::numPlates);
                        values[orvex::Parameter::time] = t == 1 ? 0.05f : (float) (rng() % orvex::catalogue::numTimes);
                    }
                    if (b == blocks / 2 && t >= 2)
                    {
                        engine = std::make_unique<orvex::ReverbEngine>();
                        engine->prepare (rate, block);
                    }
                    for (int i = 0; i < block; ++i)
                    {
                        left[(size_t) i] = noise (rng);
                        right[(size_t) i] = noise (rng);
                    }
                    engine->process (left.data(), right.data(), block, values);
                    for (int i = 0; i < block; ++i)
                        if (! std::isfinite (left[(size_t) i]) || ! std::isfinite (right[(size_t) i]))
                            ++nonFinite;
                }
                // Keep the engine (and its bank) until every thread has looked at its own.
                ++ready;
                while (ready.load() < 2 * threads)
                    std::this_thread::yield();
            });
        for (auto& thread : pool)
            thread.join();
        playing = false;
        sweeper.join();
        for (int t = 2; t < threads; ++t)
            if (banks[(size_t) t] != banks[(size_t) t % 2])
                ++unshared;
    }
    std::printf ("%d rounds of %d engines at once: %d non-finite samples, %d engines with a bank of their own\n", rounds,
                 threads, nonFinite.load(), unshared.load());
    return nonFinite.load() == 0 && unshared.load() == 0 ? 0 : 1;
}
