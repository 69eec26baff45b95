#pragma once

#include <algorithm>
#include <cassert>
#include <cmath>
#include <cstddef>
#include <cstdlib>
#include <map>
#include <memory>
#include <mutex>
#include <new>

#include <fftw3.h>

#if defined(__SSE2__)
 #include <emmintrin.h>
#endif

#ifdef _WIN32
 #include <malloc.h>
#endif
#if defined(__linux__)
 #include <sys/mman.h>
#endif

#include "FFT.h"

namespace orvex
{
// Zero-initialised floats aligned to fftAlignment, of a size chosen at run
// time. Allocates only at construction.
class AlignedFloats
{
public:
    AlignedFloats() = default;
    explicit AlignedFloats (std::size_t count) : length (count), samples (allocate (count)) {}

    float* data() noexcept { return samples.get(); }
    const float* data() const noexcept { return samples.get(); }
    std::size_t size() const noexcept { return length; }
    float& operator[] (std::size_t i) noexcept { return samples[i]; }
    float operator[] (std::size_t i) const noexcept { return samples[i]; }
    void clear() noexcept { std::fill_n (samples.get(), length, 0.0f); }

private:
    struct Free
    {
        void operator() (float* p) const noexcept { freeAligned (p); }
    };

    // MinGW's C library has no aligned_alloc: Windows has its own pair, whose memory must
    // go back through _aligned_free.
    static void* allocateAligned (std::size_t bytes) noexcept
    {
       #ifdef _WIN32
        return _aligned_malloc (bytes, fftAlignment);
       #else
        return std::aligned_alloc (fftAlignment, bytes);
       #endif
    }

    static void freeAligned (void* p) noexcept
    {
       #ifdef _WIN32
        _aligned_free (p);
       #else
        std::free (p);
       #endif
    }

    static float* allocate (std::size_t count)
    {
        const std::size_t bytes = std::max<std::size_t> (1, (count * sizeof (float) + fftAlignment - 1) / fftAlignment)
                                  * fftAlignment;
        float* p = nullptr;
       #if defined(__linux__)
        // A convolver's arrays run to megabytes, and bringing fresh memory into use costs a
        // page fault per 4 kB: most of a first instance's start-up on a virtual machine. Their
        // whole 2 MB stretches are offered as huge pages (one fault each, fewer TLB misses in
        // the products of spectra); the remainder stays in small pages, so nothing untouched
        // is ever made resident.
        constexpr std::size_t hugePage = 2u << 20;
        if (bytes >= hugePage)
        {
            p = static_cast<float*> (std::aligned_alloc (hugePage, (bytes + hugePage - 1) / hugePage * hugePage));
            if (p != nullptr)
                madvise (p, bytes / hugePage * hugePage, MADV_HUGEPAGE);
        }
        else
       #endif
            p = static_cast<float*> (allocateAligned (bytes));
        if (p == nullptr)
            throw std::bad_alloc();
        std::fill_n (p, bytes / sizeof (float), 0.0f);
        return p;
    }

