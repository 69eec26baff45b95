/*
 * Turns a bank entry into a finished WAV: the plate's modes yield a spectrum, the spectrum a
 * damping law, and the damped modes are summed, levelled and packed as 24-bit stereo. Single
 * responses and the whole bank both pass through renderIr. The bank's worker threads share one job
 * list through an atomic counter.
 */
#include "PlateIrGenerator.h"

#include "DecayCalibration.h"
#include "Finishing.h"
#include "SpectralRenderer.h"
#include "WavWriter.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <mutex>
#include <thread>

namespace orvex::plate
{
RenderedIr renderIr (const IrFile& file)
{
    const auto& type = plateTypes()[(size_t) file.plate];
    const auto modes = plateModes (plateForDecay (type, file.nominalSeconds));
    const double seconds = file.frames / sampleRate;
    const auto spectrum = spectralEnergies (modes);
    const Damping damping = calibratedDamping (spectrum, type.lossPerHertz, file.nominalSeconds, seconds);

    std::vector<DampedMode> damped;
    damped.reserve (modes.size());
    for (const auto& mode : modes)
    {
        const double sigma = damping.sigma (mode.omega / (2.0 * M_PI));
        // A mode with sigma at or above omega does not oscillate, and omegaDamped would be zero or
        // NaN in the division below; one with no positive sigma would never die away.
        if (sigma <= 0.0 || sigma >= mode.omega)
            continue;
        const double omegaDamped = std::sqrt (mode.omega * mode.omega - sigma * sigma);
        // Velocity response of a damped oscillator: Re ((1 + i sigma / omega_d) e^((-sigma + i omega_d) t)).
        const std::complex<double> velocity (1.0, sigma / omegaDamped);
        damped.push_back ({ omegaDamped, sigma, mode.gainLeft * velocity, mode.gainRight * velocity });
    }

    auto pcm = finishedPcm24 (renderModes (damped, file.frames, sampleRate), sampleRate);
    return { wavBytes24 (pcm, 2, (int) sampleRate), damping, predictedMidDecay (spectrum, damping, seconds) };
}

RenderedIr renderResponse (orvex::catalogue::ResponseKey key)
{
    // The file name can stay empty because renderIr reads only the plate, the seconds and the
    // frame count.
    return renderIr ({ key.plate, key.step(), key.seconds(), {}, orvex::catalogue::responseFrames (key) });
}

bool generateBank (const std::string& folder, int threads,
                   const std::function<void (const IrFile&, const RenderedIr&)>& report)
{
    // Largest jobs first keeps the threads evenly busy to the end: work grows with the
    // file's length and its plate's modal density.
    auto work = [] (const IrFile& file)
    {
        const auto type = plateForDecay (plateTypes()[(size_t) file.plate], file.nominalSeconds);
        return double (file.frames) * modalDensity (type);
    };
    std::vector<const IrFile*> jobs;
    for (const auto& file : bankFiles())
        jobs.push_back (&file);
    std::stable_sort (jobs.begin(), jobs.end(), [&] (const IrFile* a, const IrFile* b) { return work (*a) > work (*b); });

    std::atomic<size_t> next { 0 };
    std::atomic<bool> ok { true };
    std::mutex reportMutex;

    auto render = [&]
    {
        // Each increment hands an index to one thread only. Every thread overshoots once before it
        // stops, so 35 jobs on 3 threads leave the counter at 38.
        for (size_t i = next++; i < jobs.size(); i = next++)
        {
            const auto& file = *jobs[i];
            const auto rendered = renderIr (file);
            // A failed write only marks the result; the remaining jobs still run and this file is
            // still reported.
            if (! writeFileAtomically (folder + "/" + file.fileName, rendered.wav))
                ok = false;
            if (report)
            {
                std::lock_guard<std::mutex> lock (reportMutex);
                report (file, rendered);
            }
        }
    };

    std::vector<std::thread> pool;
    // The calling thread works too, so one fewer is started; a count of zero or less renders
    // everything on the caller.
    for (int t = 1; t < std::max (1, threads); ++t)
        pool.emplace_back (render);
    render();
    // The workers hold references to these locals, so all must finish before the function returns.
    for (auto& thread : pool)
        thread.join();
    return ok;
}
} // namespace orvex::plate
