#pragma once

#include <algorithm>
#include <array>
#include <cassert>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "SlicedFFT.h"

namespace orvex
{
class KernelSpectra;

// Non-uniformly partitioned overlap-add FFT convolver for long kernels, one
// channel, one sample in and one sample out (or blocks of any length). The
// output lags the exact linear convolution by firstPartition - 1 samples, as a
// uniform Convolution with blocks of that size.
//
// Partitions. The kernel is cut into groups of equal partitions, sizes
// growing fourfold from the first partition P up to the largest L (the last
// step smaller if need be), each group starting where the next one's output
// can be due:
//   7 partitions of P at taps 0 .. 7P, then 6 of 4P from 7P, 6 of 16P from 31P,
//   ..., and as many of L as the kernel needs from 2L - P on.
// (P = 1024, L = 16384: 7 x 1024, 6 x 4096, then 16384s; P = 512: 7 x 512,
// 6 x 2048, 2 x 8192, then 16384s.) Fourfold growth needs a few more products
// of spectra than doubling but far fewer transforms per sample: about a
// quarter less work for a long kernel.
//
// Each group is a uniform partitioned convolver of its own block size S: the
// spectrum of every completed input block of S samples (zero-padded to 2S) is
// kept in a ring, and the sum over its partitions of spectrum x kernel
// partition is transformed back and overlap-added into the output.
//
// Spreading the work. The first group works as Convolution: its block-end
// transforms run in the call that completes the block; the products with
// older spectra are accumulated over the block before. Every larger group
// starts at tap 2S - P, so its output for a block is due S samples after the
// block completes: its whole work for that block (forward transform, products,
// inverse transform, overlap-add into the output) is cut into steps and spread
// evenly over those S samples, with the transforms themselves cut into steps
// by SlicedRealFFT. Steps run every `tick` samples, except at the first
// group's block ends, which carry that group's own block-end work; no call
// does a whole large transform, and all work runs on the calling thread, so
// the output never depends on timing (nor on the host's block sizes: the same
// work falls at the same samples).
//
// Kernel switches. setKernel hands in a new kernel; its partitions are
// transformed a step at a time over the next `switchSpread` samples, group by
// group from the start of the kernel. A group whose new partitions are ready
// (and whose predecessor has begun its change) computes its output with both
// kernels for a few blocks and crossfades from the old to the new one over
// `fadeLength` samples (a smootherstep curve, so neither the gain nor its
// first two derivatives jump). Early parts of the kernel thus change first and
// no part changes with a step. Once every group has crossed over, the output
// is exactly that of a convolver that always had the new kernel.
//
// Shared kernels. Convolvers prepared alike that play the same kernel need the
// same partition spectra: prepared with Kernels::shared, a convolver holds none
// of its own and is handed a KernelSpectra made once, off the audio thread, for
// all of them. The switch keeps its schedule (the transforms it no longer does
// are still counted), so the output is the same to the bit either way.
//
// Everything is allocated in prepare; reset, setKernel, processed and process
// allocate nothing. Non-finite samples (input or kernel) are taken as silence.
class NonUniformConvolution
{
public:
    static constexpr std::size_t tick = 64;              // samples between work steps
    static constexpr std::size_t fadeLength = 4096;      // default crossfade of each group at a kernel switch
    static constexpr std::size_t switchSpread = 32768;   // default samples over which a switch's transforms spread
    static constexpr std::size_t growth = 4;             // partition size ratio of successive groups

    // A switch completes within spread + 3 L + fade samples of its start.
    static constexpr std::size_t longestSwitch (std::size_t largestPartition, std::size_t spread = switchSpread,
                                                std::size_t fade = fadeLength) noexcept
    {
        return spread + 3 * largestPartition + fade;
    }

    // Where a convolver's kernel spectra come from: its own transforms of the
    // samples handed in, or a KernelSpectra made for its layout.
    enum class Kernels
    {
        own,
        shared
    };

    struct PartitionGroup
    {
        std::size_t size;   // S, samples per partition
        std::size_t offset; // first tap
        std::size_t count;  // partitions
    };

    // The groups covering `length` taps, first partition P, largest L (powers
    // of two, P <= L): each group's partitions reach to 2 S' - P, S' the next
    // group's size.
    static std::vector<PartitionGroup> partitionPlan (std::size_t length, std::size_t first, std::size_t largest)
    {
        std::vector<PartitionGroup> plan;
        std::size_t offset = 0;
        std::size_t size = first;
        while (offset < length)
        {
            const std::size_t needed = (length - offset + size - 1) / size;
            const std::size_t next = std::min (growth * size, largest);
            // The next group starts where its output is due: at 2 next - P.
            const std::size_t count = size == largest ? needed : std::min (needed, (2 * next - first - offset) / size);
            plan.push_back ({ size, offset, count });
            offset += count * size;
            size = next;
        }
        return plan;
    }

    NonUniformConvolution() = default;
    NonUniformConvolution (const NonUniformConvolution&) = delete;
    NonUniformConvolution& operator= (const NonUniformConvolution&) = delete;