    std::size_t length = 0;
    std::unique_ptr<float[], Free> samples;
};

// Real FFT of N points (a power of two chosen at run time), in the packed
// spectrum layout and scaling of FFT<N>, done as a sequence of steps that may
// run in different calls: a large transform's work can be spread over many
// short audio callbacks instead of landing in one.
//
// The N real samples are read as H = N/2 complex ones (even samples real, odd
// imaginary). Up to 2 * maxRow points, one "row" step transforms them whole
// (FFTW's own real transforms, as planned without measuring, took up to twice
// as long as its complex one of half the size with the pair steps below).
// Above, their transform is split four-step, H = R x M: each row step does one
// M-point transform over the complex samples taken R apart and multiplies it
// by its twiddles; each "column" step does a chunk of the M R-point
// transforms across the rows. Each "pair" step separates a range of bins of
// the complex transform into the two real halves' spectra and combines them
// into the real spectrum. The inverse runs the same kinds of steps backwards:
// pairs, rows, columns. Between column and pair steps the complex transform
// stays in FFTW's interleaved layout in the Scratch: the forward's pair steps
// read it from there and write the spectrum; the inverse's read the spectrum
// and write it there row by row, so that each inverse row step hands FFTW its
// row as it lies. No pass only reorders. The inverse's rows land in its output
// and its columns run there in place, so that a transform in progress needs
// only N floats of Scratch besides its input and output.
//
// A transform in progress keeps all its state in the Scratch passed to its
// steps (and in its output), and the steps only read the object, so one
// SlicedRealFFT serves several transforms in progress at once, on any threads,
// each with its own Scratch: FFTW's new-array execute functions are
// thread-safe. Plans are made at construction under the process-wide planner
// lock; steps allocate nothing.
class SlicedRealFFT
{
public:
    // Largest row transform, in complex points: about five microseconds of work. Rows
    // are gathered from every R-th point, so longer rows walk the spectrum in fewer
    // passes: between steps other work has taken the cache, and rows of 2,048 make a
    // 32,768-point transform a sixth cheaper than rows of 1,024. Longer rows still
    // would save more but stand out in short host blocks.
    static constexpr std::size_t maxRow = 2048;

    explicit SlicedRealFFT (std::size_t points)
        : n (points),
          h (points / 2),
          rowLength (std::min (h, maxRow)),
          rows (h / rowLength),
          rowShift (static_cast<std::size_t> (std::log2 (static_cast<double> (rows)))),
          columnSteps (rows > 1 ? std::max<std::size_t> (1, rows / 2) : 0),
          columnsPerStep (rows > 1 ? rowLength / columnSteps : 0),
          pairSteps (std::max<std::size_t> (1, h / 2 / pairsPerStep)),
          twiddleRe (rows > 1 ? h : 0),
          twiddleIm (rows > 1 ? h : 0),
          halfTurnRe (h / 2 + 1),
          halfTurnIm (h / 2 + 1)
    {
        assert (n >= 16 && (n & (n - 1)) == 0);

        constexpr double twoPi = 6.283185307179586476925286766559;
        for (std::size_t r = 0; r < rows && rows > 1; ++r)
            for (std::size_t k = 0; k < rowLength; ++k)
            {
                const double angle = -twoPi * static_cast<double> (r * k) / static_cast<double> (h);
                twiddleRe[r * rowLength + k] = static_cast<float> (std::cos (angle));
                twiddleIm[r * rowLength + k] = static_cast<float> (std::sin (angle));
            }
        for (std::size_t k = 0; k <= h / 2; ++k)
        {
            const double angle = twoPi * static_cast<double> (k) / static_cast<double> (n);
            halfTurnRe[k] = static_cast<float> (std::cos (angle));
            halfTurnIm[k] = static_cast<float> (std::sin (angle));
        }

        AlignedFloats a (n + 2), b (n + 2);
        const std::lock_guard<std::mutex> lock (fftPlannerMutex());
        rowForward = fftwf_plan_dft_1d (static_cast<int> (rowLength), complex (a.data()), complex (b.data()),
                                        FFTW_FORWARD, plannerFlags);
        rowBackward = fftwf_plan_dft_1d (static_cast<int> (rowLength), complex (a.data()), complex (b.data()),
                                         FFTW_BACKWARD, plannerFlags);
        if (rows > 1)
        {
            // Column k of the rows, transformed in place, lands in natural
            // order: bin k + M j at row j. (FFTW's split-array output is far
            // slower here.)
            const int r = static_cast<int> (rows), m = static_cast<int> (rowLength);
            const fftwf_iodim across { r, m, m };
            const fftwf_iodim along { static_cast<int> (columnsPerStep), 1, 1 };
            columnForward = fftwf_plan_guru_dft (1, &across, 1, &along, complex (a.data()), complex (a.data()),
                                                 FFTW_FORWARD, plannerFlags);
            columnBackward = fftwf_plan_guru_dft (1, &across, 1, &along, complex (a.data()), complex (a.data()),
                                                  FFTW_BACKWARD, plannerFlags);
        }
        assert (rowForward != nullptr && rowBackward != nullptr);
        assert (rows == 1 || (columnForward != nullptr && columnBackward != nullptr));
    }

