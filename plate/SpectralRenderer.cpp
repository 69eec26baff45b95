#include "SpectralRenderer.h"
#include "FftwPlanning.h"

#include <fftw3.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <mutex>

namespace orvex::plate
{
namespace
{
using Complex = std::complex<double>;

constexpr double kaiserBeta = 14.0;
constexpr double kernelTailLimit = 1.0e-6;  // kernel spectrum kept while above this, relative
constexpr int seriesTerms = 12;

// The two loops that take most of the time, built a second time for processors with 256-bit
// vectors and chosen when the program loads. Wider vectors do the same IEEE operations on each
// sample in the same order (AVX has no fused multiply-add to contract into, and no sum is
// reordered), so the samples are the same bits whichever version runs.
// (Not under ThreadSanitizer: the loader runs the choosing code, instrumented, before the
// sanitizer's runtime is up.)
#if defined(__has_feature)
 #if __has_feature(thread_sanitizer)
  #define ORVEX_THREAD_SANITIZER 1
 #endif
#endif
#if defined(__SANITIZE_THREAD__)
 #define ORVEX_THREAD_SANITIZER 1
#endif
#if defined(__x86_64__) && defined(__ELF__) && (defined(__GNUC__) || defined(__clang__)) && ! defined(ORVEX_THREAD_SANITIZER)
#define WIDE_VECTORS __attribute__ ((target_clones ("avx", "default")))
#else
#define WIDE_VECTORS
#endif

double besselI0 (double x)
{
    double sum = 1.0, term = 1.0;
    for (int k = 1; k < 200 && term > 1.0e-17 * sum; ++k)
    {
        term *= (x / (2.0 * k)) * (x / (2.0 * k));
        sum += term;
    }
    return sum;
}

// The spreading kernel g_j, |j| <= J, its spectrum G(d) on the FFT grid, and the even moments
// used to sum Gamma = sum_j g_j exp (u j) as a power series.
struct SpreadingKernel
{
    int halfWidth;                 // J
    std::vector<double> taps;      // g_0 .. g_J (symmetric)
    std::vector<double> spectrum;  // G(0) .. G(B)
    std::vector<double> moments;   // sum_j g_j (j / J)^(2k)

    SpreadingKernel (int J, int fftSize) : halfWidth (J), taps ((size_t) J + 1)
    {
        double total = 0.0;
        for (int j = 0; j <= J; ++j)
        {
            const double r = double (j) / J;
            taps[(size_t) j] = besselI0 (kaiserBeta * std::sqrt (std::max (0.0, 1.0 - r * r)));
            total += (j == 0 ? 1.0 : 2.0) * taps[(size_t) j];
        }
        for (auto& t : taps)
            t /= total;

        for (int k = 0; k < seriesTerms; ++k)
        {
            double m = 0.0;
            for (int j = 1; j <= J; ++j)
                m += 2.0 * taps[(size_t) j] * std::pow (double (j) / J, 2.0 * k);
            moments.push_back (m + (k == 0 ? taps[0] : 0.0));
        }

        // G(d) = g_0 + 2 sum_j g_j cos (2 pi j d / N), kept out to the last bin above the limit.
        const int searchLimit = std::min (fftSize / 2, 8 * fftSize / J + 8);
        std::vector<double> values;
        int lastAbove = 0;
        for (int d = 0; d <= searchLimit; ++d)
        {
            const Complex step = std::polar (1.0, 2.0 * M_PI * d / fftSize);
            Complex rotor = step;
            double g = taps[0];
            for (int j = 1; j <= J; ++j)
            {
                g += 2.0 * taps[(size_t) j] * rotor.real();
                rotor *= step;
            }
            values.push_back (g);
            if (std::abs (g) > kernelTailLimit * values[0])
                lastAbove = d;
        }
        spectrum.assign (values.begin(), values.begin() + lastAbove + 1);
    }

    int bandHalfWidth() const { return int (spectrum.size()) - 1; }