    // Allocates everything for kernels of up to maxKernelLength taps; the
    // kernel is then silent until the first setKernel. A switch's transforms
    // spread over spreadSamples (at least one tick) and each group fades over
    // fadeSamples. Not for the audio thread.
    void prepare (std::size_t maxKernelLength, std::size_t firstPartition = 512, std::size_t largestPartition = 16384,
                  std::size_t spreadSamples = switchSpread, std::size_t fadeSamples = fadeLength,
                  Kernels kernelSource = Kernels::own)
    {
        assert (firstPartition >= 2 * tick && (firstPartition & (firstPartition - 1)) == 0);
        assert (largestPartition >= firstPartition && (largestPartition & (largestPartition - 1)) == 0);
        spread = std::max (spreadSamples, tick);
        fade = std::max<std::size_t> (fadeSamples, 1);

        // Prepared again with the same sizes (a host restarting at the same rate):
        // the memory is kept, which spares the time of bringing megabytes of fresh
        // memory into use; only the state goes back to silence and no kernel.
        const bool sameSizes = ! groups.empty() && first == firstPartition && largest == largestPartition
                               && maxLength == maxKernelLength && kernels == kernelSource
                               && preparedPerPass == perPass;
        first = firstPartition;
        largest = largestPartition;
        maxLength = maxKernelLength;
        kernels = kernelSource;
        if (! sameSizes)
            allocate();

        loaded = false;
        incoming = {};
        requested = {};
        reset();
    }

    // Silent history and output, kernel kept. A switch in progress (and one
    // waiting) is completed at once, transforms and all, so this call may take
    // milliseconds then. With a phase, the current first-partition block starts
    // with that many samples of silence already in it: the output does not
    // depend on the phase, only which calls do the block-end work does.
    void reset (std::size_t phase = 0) noexcept
    {
        while (incoming.active || requested.pending)
            completeSwitch();

        // A multiple of every block size, so that every block before the first sample is silent.
        now = ring + phase % first;
        restart();
    }

    // Hands in a new kernel of `length` taps (more than prepare's maximum are
    // ignored). The samples are read, not copied: they must stay valid and
    // unchanged until switching() is false. The first kernel after prepare is
    // loaded at once, in this call, and meets the input from then on (as after
    // a reset, the block phase kept). Later ones come in gradually, earliest
    // taps first, over at most longestSwitch (largest partition) samples. A
    // kernel handed in while a switch runs waits for it to end; only the
    // latest one waiting is kept.
    void setKernel (const float* samples, std::size_t length) noexcept
    {
        assert (kernels == Kernels::own);
        if (kernels == Kernels::own)
            request ({ samples, std::min (length, maxLength), nullptr, true });
    }

    // The same with spectra made for this convolver's layout (prepared with
    // Kernels::shared): read in place, they must stay valid and unchanged for
    // as long as this convolver may play them.
    void setKernel (const KernelSpectra& spectra) noexcept;

    bool switching() const noexcept { return incoming.active || requested.pending; }

    // Blocks whose sums one pass over each larger group's spectra serves (see
    // Group::beginBlock), from 1 (every block reads them all itself) to mostPerPass;
    // the output is the same to the bit. From three on, each block more holds one more
    // sum per group (two borrow the sum of the set not played). Three by default: two
    // took about 4 % more of the plug-in's time, four measured the same as three for
    // another sum per group. Takes effect at the next prepare.
    static constexpr std::size_t defaultPerPass = 3, mostPerPass = 4;
    static_assert (2 * mostPerPass <= fftDetail::Products::most && mostPerPass <= fftDetail::Products::mostSums);
    void setBlocksPerPass (std::size_t blocks) noexcept { perPass = std::clamp<std::size_t> (blocks, 1, mostPerPass); }

    std::size_t latency() const noexcept { return first - 1; }
    std::size_t maxKernelLength() const noexcept { return maxLength; }
    std::size_t firstPartition() const noexcept { return first; }
    std::size_t largestPartition() const noexcept { return largest; }

    // The longest a switch takes from setKernel (none waiting) until switching() is false.
    std::size_t longestSwitch() const noexcept { return longestSwitch (largest, spread, fade); }

    // Taps of a kernel of `length` taps in partition p of group g.
    static std::size_t validTaps (const PartitionGroup& g, std::size_t p, std::size_t length) noexcept
    {
        const std::size_t offset = g.offset + p * g.size;
        return offset >= length ? 0 : std::min (g.size, length - offset);
    }

    std::vector<PartitionGroup> plan() const
    {
        std::vector<PartitionGroup> p;
        for (const auto& g : groups)
            p.push_back (g->part);
        return p;
    }

    float processed (float x) noexcept
    {
        if (skipped)
            resume();
        const std::size_t i = now & (ring - 1);
        input[i] = finiteOrZero (x);
        if (((now + 1) & (tick - 1)) == 0)
            step();
        const float y = output[i];
        output[i] = 0.0f;
        ++now;
        return y;
    }

    // Passes over n samples of silence without doing any work: for a convolver that
    // has heard only silence for longer than its kernel (and its largest partition
    // twice over) and is not switching, so that everything it holds is zero. The
    // work schedule then starts afresh at the next sample, which gives the output
    // of a convolver that processed the silence.
    void skip (std::size_t n) noexcept
    {
        assert (! switching());
        now += n;
        skipped = true;
    }