    ~SlicedRealFFT()
    {
        const std::lock_guard<std::mutex> lock (fftPlannerMutex());
        for (auto plan : { rowForward, rowBackward, columnForward, columnBackward })
            if (plan != nullptr)
                fftwf_destroy_plan (plan);
    }

    SlicedRealFFT (const SlicedRealFFT&) = delete;
    SlicedRealFFT& operator= (const SlicedRealFFT&) = delete;

    // The one SlicedRealFFT of `points` points in the process, made on first
    // use (not on the audio thread: it plans). Every convolver of every
    // instance then shares its tables and plans instead of making its own for
    // each group: a few hundred kilobytes and their filling per convolver.
    // Held only while some user holds it, so that nothing of it outlives the
    // module (a cache keeping it for good would destroy its plans at exit,
    // after the planner's mutex may be gone); a re-prepare that keeps its
    // sizes keeps its old ones alive meanwhile (NonUniformConvolution).
    static std::shared_ptr<const SlicedRealFFT> shared (std::size_t points)
    {
        static std::mutex mutex;
        static std::map<std::size_t, std::weak_ptr<const SlicedRealFFT>> made;
        const std::lock_guard<std::mutex> lock (mutex);
        auto& entry = made[points];
        auto fft = entry.lock();
        if (fft == nullptr)
        {
            fft = std::make_shared<const SlicedRealFFT> (points);
            entry = fft;
        }
        return fft;
    }

    // The intermediate arrays of one transform in progress. One made for a
    // larger SlicedRealFFT serves any smaller one.
    struct Scratch
    {
        explicit Scratch (const SlicedRealFFT& fft) : work (fft.n + 2), row (2 * fft.rowLength) {}

        // The row transforms, one after the other, then (R > 1) the columns' (N floats).
        AlignedFloats work;
        AlignedFloats row; // one row's input, gathered (R = 1: the whole input)
    };

    std::size_t size() const noexcept { return n; }
    std::size_t forwardSteps() const noexcept { return rows + columnSteps + pairSteps; }
    std::size_t inverseSteps() const noexcept { return forwardSteps(); }

    // Rough cost of each step (floating-point operations), for spreading the
    // steps evenly over time.
    double forwardStepCost (std::size_t step) const noexcept
    {
        if (step < rows)
            return rowCost();
        if (step < rows + columnSteps)
            return columnCost();
        return pairCost();
    }
    double inverseStepCost (std::size_t step) const noexcept
    {
        return forwardStepCost (forwardSteps() - 1 - step);
    }
    double forwardCost() const noexcept
    {
        double cost = 0.0;
        for (std::size_t step = 0; step < forwardSteps(); ++step)
            cost += forwardStepCost (step);
        return cost;
    }

    // Step `step` of the forward transform of source[0 .. valid) followed by
    // zeros up to N points (valid <= N). Non-finite samples are taken as zero.
    // After the last step, spectrum (N floats, packed) holds the transform.
    // source must stay unchanged until the last row step.
    void forwardStep (std::size_t step, const float* source, std::size_t valid, Scratch& s,
                      float* spectrum) const noexcept
    {
        if (step < rows)
        {
            if (rows == 1)
                copyClean (source, valid, s.row.data());
            else
                gatherSamples (step, source, valid, s.row.data());
            float* out = s.work.data() + 2 * step * rowLength;
            fftwf_execute_dft (rowForward, complex (s.row.data()), complex (out));
            if (step > 0)
                twiddle (out, step, 1.0f);
        }
        else if (step < rows + columnSteps)
        {
            float* columns = s.work.data() + 2 * (step - rows) * columnsPerStep;
            fftwf_execute_dft (columnForward, complex (columns), complex (columns));
        }
        else
        {
            separate (step - rows - columnSteps, s.work.data(), spectrum);
        }
    }