    // Gamma = sum_j g_j exp (u j) = sum_j g_j cosh (u j).
    Complex gamma (Complex u) const
    {
        const Complex z = u * double (halfWidth);
        if (std::abs (z) < 2.0)
        {
            const Complex z2 = z * z;
            Complex power = 1.0, sum = 0.0;
            double factorial = 1.0;
            for (int k = 0; k < seriesTerms; ++k)
            {
                sum += moments[(size_t) k] * power / factorial;
                power *= z2;
                factorial *= double (2 * k + 1) * double (2 * k + 2);
            }
            return sum;
        }
        Complex sum = taps[0];
        for (int j = 1; j <= halfWidth; ++j)
            sum += 2.0 * taps[(size_t) j] * std::cosh (u * double (j));
        return sum;
    }
};

struct FftwDeleter
{
    void operator() (void* p) const { fftw_free (p); }
};

// Spectra of both channels, real and imaginary parts apart so the spreading loop vectorises.
struct StereoSpectrum
{
    explicit StereoSpectrum (int size)
        : leftRe ((size_t) size), leftIm ((size_t) size), rightRe ((size_t) size), rightIm ((size_t) size) {}
    std::vector<double> leftRe, leftIm, rightRe, rightIm;
};

// Adds one mode's kernel-weighted spectrum to bins first .. first + count - 1 for offsets
// d = dFirst .. dFirst + count - 1 (all arrays indexed by d + B).
WIDE_VECTORS void spreadRun (StereoSpectrum& s, long first, int count, int dIndex, Complex base, Complex left,
                           Complex right, const double* __restrict rotRe, const double* __restrict rotIm, const double* __restrict kernel)
{
    double* __restrict lre = s.leftRe.data() + first - dIndex;
    double* __restrict lim = s.leftIm.data() + first - dIndex;
    double* __restrict rre = s.rightRe.data() + first - dIndex;
    double* __restrict rim = s.rightIm.data() + first - dIndex;
    const double br = base.real(), bi = base.imag();
    const double lr = left.real(), li = left.imag(), rr = right.real(), ri = right.imag();

    for (int i = dIndex; i < dIndex + count; ++i)
    {
        // w = a e^(-2 pi i (k + d) / N); the mode's exact spectrum there is (1 - a^N) / (1 - w).
        const double wr = br * rotRe[i] - bi * rotIm[i];
        const double wi = br * rotIm[i] + bi * rotRe[i];
        const double dr = 1.0 - wr, di = -wi;
        const double g = kernel[i] / (dr * dr + di * di);
        const double fr = g * dr, fi = -g * di; // G(d) / (1 - w)
        lre[i] += lr * fr - li * fi;
        lim[i] += lr * fi + li * fr;
        rre[i] += rr * fr - ri * fi;
        rim[i] += rr * fi + ri * fr;
    }
}

// Adds the exact sum of the modes to samples 0 .. count-1, a block of modes at a time so that
// the per-mode recurrences run side by side.
WIDE_VECTORS void sumHead (const std::vector<DampedMode>& modes, double sampleRate, int count, StereoSignal& out)
{
    constexpr size_t block = 64;
    for (size_t from = 0; from < modes.size(); from += block)
    {
        const size_t n = std::min (block, modes.size() - from);
        double pr[block], pi[block], ar[block], ai[block], lr[block], li[block], rr[block], ri[block];
        for (size_t m = 0; m < n; ++m)
        {
            const auto& mode = modes[from + m];
            const Complex step = std::exp (Complex (-mode.sigma, mode.omegaDamped) / sampleRate);
            pr[m] = 1.0;
            pi[m] = 0.0;
            ar[m] = step.real();
            ai[m] = step.imag();
            lr[m] = mode.amplitudeLeft.real();
            li[m] = mode.amplitudeLeft.imag();
            rr[m] = mode.amplitudeRight.real();
            ri[m] = mode.amplitudeRight.imag();
        }
        for (int t = 0; t < count; ++t)
        {
            double sumLeft = 0.0, sumRight = 0.0;
            for (size_t m = 0; m < n; ++m)
            {
                sumLeft += lr[m] * pr[m] - li[m] * pi[m];
                sumRight += rr[m] * pr[m] - ri[m] * pi[m];
                const double nr = pr[m] * ar[m] - pi[m] * ai[m];
                pi[m] = pr[m] * ai[m] + pi[m] * ar[m];
                pr[m] = nr;
            }
            out.left[(size_t) t] += sumLeft;
            out.right[(size_t) t] += sumRight;
        }
    }
}
} // namespace

StereoSignal renderModes (const std::vector<DampedMode>& modes, int numFrames, double sampleRate)
{
    StereoSignal out { std::vector<double> ((size_t) numFrames, 0.0), std::vector<double> ((size_t) numFrames, 0.0) };
    if (numFrames <= 0)
        return out;

    const int J = std::max (64, int (std::lround (std::sqrt (8.0 * numFrames) / 64.0)) * 64);
    const int N = nextFastSize (numFrames + J + 1);
    const SpreadingKernel kernel (J, N);
    const int B = kernel.bandHalfWidth();
    const int width = 2 * B + 1;

    // e^(-2 pi i d / N) and G(d) for d = -B .. B, indexed by d + B.
    std::vector<double> rotRe ((size_t) width), rotIm ((size_t) width), kernelSpectrum ((size_t) width);
    for (int d = -B; d <= B; ++d)
    {
        const Complex r = std::polar (1.0, -2.0 * M_PI * d / N);
        rotRe[(size_t) (d + B)] = r.real();
        rotIm[(size_t) (d + B)] = r.imag();
        kernelSpectrum[(size_t) (d + B)] = kernel.spectrum[(size_t) std::abs (d)];
    }

    StereoSpectrum spectrum (N);

    for (const auto& mode : modes)
    {
        const double cycles = mode.omegaDamped * N / (2.0 * M_PI * sampleRate);
        const long long k = std::llround (cycles);
        const double delta = cycles - double (k);
        const double decayPerSample = mode.sigma / sampleRate;

        const Complex u (decayPerSample, -2.0 * M_PI * delta / N);
        const Complex aToN = std::exp (-decayPerSample * N) * std::polar (1.0, 2.0 * M_PI * delta);
        const Complex base = std::exp (-decayPerSample) * std::polar (1.0, 2.0 * M_PI * delta / N);
        const Complex scale = (1.0 - aToN) / (kernel.gamma (u) * double (N));
        const Complex left = mode.amplitudeLeft * scale;
        const Complex right = mode.amplitudeRight * scale;

        // Bins k - B .. k + B, wrapped around the FFT length in at most two runs.
        long first = (long) (((k - B) % N + N) % N);
        int done = 0;
        while (done < width)
        {
            const int run = (int) std::min<long> (width - done, N - first);
            spreadRun (spectrum, first, run, done, base, left, right, rotRe.data(), rotIm.data(), kernelSpectrum.data());
            done += run;
            first = 0;
        }
    }

    // Real parts of both channels from one complex inverse transform:
    // Z = herm(Y_L) + i herm(Y_R), herm(Y)[k] = (Y[k] + conj (Y[-k])) / 2.
    std::unique_ptr<fftw_complex[], FftwDeleter> z (fftw_alloc_complex ((size_t) N));
    for (int q = 0; q < N; ++q)
    {
        const size_t a = (size_t) q, b = (size_t) ((N - q) % N);
        const Complex hl = 0.5 * Complex (spectrum.leftRe[a] + spectrum.leftRe[b], spectrum.leftIm[a] - spectrum.leftIm[b]);
        const Complex hr = 0.5 * Complex (spectrum.rightRe[a] + spectrum.rightRe[b], spectrum.rightIm[a] - spectrum.rightIm[b]);
        z[q][0] = hl.real() - hr.imag();
        z[q][1] = hl.imag() + hr.real();
    }
    spectrum = StereoSpectrum (0);

    fftw_plan plan;
    {
        std::lock_guard<std::mutex> lock (fftwPlannerMutex());
        plan = fftw_plan_dft_1d (N, z.get(), z.get(), FFTW_BACKWARD, FFTW_ESTIMATE);
    }
    fftw_execute (plan);
    {
        std::lock_guard<std::mutex> lock (fftwPlannerMutex());
        fftw_destroy_plan (plan);
    }

    for (int n = std::min (J, numFrames); n < numFrames; ++n)
    {
        out.left[(size_t) n] = z[n][0];
        out.right[(size_t) n] = z[n][1];
    }

    // The first J samples would need the kernel to reach before time zero: sum them directly.
    sumHead (modes, sampleRate, std::min (J, numFrames), out);
    return out;
}

StereoSignal sumModes (const std::vector<DampedMode>& modes, int numFrames, double sampleRate)
{
    StereoSignal out { std::vector<double> ((size_t) std::max (0, numFrames), 0.0),
                       std::vector<double> ((size_t) std::max (0, numFrames), 0.0) };
    for (const auto& mode : modes)
    {
        for (int n = 0; n < numFrames; ++n)
        {
            // Direct evaluation at every sample: no accumulated rounding.
            const Complex power = std::exp (Complex (-mode.sigma, mode.omegaDamped) * (double (n) / sampleRate));
            out.left[(size_t) n] += (mode.amplitudeLeft * power).real();
            out.right[(size_t) n] += (mode.amplitudeRight * power).real();
        }
    }
    return out;
}
} // namespace orvex::plate

namespace orvex::plate
{
std::mutex& fftwPlannerMutex()
{
    static std::mutex mutex;
    return mutex;
}

int nextFastSize (int n)
{
    for (;; ++n)
    {
        int m = n;
        for (int f : { 2, 3, 5, 7 })
            while (m % f == 0)
                m /= f;
        if (m == 1)
            return n;
    }
}
} // namespace orvex::plate