    // The same as processed over n samples, in and out (in may equal out).
    void process (const float* in, float* out, std::size_t n) noexcept
    {
        if (skipped)
            resume();
        while (n > 0)
        {
            const std::size_t start = now & (ring - 1);
            const std::size_t run = std::min (n, tick - (now & (tick - 1)));
            float* __restrict x = input.data() + start;
            for (std::size_t j = 0; j < run; ++j)
                x[j] = finiteOrZero (in[j]);
            now += run - 1;
            if (((now + 1) & (tick - 1)) == 0)
                step();
            ++now;
            float* __restrict y = output.data() + start;
            for (std::size_t j = 0; j < run; ++j)
            {
                out[j] = y[j];
                y[j] = 0.0f;
            }
            in += run;
            out += run;
            n -= run;
        }
    }

private:
    struct Request
    {
        const float* samples = nullptr;
        std::size_t length = 0;
        const KernelSpectra* spectra = nullptr; // instead of the samples' own transforms
        bool pending = false;
    };

    static const float* groupSpectra (const KernelSpectra& spectra, std::size_t group) noexcept;

    void request (const Request& kernel) noexcept
    {
        requested = kernel;
        if (! loaded)
        {
            loaded = true;
            completeSwitch();
            restart();
        }
        else if (! incoming.active)
        {
            beginSwitch();
        }
    }

    // Everything for the sizes set: groups, rings and the switch's scratch.
    void allocate()
    {
        // The transforms are shared (SlicedRealFFT::shared): the old groups'
        // stay alive until the new groups have theirs, so that a re-prepare
        // with the same transform sizes does not plan them again.
        std::vector<std::shared_ptr<const SlicedRealFFT>> previous;
        for (const auto& g : groups)
            previous.push_back (g->fft);
        groups.clear();
        for (const auto& part : partitionPlan (std::max<std::size_t> (1, maxLength), first, largest))
            groups.push_back (std::make_unique<Group> (part, first, kernels, perPass));

        preparedPerPass = perPass;
        ring = 2 * largest;
        input = AlignedFloats (ring);
        output = AlignedFloats (ring);

        // Shared kernels come transformed: a switch then only counts their transforms.
        switchScratch.reset();
        if (kernels == Kernels::own)
        {
            std::size_t biggest = 0;
            for (const auto& g : groups)
                if (g->part.size > groups[biggest]->part.size)
                    biggest = static_cast<std::size_t> (&g - groups.data());
            switchScratch = std::make_unique<SlicedRealFFT::Scratch> (*groups[biggest]->fft);
        }
    }

    // Silent history and output from sample `now` on.
    void restart() noexcept
    {
        input.clear();
        output.clear();
        for (auto& g : groups)
        {
            g->clear();
            g->schedule (now, *this);
        }
        skipped = false;
    }

    // After skip: the memory is silent already, only the schedule starts again.
    void resume() noexcept
    {
        for (auto& g : groups)
            g->schedule (now, *this);
        skipped = false;
    }

    // Branch-free, so that the copying loop vectorises: inf - inf and NaN - NaN are NaN.
    static float finiteOrZero (float x) noexcept { return x - x == 0.0f ? x : 0.0f; }

    // smootherstep: 0 before the fade, 1 after, continuous with two derivatives.
    float fadeIn (std::uint64_t t, std::uint64_t fadeStart) const noexcept
    {
        if (t < fadeStart)
            return 0.0f;
        if (t >= fadeStart + fade)
            return 1.0f;
        const float u = static_cast<float> (t - fadeStart) / static_cast<float> (fade);
        return u * u * u * (u * (6.0f * u - 15.0f) + 10.0f);
    }

    // One step of a group's work for a block.
    enum class Work : std::uint8_t
    {
        // Products of kernel set `set`, over chunk index % productChunks of the bins:
        accumulate, // `partitions` partitions from p = index / productChunks, up (`age` 0) or down (1),
                    // each times the spectrum as many blocks older than the newest as its own
                    // index, into this block's sum
        pass,       // `partitions` partitions down from p, partition p - m times the spectrum
                    // `age` - m - t blocks old into sum t (0: this block's, then those ahead), t < `target`
        consume,    // the newest spectrum times partition t into sum t, t < `target`
        forward,    // forward transform step `index` of the completed block
        inverse,    // inverse transform step `index` of the sum for kernel set `set`
        emit        // overlap-add chunk `index` into the output
    };

    struct Unit
    {
        Work work;
        std::uint8_t set;
        std::uint8_t target;
        std::uint8_t partitions;
        std::uint32_t index;
        std::uint32_t age;
        double end; // cost of this and all earlier units of the block
    };

    enum class Change : std::uint8_t
    {
        none,         // one kernel set in use
        transforming, // a new kernel's partitions are being transformed
        ready,        // transformed, waiting to start the crossfade
        crossing      // computing both sets, fading from old to new
    };

    // A block's sum of products, chunk by chunk (a chunk: the bins one product unit covers).
    // A chunk no product has written since the sum was last emitted holds stale values and
    // reads as zero: its first product starts from zero instead of reading it, so that
    // neither emitting nor dropping a sum has to clear it.
    struct Sum
    {
        AlignedFloats floats;
        std::uint64_t written = 0; // bit c: chunk c holds products
    };