    // Step `step` of the inverse transform, in place: data (N floats) holds a
    // packed spectrum before the first step and, after the last, N times the
    // samples whose forward transform it is (in between, work in progress).
    void inverseStep (std::size_t step, float* data, Scratch& s) const noexcept
    {
        if (step < pairSteps)
        {
            combine (step, data, s.work.data());
            return;
        }
        step -= pairSteps;
        if (step < rows)
        {
            float* out = data + 2 * step * rowLength;
            fftwf_execute_dft (rowBackward, complex (s.work.data() + 2 * step * rowLength), complex (out));
            if (step > 0)
                twiddle (out, step, -1.0f);
        }
        else
        {
            float* columns = data + 2 * (step - rows) * columnsPerStep;
            fftwf_execute_dft (columnBackward, complex (columns), complex (columns));
        }
    }

    // Whole transforms, one step after the other.
    void forward (const float* source, std::size_t valid, Scratch& s, float* spectrum) const noexcept
    {
        for (std::size_t step = 0; step < forwardSteps(); ++step)
            forwardStep (step, source, valid, s, spectrum);
    }
    void inverse (float* data, Scratch& s) const noexcept
    {
        for (std::size_t step = 0; step < inverseSteps(); ++step)
            inverseStep (step, data, s);
    }

    // acc += a * b * scale over packed spectra of N floats (as FFT<N>) for each of the
    // products (fftDetail::Products), for the complex bins begin .. end-1 (bin 0 carrying
    // the real DC and Nyquist bins), so that products can be split over several calls.
    void multiplyAccumulate (const fftDetail::Products& products, float scale, std::size_t begin,
                             std::size_t end) const noexcept
    {
        accumulateProducts (products, h, begin, std::min (end, h), scale);
    }

private:
    static constexpr unsigned plannerFlags = FFTW_ESTIMATE; // as FFT<N>, for the same reason
    static constexpr std::size_t pairsPerStep = 1024;

    static fftwf_complex* complex (float* p) noexcept { return reinterpret_cast<fftwf_complex*> (p); }
    // Branch-free, so that the copying loops vectorise: inf - inf and NaN - NaN are NaN.
    static float finiteOrZero (float x) noexcept { return x - x == 0.0f ? x : 0.0f; }

    double rowCost() const noexcept
    {
        const auto m = static_cast<double> (rowLength);
        return 5.0 * m * std::log2 (m) + 8.0 * m;
    }
    double columnCost() const noexcept
    {
        const auto r = static_cast<double> (rows);
        return static_cast<double> (columnsPerStep) * (5.0 * r * std::log2 (r) + 4.0 * r);
    }
    double pairCost() const noexcept { return 12.0 * static_cast<double> (h / 2) / static_cast<double> (pairSteps); }

    void copyClean (const float* __restrict x, std::size_t valid, float* __restrict out) const noexcept
    {
        const std::size_t count = std::min (valid, n);
        for (std::size_t i = 0; i < count; ++i)
            out[i] = finiteOrZero (x[i]);
        std::fill (out + count, out + n, 0.0f);
    }

    // Row r of the complex samples: z[r + R m] = (x[2(r + R m)], x[2(r + R m) + 1]), zero from `valid` on.
    void gatherSamples (std::size_t r, const float* __restrict x, std::size_t valid, float* __restrict row) const noexcept
    {
        const std::size_t stride = 2 * rows;
        // Rows m < full have both samples inside the valid range.
        const std::size_t full = valid < 2 * r + 2 ? 0 : std::min (rowLength, (valid - 2 * r - 2) / stride + 1);
        const float* p = x + 2 * r;
        for (std::size_t m = 0; m < full; ++m)
        {
            row[2 * m] = finiteOrZero (p[stride * m]);
            row[2 * m + 1] = finiteOrZero (p[stride * m + 1]);
        }
        std::fill (row + 2 * full, row + 2 * rowLength, 0.0f);
        if (full < rowLength && 2 * (r + rows * full) < valid)
            row[2 * full] = finiteOrZero (x[2 * (r + rows * full)]);
    }

