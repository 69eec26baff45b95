#pragma once

#include "dsp/Cpu.h"
#include "dsp/StereoSample.h"

#include <cmath>

#if defined(__x86_64__) && defined(__GLIBC__) && defined(__GLIBC_PREREQ)
#if __GLIBC_PREREQ(2, 35)
#include <immintrin.h>
// glibc's vector math library (libmvec): tanhf of four lanes, SSE2 variant of
// the x86-64 vector function ABI, and of eight lanes, its AVX2 variant.
extern "C" __m128 _ZGVbN4v_tanhf (__m128) noexcept;
extern "C" __attribute__ ((target ("avx2"))) __m256 _ZGVdN8v_tanhf (__m256) noexcept;
#define ORVEX_VECTOR_TANH 1
#endif
#endif

namespace orvex
{
// The hyperbolic tangent of both channels. With glibc's vector math library
// (x86-64) both lanes are computed by one call, within about one unit in the
// last place like the scalar function, at a third of the cost of two scalar
// calls; elsewhere it is std::tanh per channel.
inline StereoSample tanh (StereoSample x) noexcept
{
#if defined(ORVEX_VECTOR_TANH)
    const __m128 y = _ZGVbN4v_tanhf (_mm_setr_ps (x.left, x.right, 0.0f, 0.0f));
    alignas (16) float lanes[4];
    _mm_store_ps (lanes, y);
    return { lanes[0], lanes[1] };
#else
    return { std::tanh (x.left), std::tanh (x.right) };
#endif
}

#if defined(ORVEX_VECTOR_TANH)
namespace tanhDetail
{
// Whether the processor and the system run AVX2, asked once when the library loads; code
// built for AVX2 knows it (and so runs nothing when it loads, see cmake/WideBuild.cmake).
#if defined(__AVX2__)
inline constexpr bool eightLanes = true;
#else
inline const bool eightLanes = cpu::hasAvx2();
#endif

// Four pairs per call, as many as n holds; returns how many pairs it did. The eight-lane
// variant gives the four-lane one's values to the bit (compared over every float).
__attribute__ ((target ("avx2"))) inline int tanhFourPairsAtATime (StereoSample* x, int n) noexcept
{
    static_assert (sizeof (StereoSample) == 2 * sizeof (float));
    int i = 0;
    for (; i + 3 < n; i += 4)
    {
        float* lanes = &x[i].left;
        _mm256_storeu_ps (lanes, _ZGVdN8v_tanhf (_mm256_loadu_ps (lanes)));
    }
    return i;
}
} // namespace tanhDetail
#endif

// The hyperbolic tangent of n pairs in place, the same values as above: four pairs per
// vector call where the processor runs AVX2, two where only the four-lane variant runs.
inline void tanhInPlace (StereoSample* x, int n) noexcept
{
    int i = 0;
#if defined(ORVEX_VECTOR_TANH)
    if (tanhDetail::eightLanes)
        i = tanhDetail::tanhFourPairsAtATime (x, n);
    for (; i + 1 < n; i += 2)
    {
        const __m128 y = _ZGVbN4v_tanhf (_mm_setr_ps (x[i].left, x[i].right, x[i + 1].left, x[i + 1].right));
        alignas (16) float lanes[4];
        _mm_store_ps (lanes, y);
        x[i] = { lanes[0], lanes[1] };
        x[i + 1] = { lanes[2], lanes[3] };
    }
#endif
    for (; i < n; ++i)
        x[i] = tanh (x[i]);
}
} // namespace orvex