    struct Group
    {
        Group (const PartitionGroup& p, std::size_t firstPartition, Kernels source, std::size_t blocksPerPass)
            : part (p),
              immediate (p.size == firstPartition && p.offset == 0),
              fft (SlicedRealFFT::shared (2 * p.size)),
              scratch (std::make_unique<SlicedRealFFT::Scratch> (*fft)),
              history (2 * p.size * p.count),
              own { source == Kernels::own ? AlignedFloats (2 * p.size * p.count) : AlignedFloats(),
                    source == Kernels::own ? AlignedFloats (2 * p.size * p.count) : AlignedFloats() },
              kernel { own[0].data(), own[1].data() },
              sum { Sum { AlignedFloats (2 * p.size) }, Sum { AlignedFloats (2 * p.size) } },
              overlap { AlignedFloats (p.size), AlignedFloats (p.size) },
              perPass (immediate || p.count < 2 ? 1 : blocksPerPass),
              ahead (makeAhead (perPass > 1 ? perPass - 2 : 0, 2 * p.size)),
              emitSteps (std::max<std::size_t> (1, p.size / 2048)),
              productChunks (std::max<std::size_t> (1, p.size / 2048)),
              // The larger groups skip the first group's block-end ticks (see step).
              ticksPerBlock (immediate ? p.size / tick : p.size / tick - p.size / firstPartition)
        {
            assert (immediate || p.offset == 2 * p.size - firstPartition);
            assert (productChunks <= 64); // Sum::written
            // Both kernel sets, both transforms, every emission chunk.
            units.reserve ((perPass + 2) * p.count * productChunks + 3 * fft->forwardSteps() + emitSteps + 4);
        }

        static std::array<Sum, mostPerPass - 1> makeAhead (std::size_t count, std::size_t floats)
        {
            std::array<Sum, mostPerPass - 1> a;
            for (std::size_t i = 0; i < count; ++i)
                a[i].floats = AlignedFloats (floats);
            return a;
        }

        // The sums begun are dropped (the blocks then make theirs in full, which gives the
        // same bits) and the borrowed one is handed back.
        void clearAhead() noexcept
        {
            for (auto& sums : ahead)
                sums.written = 0;
            giveBack();
            aheadFor = noSet;
        }

        // While a pass's sums are ahead, the last of them lives in the sum of the set not
        // played, which only a crossing uses, and none begins with sums ahead.
        void borrow() noexcept { std::swap (ahead[perPass - 2], sum[current ^ 1]); }
        void giveBack() noexcept
        {
            for (auto& s : sum)
                if (perPass > 1 && s.floats.data() == nullptr)
                    std::swap (s, ahead[perPass - 2]);
        }

        float* spectrum (AlignedFloats& a, std::size_t index) noexcept { return a.data() + 2 * part.size * index; }
        // Sum `target` of kernel set `set`: 0 this block's, then the ones begun ahead.
        Sum& sumFor (std::size_t set, std::size_t target) noexcept { return target == 0 ? sum[set] : ahead[target - 1]; }
        const float* kernelSpectrum (std::size_t set, std::size_t index) const noexcept { return kernel[set] + 2 * part.size * index; }

        void clear() noexcept
        {
            clearAhead();
            history.clear();
            for (std::size_t s = 0; s < 2; ++s)
            {
                sum[s].written = 0;
                overlap[s].clear();
            }
        }

        // The work from sample `now` on, for silent history: the block in
        // progress then is the first one with any input in it.
        void schedule (std::uint64_t now, NonUniformConvolution& owner) noexcept
        {
            newest = 0;
            change = Change::none;
            if (aheadFor != noSet)
                clearAhead();
            // The last block end before now.
            const std::uint64_t lastEnd = now / part.size * part.size - 1;
            if (immediate)
            {
                beginBlock (lastEnd, owner);
            }
            else
            {
                units.clear();
                next = 0;
                blockEnd = lastEnd;
            }
        }