    // Row r times w^(sign r k), w = exp(-2 pi i / H).
    void twiddle (float* __restrict row, std::size_t r, float sign) const noexcept
    {
        const float* __restrict wr = twiddleRe.data() + r * rowLength;
        const float* __restrict wi = twiddleIm.data() + r * rowLength;
        for (std::size_t k = 0; k < rowLength; ++k)
        {
            const float re = row[2 * k], im = row[2 * k + 1];
            const float b = sign * wi[k];
            row[2 * k] = re * wr[k] - im * b;
            row[2 * k + 1] = re * b + im * wr[k];
        }
    }

    // Pair step `step` covers bins k = first .. last - 1 (and their partners
    // H - k); step 0 also bins 0, H/2 and H.
    std::size_t firstPair (std::size_t step) const noexcept { return std::max<std::size_t> (1, step * pairsPerStep); }
    std::size_t endPair (std::size_t step) const noexcept { return std::min (h / 2, (step + 1) * pairsPerStep); }

    // The pair steps turn the complex transform Z, interleaved (z[2k], z[2k + 1]), into the
    // packed real spectrum X (real x[0 .. H], imaginary x[H + k]), or back. Bins k and H - k
    // of each are read and written together; the low bins (k < H/2) are reached only through
    // `zl` and `xl` and the high ones only through `zh` and `xh`.
    //
    // Z -> X: E = (Z[k] + conj Z[H-k]) / 2, O = (Z[k] - conj Z[H-k]) / 2i,
    // X[k] = E + W^k O, X[H-k] = conj (E - W^k O), W = exp(-2 pi i / N).
    void separate (std::size_t step, const float* z, float* x) const noexcept
    {
        if (step == 0)
        {
            const float re0 = z[0], im0 = z[1];
            x[0] = re0 + im0;
            x[h] = re0 - im0;
            x[h / 2] = z[h]; // X[H/2] = conj Z[H/2]
            x[h + h / 2] = -z[h + 1];
        }
        const std::size_t k0 = firstPair (step);
        const auto count = static_cast<std::ptrdiff_t> (endPair (step) - k0);
        const auto half = static_cast<std::ptrdiff_t> (h);
        const float* __restrict zl = z + 2 * k0;       // bin k: zl[2j], zl[2j + 1]
        const float* __restrict zh = z + 2 * (h - k0); // bin H - k: zh[-2j], zh[1 - 2j]
        float* __restrict xl = x + k0;                 // bin k: real xl[j], imaginary xl[H + j]
        float* __restrict xh = x + (h - k0);           // bin H - k: real xh[-j], imaginary xh[H - j]
        const float* __restrict wRe = halfTurnRe.data() + k0;
        const float* __restrict wIm = halfTurnIm.data() + k0;
        std::ptrdiff_t j = 0;
#if defined(__SSE2__)
        // Four bins at a time: the interleaved halves split (and the high bins reversed) by
        // shuffles, which the compiler does not find for these loops; the same operations on
        // each bin as the loop below.
        const __m128 halve = _mm_set1_ps (0.5f), minusHalf = _mm_set1_ps (-0.5f), sign = _mm_set1_ps (-0.0f);
        for (; j + 4 <= count; j += 4)
        {
            const __m128 a = _mm_loadu_ps (zl + 2 * j), b = _mm_loadu_ps (zl + 2 * j + 4);
            const __m128 c = _mm_loadu_ps (zh - 2 * j - 2), d = _mm_loadu_ps (zh - 2 * j - 6);
            const __m128 zr = _mm_shuffle_ps (a, b, _MM_SHUFFLE (2, 0, 2, 0));
            const __m128 zi = _mm_shuffle_ps (a, b, _MM_SHUFFLE (3, 1, 3, 1));
            const __m128 cr = _mm_shuffle_ps (c, d, _MM_SHUFFLE (0, 2, 0, 2));
            const __m128 ci = _mm_xor_ps (_mm_shuffle_ps (c, d, _MM_SHUFFLE (1, 3, 1, 3)), sign);
            const __m128 er = _mm_mul_ps (halve, _mm_add_ps (zr, cr)), ei = _mm_mul_ps (halve, _mm_add_ps (zi, ci));
            const __m128 orr = _mm_mul_ps (halve, _mm_sub_ps (zi, ci)), oi = _mm_mul_ps (minusHalf, _mm_sub_ps (zr, cr));
            const __m128 wr = _mm_loadu_ps (wRe + j), wi = _mm_xor_ps (_mm_loadu_ps (wIm + j), sign);
            const __m128 wor = _mm_sub_ps (_mm_mul_ps (wr, orr), _mm_mul_ps (wi, oi));
            const __m128 woi = _mm_add_ps (_mm_mul_ps (wr, oi), _mm_mul_ps (wi, orr));
            _mm_storeu_ps (xl + j, _mm_add_ps (er, wor));
            _mm_storeu_ps (xl + half + j, _mm_add_ps (ei, woi));
            _mm_storeu_ps (xh - j - 3, reversed (_mm_sub_ps (er, wor)));
            _mm_storeu_ps (xh + half - j - 3, reversed (_mm_sub_ps (woi, ei)));
        }
#endif
        for (; j < count; ++j)
        {
            const float zr = zl[2 * j], zi = zl[2 * j + 1];
            const float cr = zh[-2 * j], ci = -zh[1 - 2 * j];
            const float er = 0.5f * (zr + cr), ei = 0.5f * (zi + ci);
            const float orr = 0.5f * (zi - ci), oi = -0.5f * (zr - cr);
            const float wr = wRe[j], wi = -wIm[j];
            const float wor = wr * orr - wi * oi, woi = wr * oi + wi * orr;
            xl[j] = er + wor;
            xl[half + j] = ei + woi;
            xh[-j] = er - wor;
            xh[half - j] = woi - ei;
        }
    }

