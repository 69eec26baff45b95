#pragma once

#include <array>
#include <cassert>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <mutex>

#include <fftw3.h>

// Alignment of every buffer handed to FFT: a cache line, enough for any SIMD
// width the transforms or the accumulation loop may use.
inline constexpr std::size_t fftAlignment = 64;

// A block of N floats (time samples or a spectrum) aligned for FFT.
template <std::size_t N>
struct alignas (fftAlignment) AlignedBlock : std::array<float, N>
{
};

// The FFTW planner is not thread-safe: every plan of every size is made and
// destroyed under this one lock.
inline std::mutex& fftPlannerMutex()
{
    static std::mutex mutex;
    return mutex;
}

// Real FFT of N points (N a power of two) over FFTW single precision.
//
// Spectra use one packed split layout of N floats, shared by forward, inverse
// and multiplyAccumulate:
//   [0]              DC (real)
//   [1 .. N/2 - 1]   real parts of bins 1 .. N/2 - 1
//   [N/2]            Nyquist (real)
//   [N/2 + k]        imaginary part of bin k, k = 1 .. N/2 - 1
// The pair is unnormalised: inverse (forward (x)) = N x. Forward, accumulation
// with scale 1/N and inverse therefore give the exact circular convolution.
//
// Plans are made once, at construction, under a process-wide lock (the FFTW
// planner is not thread-safe). Transforms and accumulation allocate nothing
// and may run on the audio thread. Every buffer passed in must be aligned to
// fftAlignment. The object is neither copied nor moved.
template <std::size_t N>
class FFT
{
    static_assert (N >= 4 && (N & (N - 1)) == 0, "FFT size must be a power of two");

public:
    static constexpr std::size_t size = N;
    static constexpr std::size_t half = N / 2;
    using Buffer = AlignedBlock<N>;

    FFT()
    {
        const std::lock_guard<std::mutex> lock (fftPlannerMutex());

        // Planning on our own buffers; FFTW may scribble on them while it
        // measures. Later executions pass other arrays of the same alignment.
        const fftwf_iodim dims { static_cast<int> (N), 1, 1 };
        forwardPlan = fftwf_plan_guru_split_dft_r2c (1, &dims, 0, nullptr,
                                                     time.data(), re.data(), im.data(), plannerFlags);
        inversePlan = fftwf_plan_guru_split_dft_c2r (1, &dims, 0, nullptr,
                                                     re.data(), im.data(), time.data(), plannerFlags);
        assert (forwardPlan != nullptr && inversePlan != nullptr);
    }

    ~FFT()
    {
        const std::lock_guard<std::mutex> lock (fftPlannerMutex());
        fftwf_destroy_plan (forwardPlan);
        fftwf_destroy_plan (inversePlan);
    }

    FFT (const FFT&) = delete;
    FFT& operator= (const FFT&) = delete;
    FFT (FFT&&) = delete;
    FFT& operator= (FFT&&) = delete;

    // In place: N time samples become their packed spectrum.
    void forward (Buffer& x) noexcept
    {
        fftwf_execute_split_dft_r2c (forwardPlan, x.data(), re.data(), im.data());
        std::memcpy (x.data(), re.data(), (half + 1) * sizeof (float));
        std::memcpy (x.data() + half + 1, im.data() + 1, (half - 1) * sizeof (float));
    }

    // In place: a packed spectrum becomes N time samples (scaled by N).
    void inverse (Buffer& x) noexcept
    {
        std::memcpy (re.data(), x.data(), (half + 1) * sizeof (float));
        im[0] = 0.0f;
        std::memcpy (im.data() + 1, x.data() + half + 1, (half - 1) * sizeof (float));
        im[half] = 0.0f;
        fftwf_execute_split_dft_c2r (inversePlan, re.data(), im.data(), x.data());
    }

    // acc += a * b * scale, bin by bin, as complex spectra in the packed layout
    // (DC and Nyquist multiplied as reals). acc must not alias a or b.
    static void multiplyAccumulate (const Buffer& a, const Buffer& b, Buffer& acc, float scale) noexcept
    {
        const float* __restrict ap = a.data();
        const float* __restrict bp = b.data();
        float* __restrict cp = acc.data();

        const float dc = cp[0] + ap[0] * bp[0] * scale;
        const float nyquist = cp[half] + ap[half] * bp[half] * scale;

        for (std::size_t k = 0; k < half; ++k)
        {
            const float ar = ap[k], ai = ap[half + k];
            const float br = bp[k], bi = bp[half + k];
            cp[k] += (ar * br - ai * bi) * scale;
            cp[half + k] += (ar * bi + ai * br) * scale;
        }

        // Slot 0 of each half holds a real bin; the loop treated them as one
        // complex value, so put the real products back.
        cp[0] = dc;
        cp[half] = nyquist;
    }

private:
    // FFTW_MEASURE is paid by the first instance of a size in the process;
    // the planner's wisdom makes every later instance cheap.
    static constexpr unsigned plannerFlags = FFTW_MEASURE;

    fftwf_plan forwardPlan = nullptr;
    fftwf_plan inversePlan = nullptr;
    AlignedBlock<N> time {};
    AlignedBlock<half + 1> re {};
    AlignedBlock<half + 1> im {};
};