        // Plans the work for the block that completed at call t (for the
        // first group: the block that starts after t) and applies the kernel
        // change's transitions that fall at this block boundary.
        void beginBlock (std::uint64_t t, NonUniformConvolution& owner) noexcept
        {
            if (change == Change::crossing && --crossingBlocks == 0)
            {
                current ^= 1;
                change = Change::none;
            }
            if (change == Change::ready && owner.predecessorHasBegun (*this))
            {
                if (aheadFor != noSet)
                    clearAhead();
                change = Change::crossing;
                // This block's new sum has no overlap before it: the fade
                // starts with the next block's output, S samples later.
                crossingBlocks = 1 + (owner.fade + part.size - 1) / part.size;
                fadeStart = t + 2 * part.size;
                overlap[current ^ 1].clear();
                owner.incoming.fadesEnd = std::max (owner.incoming.fadesEnd, fadeStart + owner.fade);
            }

            blockEnd = t;
            newest = (newest + part.count - 1) % part.count;
            units.clear();
            next = 0;
            double cost = 0.0;
            auto add = [&] (Work w, std::size_t set, std::size_t index, double c, std::size_t target = 0,
                            std::size_t age = 0, std::size_t partitions = 1)
            {
                cost += c;
                units.push_back ({ w, static_cast<std::uint8_t> (set), static_cast<std::uint8_t> (target),
                                   static_cast<std::uint8_t> (partitions), static_cast<std::uint32_t> (index),
                                   static_cast<std::uint32_t> (age), cost });
            };
            const double productCost = 8.0 * static_cast<double> (part.size / productChunks);
            const double emitCost = 4.0 * static_cast<double> (part.size / emitSteps);
            const std::size_t sets = change == Change::crossing ? 2 : 1;
            // Up to four partitions a unit of a block's own sum, each bin summed in registers.
            auto accumulate = [&] (std::size_t set, std::size_t first, std::size_t count, bool down, std::size_t chunk)
            {
                add (Work::accumulate, set, first * productChunks + chunk, productCost * static_cast<double> (count), 0,
                     down ? 1 : 0, count);
            };
            auto forward = [&]
            {
                for (std::size_t k = 0; k < fft->forwardSteps(); ++k)
                    add (Work::forward, 0, k, fft->forwardStepCost (k));
            };
            auto inverse = [&] (std::size_t set)
            {
                for (std::size_t k = 0; k < fft->inverseSteps(); ++k)
                    add (Work::inverse, set, k, fft->inverseStepCost (k));
            };

            // The products of the larger groups stream their spectra from memory, every
            // block all of them. So one block in every perPass reads each spectrum and
            // each kernel partition once for its own sum and the next blocks' (every product
            // whose spectrum is complete), chunk by chunk, so that what the next sums read
            // was read just before; each of the following blocks adds the products with its
            // own new spectrum to the sums begun. A bin sums its partitions from the oldest
            // to the newest in every block, begun ahead or not, so the sums are the same to
            // the bit either way (the first group keeps its own order: its products of older
            // spectra run during the block before).
            if (aheadFor != noSet)
            {
                // Begun for the set in use: a crossing drops them as it begins, and a reset
                // that completes a switch drops them too.
                assert (aheadFor == current);
                // This block's sum, begun, takes the place of the last block's (emitted, so
                // holding no products), which goes to the end of the ones ahead.
                std::swap (sum[current], ahead[0]);
                for (std::size_t i = 0; i + 2 < perPass; ++i)
                    std::swap (ahead[i], ahead[i + 1]);
                forward();
                const std::size_t left = perPass - 1 - ++aheadDone; // sums still begun after this block's
                const std::size_t sums = std::min (left + 1, active[current]);
                for (std::size_t chunk = 0; chunk < productChunks && sums > 0; ++chunk)
                    add (Work::consume, current, chunk, productCost * static_cast<double> (sums), sums);
                inverse (current);
                if (left == 0)
                {
                    aheadFor = noSet;
                    giveBack();
                }
            }
            else if (sets == 1 && perPass > 1 && active[current] > 1)
            {
                borrow();
                forward();
                // Two partitions a unit where both serve the same sums: the sums then go to
                // memory and back once for both.
                const auto sumsFor = [&] (std::size_t p) { return std::min (p, perPass - 1) + 1; };
                for (std::size_t chunk = 0; chunk < productChunks; ++chunk)
                {
                    for (std::size_t p = active[current] - 1; p >= 1;)
                    {
                        const std::size_t sums = sumsFor (p);
                        const std::size_t two = p >= 2 && sumsFor (p - 1) == sums ? 2 : 1;
                        add (Work::pass, current, p * productChunks + chunk,
                             productCost * static_cast<double> (sums * two), sums, p, two);
                        p -= two;
                    }
                    accumulate (current, 0, 1, false, chunk);
                }
                inverse (current);
                aheadFor = current;
                aheadDone = 0;
            }
            else
            {
                constexpr std::size_t most = 4;
                for (std::size_t s = 0; s < sets; ++s)
                {
                    const std::size_t set = current ^ s;
                    if (immediate)
                        for (std::size_t p = 1; p < active[set]; p += most)
                            for (std::size_t chunk = 0; chunk < productChunks; ++chunk)
                                accumulate (set, p, std::min (most, active[set] - p), false, chunk);
                    else
                        for (std::size_t p = active[set] - 1; p >= 1 && p < active[set]; p -= std::min (most, p))
                            for (std::size_t chunk = 0; chunk < productChunks; ++chunk)
                                accumulate (set, p, std::min (most, p), true, chunk);
                }
                pacedCost = cost;
                forward();
                for (std::size_t s = 0; s < sets; ++s)
                {
                    const std::size_t set = current ^ s;
                    for (std::size_t chunk = 0; chunk < productChunks && active[set] > 0; ++chunk)
                        accumulate (set, 0, 1, false, chunk);
                    inverse (set);
                }
            }
            for (std::size_t k = 0; k < emitSteps; ++k)
                add (Work::emit, 0, k, emitCost * sets);
            if (! immediate)
                pacedCost = cost;
            ticksDone = 0;
        }

        // Runs the units due after one more tick of the block.
        void pace (NonUniformConvolution& owner) noexcept
        {
            ++ticksDone;
            const double target = pacedCost * static_cast<double> (ticksDone) / static_cast<double> (ticksPerBlock);
            while (next < units.size() && (next == 0 ? 0.0 : units[next - 1].end) < target)
                run (units[next++], owner);
        }