    // X -> Z, the inverse of separate, scaled by 2 so that the H-point
    // inverse gives N times the samples: A = X[k] + conj X[H-k],
    // C = W^-k (X[k] - conj X[H-k]), Z[k] = A + iC, Z[H-k] = conj A + i conj C.
    // Z is written row by row (see rowMajor), so that each inverse row step reads its
    // row in one run instead of gathering every R-th bin.
    void combine (std::size_t step, const float* x, float* z) const noexcept
    {
        if (step == 0)
        {
            const float dc = x[0], nyquist = x[h];
            z[0] = dc + nyquist;
            z[1] = dc - nyquist;
            float* middle = z + 2 * rowMajor (h / 2);
            middle[0] = 2.0f * x[h / 2];
            middle[1] = -2.0f * x[h + h / 2];
        }
        const std::size_t k0 = firstPair (step);
        const auto count = static_cast<std::ptrdiff_t> (endPair (step) - k0);
        const auto half = static_cast<std::ptrdiff_t> (h);
        const float* __restrict xl = x + k0;
        const float* __restrict xh = x + (h - k0);
        const float* __restrict wRe = halfTurnRe.data() + k0;
        const float* __restrict wIm = halfTurnIm.data() + k0;
        const auto low = [&] (std::ptrdiff_t j) { return z + 2 * rowMajor (k0 + static_cast<std::size_t> (j)); };
        const auto high = [&] (std::ptrdiff_t j) { return z + 2 * rowMajor (h - k0 - static_cast<std::size_t> (j)); };
        std::ptrdiff_t j = 0;
#if defined(__SSE2__)
        const __m128 sign = _mm_set1_ps (-0.0f);
        for (; j + 4 <= count; j += 4)
        {
            const __m128 xr = _mm_loadu_ps (xl + j), xi = _mm_loadu_ps (xl + half + j);
            const __m128 mr = reversed (_mm_loadu_ps (xh - j - 3));
            const __m128 mi = _mm_xor_ps (reversed (_mm_loadu_ps (xh + half - j - 3)), sign);
            const __m128 ar = _mm_add_ps (xr, mr), ai = _mm_add_ps (xi, mi);
            const __m128 br = _mm_sub_ps (xr, mr), bi = _mm_sub_ps (xi, mi);
            const __m128 wr = _mm_loadu_ps (wRe + j), wi = _mm_loadu_ps (wIm + j);
            const __m128 cr = _mm_sub_ps (_mm_mul_ps (wr, br), _mm_mul_ps (wi, bi));
            const __m128 ci = _mm_add_ps (_mm_mul_ps (wr, bi), _mm_mul_ps (wi, br));
            const __m128 lowRe = _mm_sub_ps (ar, ci), lowIm = _mm_add_ps (ai, cr);
            const __m128 highRe = _mm_add_ps (ar, ci), highIm = _mm_sub_ps (cr, ai);
            // Lane l holds bins k + l and H - k - l, each pair stored where its row wants it.
            const auto store = [j] (__m128 re, __m128 im, const auto& at)
            {
                const __m128 first = _mm_unpacklo_ps (re, im), second = _mm_unpackhi_ps (re, im);
                _mm_storel_pi (reinterpret_cast<__m64*> (at (j)), first);
                _mm_storeh_pi (reinterpret_cast<__m64*> (at (j + 1)), first);
                _mm_storel_pi (reinterpret_cast<__m64*> (at (j + 2)), second);
                _mm_storeh_pi (reinterpret_cast<__m64*> (at (j + 3)), second);
            };
            if (rows == 1)
            {
                float* const lo = low (j);
                float* const hi = high (j);
                _mm_storeu_ps (lo, _mm_unpacklo_ps (lowRe, lowIm));
                _mm_storeu_ps (lo + 4, _mm_unpackhi_ps (lowRe, lowIm));
                const __m128 re = reversed (highRe), im = reversed (highIm);
                _mm_storeu_ps (hi - 6, _mm_unpacklo_ps (re, im));
                _mm_storeu_ps (hi - 2, _mm_unpackhi_ps (re, im));
            }
            else
            {
                store (lowRe, lowIm, low);
                store (highRe, highIm, high);
            }
        }
#endif
        for (; j < count; ++j)
        {
            const float xr = xl[j], xi = xl[half + j];
            const float mr = xh[-j], mi = -xh[half - j];
            const float ar = xr + mr, ai = xi + mi;
            const float br = xr - mr, bi = xi - mi;
            const float wr = wRe[j], wi = wIm[j];
            const float cr = wr * br - wi * bi, ci = wr * bi + wi * br;
            float* const lo = low (j);
            float* const hi = high (j);
            lo[0] = ar - ci;
            lo[1] = ai + cr;
            hi[0] = ar + ci;
            hi[1] = cr - ai;
        }
    }

    // Where bin k of the complex transform sits with the bins of each row together: row
    // k mod R, position k / R (natural order when R = 1).
    std::size_t rowMajor (std::size_t k) const noexcept { return (k & (rows - 1)) * rowLength + (k >> rowShift); }

#if defined(__SSE2__)
    static __m128 reversed (__m128 v) noexcept { return _mm_shuffle_ps (v, v, _MM_SHUFFLE (0, 1, 2, 3)); }
#endif

    const std::size_t n, h;
    const std::size_t rowLength;      // M, complex points per row
    const std::size_t rows;           // R
    const std::size_t rowShift;       // log2 R
    const std::size_t columnSteps;
    const std::size_t columnsPerStep;
    const std::size_t pairSteps;
    AlignedFloats twiddleRe, twiddleIm;   // exp(-2 pi i r k / H) at [r M + k]
    AlignedFloats halfTurnRe, halfTurnIm; // exp(2 pi i k / N), k = 0 .. H/2
    fftDetail::MultiplyAccumulateProducts accumulateProducts = fftDetail::pickMultiplyAccumulateProducts();
    fftwf_plan rowForward = nullptr, rowBackward = nullptr;
    fftwf_plan columnForward = nullptr, columnBackward = nullptr;
};
} // namespace orvex
