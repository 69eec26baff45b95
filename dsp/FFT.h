#pragma once

#include <algorithm>
#include <array>
#include <cassert>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <mutex>

#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
 #include <immintrin.h>
#endif

#include <fftw3.h>

#include "Cpu.h"

namespace orvex
{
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

namespace fftDetail
{
// The spectral multiply-accumulate over packed spectra of 2 * half floats,
// compiled once for the baseline instruction set and once for AVX2 with FMA;
// the caller picks one at construction. FFT<N> passes half as a constant, so
// its copies are specialised for the size.
//
// The complex bins 0 .. count-1 of spectra that start at a, b and acc (real
// parts there, imaginary parts half floats on).
[[gnu::always_inline]] inline void multiplyAccumulateSpan (const float* __restrict a, const float* __restrict b,
                                                          float* __restrict acc, std::size_t half,
                                                          std::size_t count, float scale) noexcept
{
    for (std::size_t k = 0; k < count; ++k)
    {
        const float ar = a[k], ai = a[half + k];
        const float br = b[k], bi = b[half + k];
        acc[k] += (ar * br - ai * bi) * scale;
        acc[half + k] += (ar * bi + ai * br) * scale;
    }
}

// FFTW's r2c output (bins 0 .. half as interleaved pairs) to the packed layout: real
// parts of bins 0 .. half at 0 .. half, imaginary parts of bins 1 .. half-1 at half+1 ..;
// the imaginary part of bin 0 (always 0) rides at index half. And back for c2r.
inline void packSpectrum (const float* __restrict bins, float* __restrict out, std::size_t half) noexcept
{
    for (std::size_t k = 0; k < half; ++k)
    {
        out[k] = bins[2 * k];
        out[half + k] = bins[2 * k + 1];
    }
    out[half] = bins[2 * half];
}

inline void unpackSpectrum (const float* __restrict in, float* __restrict bins, std::size_t half) noexcept
{
    for (std::size_t k = 0; k < half; ++k)
    {
        bins[2 * k] = in[k];
        bins[2 * k + 1] = in[half + k];
    }
    bins[1] = 0.0f;
    bins[2 * half] = in[half];
    bins[2 * half + 1] = 0.0f;
}

// Bins begin .. end-1 of whole packed spectra.
[[gnu::always_inline]] inline void multiplyAccumulateBins (const float* a, const float* b, float* acc,
                                                          std::size_t half, std::size_t begin, std::size_t end,
                                                          float scale) noexcept
{
    const float dc = acc[0] + a[0] * b[0] * scale;
    const float nyquist = acc[half] + a[half] * b[half] * scale;

    multiplyAccumulateSpan (a + begin, b + begin, acc + begin, half, end - begin, scale);

    // Slot 0 of each half holds a real bin; the loop treated the two as one
    // complex value, so put the real products back.
    if (begin == 0)
    {
        acc[0] = dc;
        acc[half] = nyquist;
    }
}

[[gnu::always_inline]] inline void multiplyAccumulateBody (const float* a, const float* b, float* acc,
                                                          std::size_t half, float scale) noexcept
{
    multiplyAccumulateBins (a, b, acc, half, 0, half, scale);
}

// Products a unit of a convolver's work makes together: acc[i % sums] += a[i] * b[i] * scale
// for i < count, bin by bin, each sum's products in the order of i. The sums stay in
// registers over their products, and what several products share is read while it is
// still near. Each sum gets the bits multiplyAccumulateBins would give it, one product
// after the other.
struct Products
{
    static constexpr std::size_t most = 8, mostSums = 4;
    std::array<const float*, most> a {}, b {};
    std::array<float*, mostSums> acc {};
    std::array<bool, mostSums> fresh {}; // the sum's bins read as zero: its products start from zero
    std::size_t count = 0, sums = 1;
};

inline void multiplyAccumulateProductsBaseline (const Products& p, std::size_t half, std::size_t begin,
                                                std::size_t end, float scale) noexcept
{
    for (std::size_t j = 0; j < p.sums; ++j)
        if (p.fresh[j])
        {
            std::fill (p.acc[j] + begin, p.acc[j] + end, 0.0f);
            std::fill (p.acc[j] + half + begin, p.acc[j] + half + end, 0.0f);
        }
    for (std::size_t i = 0; i < p.count; ++i)
        multiplyAccumulateBins (p.a[i], p.b[i], p.acc[i % p.sums], half, begin, end, scale);
}

using MultiplyAccumulate = void (*) (const float*, const float*, float*, float) noexcept;
using MultiplyAccumulateProducts = void (*) (const Products&, std::size_t, std::size_t, std::size_t, float) noexcept;

template <std::size_t Half>
void multiplyAccumulateBaseline (const float* a, const float* b, float* acc, float scale) noexcept
{
    multiplyAccumulateBody (a, b, acc, Half, scale);
}

#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
template <std::size_t Half>
[[gnu::target ("avx2,fma")]] void multiplyAccumulateAvx2 (const float* a, const float* b, float* acc,
                                                          float scale) noexcept
{
    multiplyAccumulateBody (a, b, acc, Half, scale);
}

// The products of multiplyAccumulateSpan, eight bins a vector, written out with the
// operations the compiler gives that loop built for AVX2 with FMA (multiplyAccumulateAvx2):
// the real part a.re b.re - (a.im b.im) and the imaginary part a.re b.im + (a.im b.re)
// each with one fused step, then scaled into the sum with another. So the convolver's
// products keep the bits they had as one loop per product.
template <std::size_t Count, std::size_t Sums>
[[gnu::target ("avx2,fma")]] inline void multiplyAccumulateSpansAvx2 (const Products& p, std::size_t half,
                                                                      std::size_t begin, std::size_t end,
                                                                      float scale) noexcept
{
    const __m256 s = _mm256_set1_ps (scale);
    std::size_t k = begin;
    for (; k + 8 <= end; k += 8)
    {
        __m256 re[Sums], im[Sums];
        for (std::size_t j = 0; j < Sums; ++j)
        {
            re[j] = p.fresh[j] ? _mm256_setzero_ps() : _mm256_loadu_ps (p.acc[j] + k);
            im[j] = p.fresh[j] ? _mm256_setzero_ps() : _mm256_loadu_ps (p.acc[j] + half + k);
        }
        for (std::size_t i = 0; i < Count; ++i)
        {
            const __m256 ar = _mm256_loadu_ps (p.a[i] + k), ai = _mm256_loadu_ps (p.a[i] + half + k);
            const __m256 br = _mm256_loadu_ps (p.b[i] + k), bi = _mm256_loadu_ps (p.b[i] + half + k);
            re[i % Sums] = _mm256_fmadd_ps (_mm256_fmsub_ps (ar, br, _mm256_mul_ps (ai, bi)), s, re[i % Sums]);
            im[i % Sums] = _mm256_fmadd_ps (_mm256_fmadd_ps (ar, bi, _mm256_mul_ps (ai, br)), s, im[i % Sums]);
        }
        for (std::size_t j = 0; j < Sums; ++j)
        {
            _mm256_storeu_ps (p.acc[j] + k, re[j]);
            _mm256_storeu_ps (p.acc[j] + half + k, im[j]);
        }
    }
    for (std::size_t j = 0; j < Sums; ++j)
        if (p.fresh[j])
        {
            std::fill (p.acc[j] + k, p.acc[j] + end, 0.0f);
            std::fill (p.acc[j] + half + k, p.acc[j] + half + end, 0.0f);
        }
    for (; k < end; ++k)
        for (std::size_t i = 0; i < Count; ++i)
        {
            const float ar = p.a[i][k], ai = p.a[i][half + k], br = p.b[i][k], bi = p.b[i][half + k];
            float* acc = p.acc[i % Sums];
            acc[k] = std::fma (std::fma (ar, br, -(ai * bi)), scale, acc[k]);
            acc[half + k] = std::fma (std::fma (ar, bi, ai * br), scale, acc[half + k]);
        }
}

template <std::size_t Count, std::size_t Sums>
[[gnu::target ("avx2,fma")]] inline void multiplyAccumulateCountAvx2 (const Products& p, std::size_t half,
                                                                      std::size_t begin, std::size_t end,
                                                                      float scale) noexcept
{
    // Slot 0 of each half holds a real bin (see multiplyAccumulateBins).
    float dc[Sums], nyquist[Sums];
    for (std::size_t j = 0; j < Sums; ++j)
    {
        dc[j] = p.fresh[j] ? 0.0f : p.acc[j][0];
        nyquist[j] = p.fresh[j] ? 0.0f : p.acc[j][half];
    }
    for (std::size_t i = 0; i < Count; ++i)
    {
        dc[i % Sums] = std::fma (p.a[i][0] * p.b[i][0], scale, dc[i % Sums]);
        nyquist[i % Sums] = std::fma (p.a[i][half] * p.b[i][half], scale, nyquist[i % Sums]);
    }
    multiplyAccumulateSpansAvx2<Count, Sums> (p, half, begin, end, scale);
    for (std::size_t j = 0; j < Sums && begin == 0; ++j)
    {
        p.acc[j][0] = dc[j];
        p.acc[j][half] = nyquist[j];
    }
}

[[gnu::target ("avx2,fma")]] inline void multiplyAccumulateProductsAvx2 (const Products& p, std::size_t half,
                                                                         std::size_t begin, std::size_t end,
                                                                         float scale) noexcept
{
    // The shapes the convolver's units take: one sum over up to four partitions, and up
    // to four sums over one or two partitions each.
    switch (p.sums * 16 + p.count)
    {
        case 17: multiplyAccumulateCountAvx2<1, 1> (p, half, begin, end, scale); break;
        case 18: multiplyAccumulateCountAvx2<2, 1> (p, half, begin, end, scale); break;
        case 19: multiplyAccumulateCountAvx2<3, 1> (p, half, begin, end, scale); break;
        case 20: multiplyAccumulateCountAvx2<4, 1> (p, half, begin, end, scale); break;
        case 34: multiplyAccumulateCountAvx2<2, 2> (p, half, begin, end, scale); break;
        case 36: multiplyAccumulateCountAvx2<4, 2> (p, half, begin, end, scale); break;
        case 51: multiplyAccumulateCountAvx2<3, 3> (p, half, begin, end, scale); break;
        case 54: multiplyAccumulateCountAvx2<6, 3> (p, half, begin, end, scale); break;
        case 68: multiplyAccumulateCountAvx2<4, 4> (p, half, begin, end, scale); break;
        case 72: multiplyAccumulateCountAvx2<8, 4> (p, half, begin, end, scale); break;
        default: multiplyAccumulateProductsBaseline (p, half, begin, end, scale); break;
    }
}

template <std::size_t Half>
MultiplyAccumulate pickMultiplyAccumulate() noexcept
{
    return cpu::hasAvx2AndFma() ? &multiplyAccumulateAvx2<Half> : &multiplyAccumulateBaseline<Half>;
}

inline MultiplyAccumulateProducts pickMultiplyAccumulateProducts() noexcept
{
    return cpu::hasAvx2AndFma() ? &multiplyAccumulateProductsAvx2 : &multiplyAccumulateProductsBaseline;
}
#else
template <std::size_t Half>
MultiplyAccumulate pickMultiplyAccumulate() noexcept
{
    return &multiplyAccumulateBaseline<Half>;
}

inline MultiplyAccumulateProducts pickMultiplyAccumulateProducts() noexcept
{
    return &multiplyAccumulateProductsBaseline;
}
#endif
} // namespace fftDetail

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
// The transforms run out of place through FFTW's interleaved complex layout
// and are repacked (FFTW's split-array real transforms are slower). Plans are
// made once, at construction, under a process-wide lock. Transforms and
// accumulation allocate nothing and may run on the audio thread. Every buffer passed in must be aligned to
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

