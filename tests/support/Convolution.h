#pragma once

#include <algorithm>
#include <array>
#include <cmath>
#include <cstddef>
#include <memory>
#include <type_traits>

#include "dsp/FFT.h"

namespace orvex
{
// Uniformly partitioned overlap-add FFT convolver, one sample in, one sample
// out. The kernel is N partitions of B samples; each block of B input samples
// is transformed (zero-padded to 2B) and kept in a ring of the last N input
// spectra. At every block end the sum over k of history[k] x kernel[k] is
// transformed back and overlap-added into the next B outputs. The output lags
// the exact linear convolution by B - 1 samples.
//
// Work is spread over the block: the terms k = 1 .. N-1 of the next block
// end's sum use only spectra already in the ring, so they are accumulated a
// slice at a time while the next block's samples arrive. The block end itself
// does the forward transform, the k = 0 term and the inverse transform.
//
// The tests' reference and the benches' baseline: the engine itself convolves
// non-uniformly (dsp/NonUniformConvolution.h).
//
// Everything is allocated at construction; processed, reset and
// loadPartition allocate nothing. Non-finite samples (input or kernel) are
// taken as silence, so they cannot poison the history or the kernel.
template <typename T, std::size_t B, std::size_t N>
class Convolution
{
    static_assert (std::is_same_v<T, float>, "the transforms are single precision");
    static_assert (B >= 2, "blocks of at least two samples");
    static_assert (N >= 1, "at least one partition");

public:
    static constexpr std::size_t blockSize = B;
    static constexpr std::size_t partitions = N;
    static constexpr std::size_t latency = B - 1;

    using Transform = FFT<2 * B>;
    using Spectrum = typename Transform::Buffer;

    Convolution() : history (std::make_unique<Spectrum[]> (N))
    {
        reset();
    }

    Convolution (const Convolution&) = delete;
    Convolution& operator= (const Convolution&) = delete;

    // Back to the constructed state: silent history, zero kernel. With a phase,
    // the current block starts with that many samples of silence already in it
    // (taken modulo B). The output does not depend on the phase, only the
    // samples at which the block ends fall: convolvers fed the same signal at
    // different phases spread their block-end transforms over different calls.
    void reset (std::size_t phase = 0) noexcept
    {
        position = phase % B;
        output.fill (0.0f);
        overlap.fill (0.0f);
        work.fill (0.0f);
        pending.fill (0.0f);
        for (std::size_t i = 0; i < N; ++i)
            history[i].fill (0.0f);
        for (auto& entry : kernel)
            entry.fill (0.0f);
        newest = 0;
        // The terms a block this full would hold so far are products with silent history.
        accumulated = position == 0 ? 0 : sliceTarget (position);
    }

    // Kernel partition k becomes the spectrum of the given B samples followed
    // by B zeros. Takes effect at the next block end, over all input blocks
    // still in the history. An index outside the kernel is ignored.
    void loadPartition (std::size_t k, const std::array<T, B>& samples) noexcept
    {
        if (k >= N)
            return;

        // Its term for the next block end is already in the pending sum:
        // take the old kernel's contribution out, put the new one in below.
        const bool counted = k >= 1 && k <= accumulated;
        if (counted)
            fft.multiplyAccumulate (inputBlocksBack (k - 1), kernel[k], pending, -scale);

        auto& entry = kernel[k];
        std::transform (samples.begin(), samples.end(), entry.begin(), finiteOrZero);
        std::fill (entry.begin() + B, entry.end(), 0.0f);
        fft.forward (entry);

        if (counted)
            fft.multiplyAccumulate (inputBlocksBack (k - 1), kernel[k], pending, scale);
    }

    T processed (T x) noexcept
    {
        work[position] = finiteOrZero (x);

        if (++position == B)
        {
            finishBlock();
            position = 0;
        }
        else
        {
            accumulateUpTo (sliceTarget (position));
        }

        return output[position];
    }

private:
    static constexpr float scale = 1.0f / static_cast<float> (2 * B);

    static float finiteOrZero (float x) noexcept { return std::isfinite (x) ? x : 0.0f; }

    // Spectrum of the input block completed `age` blocks before the newest.
    const Spectrum& inputBlocksBack (std::size_t age) const noexcept
    {
        return history[(newest + age) % N];
    }

    // How many of the terms 1 .. N-1 should be in the pending sum once the
    // current block holds `filled` samples (1 .. B-1): all of them by B-1.
    static constexpr std::size_t sliceTarget (std::size_t filled) noexcept
    {
        return ((N - 1) * filled + (B - 2)) / (B - 1);
    }

    // Adds terms accumulated+1 .. target: kernel partition k meets the block
    // that will be k blocks back at the next block end, which is k - 1 back now.
    void accumulateUpTo (std::size_t target) noexcept
    {
        // Nothing new to add: the next slice's operands were prefetched when the last slice was added.
        if (accumulated >= target)
            return;

        for (; accumulated < target; ++accumulated)
            fft.multiplyAccumulate (inputBlocksBack (accumulated), kernel[accumulated + 1], pending, scale);

        if (accumulated + 1 < N)
        {
            prefetchStart (inputBlocksBack (accumulated));
            prefetchStart (kernel[accumulated + 1]);
        }
    }

    // Starts the fetch of the first cache lines of both halves of the next
    // slice's operands, which the memory prefetcher would otherwise only
    // pick up after a few misses.
    static void prefetchStart (const Spectrum& s) noexcept
    {
        constexpr std::size_t floatsPerLine = 64 / sizeof (float);
        for (std::size_t line = 0; line < 8; ++line)
        {
            __builtin_prefetch (s.data() + line * floatsPerLine);
            __builtin_prefetch (s.data() + B + line * floatsPerLine);
        }
    }

    void finishBlock() noexcept
    {
        accumulateUpTo (N - 1);

        fft.forward (work);
        newest = (newest + N - 1) % N;
        history[newest] = work;
        work.fill (0.0f);

        fft.multiplyAccumulate (history[newest], kernel[0], pending, scale);
        fft.inverse (pending);

        for (std::size_t j = 0; j < B; ++j)
        {
            output[j] = pending[j] + overlap[j];
            overlap[j] = pending[B + j];
        }

        pending.fill (0.0f);
        accumulated = 0;
    }

    std::size_t position = 0;                   // samples of the current block stored, 0 .. B-1
    Transform fft;
    std::array<float, B> output {};             // outputs of the last completed block
    std::array<float, B> overlap {};            // second half of the last inverse transform
    Spectrum work {};                           // current input block, zero-padded; transformed at the block end
    Spectrum pending {};                        // sum for the next block end, built up in slices
    std::unique_ptr<Spectrum[]> history;        // ring of the last N input spectra
    std::size_t newest = 0;                     // ring index of the newest spectrum
    std::size_t accumulated = 0;                // terms 1 .. accumulated are in pending
    std::array<Spectrum, N> kernel {};          // kernel partition spectra
};
} // namespace orvex