        void finish (NonUniformConvolution& owner) noexcept
        {
            while (next < units.size())
                run (units[next++], owner);
        }

        void run (const Unit& u, NonUniformConvolution& owner) noexcept
        {
            const float scale = 1.0f / static_cast<float> (2 * part.size);
            switch (u.work)
            {
                case Work::accumulate:
                case Work::pass:
                case Work::consume:
                {
                    const std::size_t chunk = u.index % productChunks, bins = part.size / productChunks;
                    const std::size_t first = u.index / productChunks;
                    // Product i = m sums + t: partition m of the unit into sum t.
                    fftDetail::Products products;
                    products.sums = u.work == Work::accumulate ? 1 : u.target;
                    products.count = products.sums * u.partitions;
                    const std::uint64_t bit = std::uint64_t (1) << chunk;
                    for (std::size_t t = 0; t < products.sums; ++t)
                    {
                        Sum& into = sumFor (u.set, t);
                        products.acc[t] = into.floats.data();
                        products.fresh[t] = (into.written & bit) == 0;
                        into.written |= bit;
                    }
                    for (std::size_t i = 0; i < products.count; ++i)
                    {
                        const std::size_t m = i / products.sums, t = i % products.sums;
                        const std::size_t partition = u.work == Work::consume                  ? t
                                                      : u.work == Work::accumulate && u.age == 0 ? first + m
                                                                                                 : first - m;
                        const std::size_t age = u.work == Work::pass      ? u.age - m - t
                                                : u.work == Work::consume ? 0
                                                                          : partition;
                        products.a[i] = spectrum (history, (newest + age) % part.count);
                        products.b[i] = kernelSpectrum (u.set, partition);
                    }
                    fft->multiplyAccumulate (products, scale, chunk * bins, (chunk + 1) * bins);
                    break;
                }
                case Work::forward:
                {
                    // The block: S samples ending at blockEnd, or (first group) starting after it.
                    const std::uint64_t start = immediate ? blockEnd + 1 : blockEnd + 1 - part.size;
                    fft->forwardStep (u.index, owner.input.data() + (start & (owner.ring - 1)), part.size, *scratch,
                                      spectrum (history, newest));
                    break;
                }
                case Work::inverse:
                    if (u.index == 0)
                        zeroUnwritten (sum[u.set]);
                    fft->inverseStep (u.index, sum[u.set].floats.data(), *scratch);
                    break;
                case Work::emit:
                    emit (u.index, owner);
                    break;
            }
        }

        // Output samples base + [chunk] get the first half of this block's
        // result plus the overlap of the last. The inverse transform writes
        // the result over the sum (it has read all of the sum by then); once
        // emitted, the sum holds no products (see Sum).
        void emit (std::size_t chunk, NonUniformConvolution& owner) noexcept
        {
            const std::size_t length = part.size / emitSteps;
            const std::size_t from = chunk * length;
            const std::uint64_t base = blockEnd + part.size;
            float* const out = owner.output.data();
            const std::size_t mask = owner.ring - 1;

            const std::size_t old = current;
            float* __restrict r = sum[old].floats.data() + from;
            float* __restrict o = overlap[old].data() + from;
            if (change != Change::crossing)
            {
                // The output block starts one sample before a multiple of S, so it may wrap once.
                const std::size_t at = (base + from) & mask;
                const std::size_t beforeWrap = std::min (length, owner.ring - at);
                float* __restrict y = out + at;
                for (std::size_t j = 0; j < beforeWrap; ++j)
                    y[j] += r[j] + o[j];
                for (std::size_t j = beforeWrap; j < length; ++j)
                    out[j - beforeWrap] += r[j] + o[j];
                for (std::size_t j = 0; j < length; ++j)
                    o[j] = r[part.size + j];
            }
            else
            {
                float* __restrict rn = sum[old ^ 1].floats.data() + from;
                float* __restrict on = overlap[old ^ 1].data() + from;
                for (std::size_t j = 0; j < length; ++j)
                {
                    const std::uint64_t t = base + from + j;
                    const float g = owner.fadeIn (t, fadeStart);
                    out[t & mask] += (1.0f - g) * (r[j] + o[j]) + g * (rn[j] + on[j]);
                    o[j] = r[part.size + j];
                    on[j] = rn[part.size + j];
                }
                sum[old ^ 1].written = 0;
            }
            sum[old].written = 0;
        }

        // Chunks of a sum no product wrote (a kernel set with no partitions that sound) are zero.
        void zeroUnwritten (Sum& s) noexcept
        {
            const std::size_t bins = part.size / productChunks;
            for (std::size_t chunk = 0; chunk < productChunks; ++chunk)
                if ((s.written & (std::uint64_t (1) << chunk)) == 0)
                {
                    std::fill_n (s.floats.data() + chunk * bins, bins, 0.0f);
                    std::fill_n (s.floats.data() + part.size + chunk * bins, bins, 0.0f);
                }
        }