        // Planned on our own buffers, which the planner may overwrite; the
        // transforms later pass the caller's arrays, of the same alignment.
        forwardPlan = fftwf_plan_dft_r2c_1d (static_cast<int> (N), time.data(), complexBins(), plannerFlags);
        inversePlan = fftwf_plan_dft_c2r_1d (static_cast<int> (N), complexBins(), time.data(), plannerFlags);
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
        fftwf_execute_dft_r2c (forwardPlan, x.data(), complexBins());
        fftDetail::packSpectrum (interleaved.data(), x.data(), half);
    }

    // In place: a packed spectrum becomes N time samples (scaled by N).
    void inverse (Buffer& x) noexcept
    {
        fftDetail::unpackSpectrum (x.data(), interleaved.data(), half);

        fftwf_execute_dft_c2r (inversePlan, complexBins(), x.data());
    }

    // acc += a * b * scale, bin by bin, as complex spectra in the packed layout
    // (DC and Nyquist multiplied as reals). acc must not alias a or b.
    void multiplyAccumulate (const Buffer& a, const Buffer& b, Buffer& acc, float scale) const noexcept
    {
        accumulate (a.data(), b.data(), acc.data(), scale);
    }

private:
    // Measuring would cost the first instance in a process a few hundred
    // milliseconds to save about half a microsecond per transform pair, well
    // under one percent of a convolver's work; estimating takes milliseconds.
    static constexpr unsigned plannerFlags = FFTW_ESTIMATE;

    // FFTW's own complex layout, (re, im) pairs for bins 0 .. N/2; the
    // transforms run out of place through it.
    fftwf_complex* complexBins() noexcept { return reinterpret_cast<fftwf_complex*> (interleaved.data()); }

    fftDetail::MultiplyAccumulate accumulate = fftDetail::pickMultiplyAccumulate<half>();
    fftwf_plan forwardPlan = nullptr;
    fftwf_plan inversePlan = nullptr;
    AlignedBlock<N> time {}; // only for planning
    AlignedBlock<N + 2> interleaved {};
};
} // namespace orvex
