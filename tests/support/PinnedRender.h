#pragma once

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

// A render pinned bit for bit: the hash of its output, and beside it a fingerprint (the peak
// and RMS of each channel in each 100 ms window) that says how far a render that no longer
// matches is off, and where. A difference below -100 dB of the render's peak is rounding (an
// operation reordered, a constant folded otherwise); anything larger changes the sound.
//
// Each pin is a small text file. ORVEX_PIN_RENDERS=1 in the environment rewrites the pins from
// the build's renders instead of checking them: for a change that alters the sound on purpose,
// committed with the renders it changes and a word on why.
namespace pinned
{
// 64-bit FNV-1a over the bit patterns of samples, in the order they are added.
struct Hash
{
    std::uint64_t value = 14695981039346656037ull;

    void add (const float* x, std::size_t n) noexcept
    {
        for (std::size_t i = 0; i < n; ++i)
        {
            std::uint32_t bits;
            std::memcpy (&bits, x + i, sizeof bits);
            for (int b = 0; b < 4; ++b)
            {
                value ^= (bits >> (8 * b)) & 0xffu;
                value *= 1099511628211ull;
            }
        }
    }
};

// Peak left, peak right, RMS left, RMS right of one window.
using Window = std::array<float, 4>;

struct Fingerprint
{
    double rate = 0.0;
    std::size_t windowLength = 0;
    std::vector<Window> windows;

    float peak() const
    {
        float largest = 0.0f;
        for (const auto& w : windows)
            largest = std::max ({ largest, w[0], w[1] });
        return largest;
    }
};

inline Fingerprint fingerprintOf (const std::vector<float>& left, const std::vector<float>& right, double rate)
{
    Fingerprint f;
    f.rate = rate;
    f.windowLength = (std::size_t) std::lround (0.1 * rate);
    const auto length = std::min (left.size(), right.size());
    for (std::size_t start = 0; start < length; start += f.windowLength)
    {
        const auto end = std::min (length, start + f.windowLength);
        Window w {};
        std::array<double, 2> squares {};
        for (std::size_t i = start; i < end; ++i)
        {
            w[0] = std::max (w[0], std::abs (left[i]));
            w[1] = std::max (w[1], std::abs (right[i]));
            squares[0] += (double) left[i] * left[i];
            squares[1] += (double) right[i] * right[i];
        }
        w[2] = (float) std::sqrt (squares[0] / (double) (end - start));
        w[3] = (float) std::sqrt (squares[1] / (double) (end - start));
        f.windows.push_back (w);
    }
    return f;
}

struct Pin
{
    std::uint64_t hash = 0;
    Fingerprint fingerprint;
};

inline bool read (const std::string& path, Pin& pin)
{
    std::ifstream file (path);
    std::string line;
    while (std::getline (file, line))
    {
        std::istringstream words (line);
        std::string key;
        words >> key;
        if (key == "hash")
            words >> std::hex >> pin.hash;
        else if (key == "rate")
            words >> pin.fingerprint.rate;
        else if (key == "window")
            words >> pin.fingerprint.windowLength;
        else if (key == "w")
        {
            Window w {};
            for (auto& v : w)
                words >> v;
            pin.fingerprint.windows.push_back (w);
        }
    }
    return pin.fingerprint.windowLength > 0 && ! pin.fingerprint.windows.empty();
}

inline bool write (const std::string& path, const std::string& name, const Pin& pin)
{
    std::ofstream file (path);
    char text[160];
    file << "# The pinned render " << name << ": ORVEX_PIN_RENDERS=1 rewrites this file from the build's render.\n";
    std::snprintf (text, sizeof text, "hash %016llx\n", (unsigned long long) pin.hash);
    file << text << "rate " << pin.fingerprint.rate << "\nwindow " << pin.fingerprint.windowLength << "\n";
    file << "# each window: peak left, peak right, RMS left, RMS right\n";
    for (const auto& w : pin.fingerprint.windows)
    {
        std::snprintf (text, sizeof text, "w %.9g %.9g %.9g %.9g\n", (double) w[0], (double) w[1], (double) w[2], (double) w[3]);
        file << text;
    }
    return (bool) file;
}

inline bool pinning()
{
    const char* value = std::getenv ("ORVEX_PIN_RENDERS");
    return value != nullptr && std::string (value) == "1";
}

// Empty when the render matches its pin (or has just been pinned); otherwise what differs,
// by how much and where, and whether that is rounding or a change of sound.
inline std::string check (const std::string& path, const std::string& name, std::uint64_t hash, const Fingerprint& fingerprint)
{
    const Pin rendered { hash, fingerprint };
    if (pinning())
        return write (path, name, rendered) ? std::string() : "cannot write " + path;

    Pin pinnedRender;
    if (! read (path, pinnedRender))
        return "no pin at " + path + " (ORVEX_PIN_RENDERS=1 writes it)";
    if (hash == pinnedRender.hash)
        return {};

    std::ostringstream report;
    char hex[64];
    std::snprintf (hex, sizeof hex, "%016llx, pinned %016llx", (unsigned long long) hash, (unsigned long long) pinnedRender.hash);
    report << name << ": hash " << hex << "; ";

    const auto& was = pinnedRender.fingerprint.windows;
    const auto& is = fingerprint.windows;
    if (was.size() != is.size() || pinnedRender.fingerprint.windowLength != fingerprint.windowLength)
    {
        report << "the render's length changed (" << is.size() << " windows, pinned " << was.size() << "): a change of sound";
        return report.str();
    }

    static constexpr const char* measures[] = { "peak left", "peak right", "RMS left", "RMS right" };
    float largest = 0.0f;
    std::size_t where = 0, which = 0;
    for (std::size_t i = 0; i < was.size(); ++i)
        for (std::size_t m = 0; m < 4; ++m)
            if (const auto d = std::abs (is[i][m] - was[i][m]); d > largest)
            {
                largest = d;
                where = i;
                which = m;
            }

    const auto peak = pinnedRender.fingerprint.peak();
    if (largest == 0.0f || peak == 0.0f)
    {
        report << "the fingerprint shows no difference: rounding";
        return report.str();
    }
    const auto db = 20.0 * std::log10 ((double) largest / (double) peak);
    const auto seconds = (double) (where * fingerprint.windowLength) / fingerprint.rate;
    report << "largest difference " << db << " dB of the peak, in the " << measures[which] << " of the window at "
           << seconds << " s: " << (db < -100.0 ? "rounding" : "a change of sound");
    return report.str();
}
} // namespace pinned