        const PartitionGroup part;
        const bool immediate; // the first group: block-end work in the block-end call
        std::shared_ptr<const SlicedRealFFT> fft;
        std::unique_ptr<SlicedRealFFT::Scratch> scratch;
        AlignedFloats history;                // ring of input block spectra
        std::size_t newest = 0;               // ring index of the spectrum of the block being worked on
        std::array<AlignedFloats, 2> own;     // two kernel sets of partition spectra (Kernels::own)
        std::array<const float*, 2> kernel;   // each set's spectra: its own, or shared ones
        std::array<std::size_t, 2> active {}; // partitions of each set that are not silent
        std::size_t current = 0;              // the set in use (the old one while crossing)
        std::array<Sum, 2> sum;               // spectra summed, then the block's result
        std::array<AlignedFloats, 2> overlap;
        const std::size_t perPass;            // blocks one pass serves (1: the first group, and groups of one partition)
        std::array<Sum, mostPerPass - 1> ahead; // the next perPass - 1 blocks' sums, begun (see borrow)
        static constexpr std::size_t noSet = 2;
        std::size_t aheadFor = noSet;         // the kernel set whose next sums `ahead` holds, if any
        std::size_t aheadDone = 0;            // blocks since the pass that began them
        const std::size_t emitSteps;
        const std::size_t productChunks;      // each product of spectra is split into this many units
        const std::size_t ticksPerBlock;

        std::vector<Unit> units;              // this block's work
        std::size_t next = 0;                 // first unit not run
        double pacedCost = 0.0;               // cost of the units spread over the ticks
        std::size_t ticksDone = 0;
        std::uint64_t blockEnd = 0;           // call at which the block worked on completed (first group: before it)

        Change change = Change::none;
        std::size_t crossingBlocks = 0;       // blocks left computing both sets
        std::uint64_t fadeStart = 0;          // output sample at which the fade to the new set starts
    };

    bool predecessorHasBegun (const Group& g) const noexcept
    {
        if (groups.front().get() == &g)
            return true;
        for (std::size_t i = 1; i < groups.size(); ++i)
            if (groups[i].get() == &g)
                return groups[i - 1]->change == Change::crossing || groups[i - 1]->change == Change::none;
        return true;
    }

    // The work at the end of each tick of samples: kernel transforms of a
    // switch, then each group's block boundary and share of its block's work.
    void step() noexcept
    {
        if (incoming.active)
            transformKernel (false);

        // At the first group's block ends, which must do its whole block-end
        // work there, the other groups do none: their work is spread over the
        // other ticks, so those block ends stand out less.
        const bool firstBlockEnds = ((now + 1) & (first - 1)) == 0;
        for (auto& g : groups)
        {
            const bool boundary = ((now + 1) & (g->part.size - 1)) == 0;
            if (g->immediate)
            {
                if (boundary)
                {
                    g->finish (*this);
                    g->beginBlock (now, *this);
                }
                else
                {
                    g->pace (*this);
                }
            }
            else
            {
                if (boundary)
                {
                    g->finish (*this); // nothing left, unless a reset cut a block short
                    g->beginBlock (now, *this);
                }
                if (! firstBlockEnds)
                    g->pace (*this);
            }
        }

        // Done once every group has crossed and the last fade is out.
        if (incoming.active && incoming.group == groups.size() && now >= incoming.fadesEnd)
        {
            bool crossed = true;
            for (const auto& g : groups)
                crossed = crossed && g->change == Change::none;
            if (crossed)
            {
                incoming.active = false;
                if (requested.pending)
                    beginSwitch();
            }
        }
    }

    // The kernel transforms of a switch in progress, in kernel order.
    struct Incoming
    {
        bool active = false;
        Request kernel;
        std::size_t group = 0, partition = 0, step = 0; // next transform step
        double done = 0.0, total = 0.0;
        std::size_t ticks = 0;
        std::uint64_t fadesEnd = 0; // output sample from which every group is faded over
    };

    void beginSwitch() noexcept
    {
        incoming = {};
        incoming.active = true;
        incoming.kernel = requested;
        requested.pending = false;
        for (auto& g : groups)
        {
            g->change = Change::transforming;
            for (std::size_t p = 0; p < g->part.count; ++p)
                incoming.total += partitionCost (*g, p);
        }
    }

    std::size_t validTaps (const Group& g, std::size_t p) const noexcept
    {
        const bool none = incoming.kernel.samples == nullptr && incoming.kernel.spectra == nullptr;
        return validTaps (g.part, p, none ? 0 : incoming.kernel.length);
    }

    double partitionCost (const Group& g, std::size_t p) const noexcept
    {
        return validTaps (g, p) > 0 ? g.fft->forwardCost() : static_cast<double> (2 * g.part.size);
    }

    // Transforms the incoming kernel's partitions into each group's spare set:
    // the share due by this tick, or (all) everything left.
    void transformKernel (bool all) noexcept
    {
        ++incoming.ticks;
        const double target = incoming.total * static_cast<double> (incoming.ticks) / (spread / tick);
        while (incoming.group < groups.size() && (all || incoming.done < target))
        {
            Group& g = *groups[incoming.group];
            const std::size_t set = g.current ^ 1;
            // Shared spectra are made already: their transforms are only counted.
            const bool transform = incoming.kernel.spectra == nullptr;
            const std::size_t valid = validTaps (g, incoming.partition);
            if (valid == 0)
            {
                if (transform)
                    std::fill_n (g.spectrum (g.own[set], incoming.partition), 2 * g.part.size, 0.0f);
                incoming.done += static_cast<double> (2 * g.part.size);
                incoming.step = g.fft->forwardSteps();
            }
            else
            {
                if (transform)
                    g.fft->forwardStep (incoming.step, incoming.kernel.samples + g.part.offset + incoming.partition * g.part.size,
                                        valid, *switchScratch, g.spectrum (g.own[set], incoming.partition));
                incoming.done += g.fft->forwardStepCost (incoming.step);
                ++incoming.step;
            }

            if (incoming.step == g.fft->forwardSteps())
            {
                incoming.step = 0;
                if (++incoming.partition == g.part.count)
                {
                    g.active[set] = 0;
                    for (std::size_t p = 0; p < g.part.count; ++p)
                        if (validTaps (g, p) > 0)
                            g.active[set] = p + 1;
                    g.kernel[set] = transform ? g.own[set].data() : groupSpectra (*incoming.kernel.spectra, incoming.group);
                    g.change = Change::ready;
                    incoming.partition = 0;
                    ++incoming.group;
                }
            }
        }
    }

    // Finishes the switch in progress (or the waiting one) at once: every
    // group takes the new kernel without a crossfade.
    void completeSwitch() noexcept
    {
        if (! incoming.active)
            beginSwitch();
        transformKernel (true);
        for (auto& g : groups)
        {
            if (g->change == Change::ready || g->change == Change::crossing)
                g->current ^= 1;
            g->change = Change::none;
        }
        incoming.active = false;
    }

    std::size_t first = 512, largest = 16384, maxLength = 0;
    Kernels kernels = Kernels::own;
    std::size_t spread = switchSpread, fade = fadeLength;
    std::size_t perPass = defaultPerPass, preparedPerPass = 0;
    std::vector<std::unique_ptr<Group>> groups;
    std::size_t ring = 0;        // length of the input and output rings, 2L
    AlignedFloats input, output; // input samples by call; output sums by call, cleared once read
    std::uint64_t now = 0;       // call count (plus a multiple of every block size)
    std::unique_ptr<SlicedRealFFT::Scratch> switchScratch;
    bool loaded = false;
    bool skipped = false; // skip() passed over samples: the schedule starts again
    Incoming incoming;
    Request requested;
};

// One kernel's partition spectra for one convolver layout (maximum kernel
// length, first and largest partition), for any number of convolvers prepared
// with that layout and Kernels::shared. Each group keeps its partitions up to
// its last one with taps. Made off the audio thread (it allocates and
// transforms), then read-only.
class KernelSpectra
{
public:
    KernelSpectra() = default;

    KernelSpectra (const float* samples, std::size_t kernelLength, std::size_t maxKernelLength, std::size_t firstPartition,
                   std::size_t largestPartition)
        : length (std::min (kernelLength, maxKernelLength)), maxLength (maxKernelLength), first (firstPartition),
          largest (largestPartition)
    {
        const auto plan = NonUniformConvolution::partitionPlan (std::max<std::size_t> (1, maxLength), first, largest);
        for (const auto& g : plan)
        {
            std::size_t active = 0;
            for (std::size_t p = 0; p < g.count; ++p)
                if (NonUniformConvolution::validTaps (g, p, length) > 0)
                    active = p + 1;
            groups.emplace_back (2 * g.size * active);
            if (active == 0)
                continue;
            // The same transform, step by step, as a convolver doing its own.
            const auto fft = SlicedRealFFT::shared (2 * g.size);
            SlicedRealFFT::Scratch scratch (*fft);
            for (std::size_t p = 0; p < active; ++p)
            {
                float* spectrum = groups.back().data() + 2 * g.size * p;
                const std::size_t valid = NonUniformConvolution::validTaps (g, p, length);
                if (valid > 0)
                    fft->forward (samples + g.offset + p * g.size, valid, scratch, spectrum);
            }
        }
    }

    bool fits (const NonUniformConvolution& c) const noexcept
    {
        return maxLength == c.maxKernelLength() && first == c.firstPartition() && largest == c.largestPartition();
    }

    std::size_t kernelLength() const noexcept { return length; }
    const float* group (std::size_t g) const noexcept { return groups[g].data(); }

    std::size_t bytes() const noexcept
    {
        std::size_t b = 0;
        for (const auto& g : groups)
            b += g.size() * sizeof (float);
        return b;
    }

private:
    std::size_t length = 0, maxLength = 0, first = 0, largest = 0;
    std::vector<AlignedFloats> groups;
};

inline const float* NonUniformConvolution::groupSpectra (const KernelSpectra& spectra, std::size_t group) noexcept
{
    return spectra.group (group);
}

inline void NonUniformConvolution::setKernel (const KernelSpectra& spectra) noexcept
{
    assert (kernels == Kernels::shared && spectra.fits (*this));
    if (kernels == Kernels::shared && spectra.fits (*this))
        request ({ nullptr, spectra.kernelLength(), &spectra, true });
}
} // namespace orvex
