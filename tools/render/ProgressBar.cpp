/*
 * Keeps a single stderr line up to date by returning to its start and overwriting it. The public
 * calls build a text and pass it to draw(), which skips unchanged text; lastLine mirrors what is
 * on screen, so that draw() and clear() know how much to blank out.
 */
#include "ProgressBar.h"

#include <cstdio>
#include <unistd.h>

namespace
{
constexpr int barWidth = 40;
}

ProgressBar::ProgressBar() : enabled (::isatty (::fileno (stderr)) != 0) {}

ProgressBar::~ProgressBar() { clear(); }

void ProgressBar::status (const juce::String& text) { draw (text); }

void ProgressBar::update (juce::int64 done, juce::int64 expected, double sampleRate)
{
    if (! enabled)
        return;

    // With 48000 samples expected at 48000 Hz, 72000 done shows a full bar and "tail 0.5 s".
    if (done >= expected && expected > 0 && done > 0)
    {
        const auto tail = static_cast<double> (done - expected) / sampleRate;
        draw ("[" + juce::String::repeatedString ("#", barWidth) + "] tail " + juce::String (tail, 1) + " s");
        return;
    }

    fraction (expected > 0 ? static_cast<double> (done) / static_cast<double> (expected) : 0.0, {});
}

void ProgressBar::fraction (double part, const juce::String& note)
{
    if (! enabled)
        return;
    part = juce::jlimit (0.0, 1.0, part);
    // Truncation keeps the last cell empty until part reaches 1.0; 0.99 fills 39 of 40.
    const auto filled = static_cast<int> (part * barWidth);
    draw ("[" + juce::String::repeatedString ("#", filled) + juce::String::repeatedString (".", barWidth - filled)
          + "] " + juce::String (static_cast<int> (part * 100.0)) + "%" + (note.isEmpty() ? "" : "  " + note));
}

void ProgressBar::clear()
{
    if (enabled && lastLine.isNotEmpty())
    {
        std::fprintf (stderr, "\r%*s\r", lastLine.length(), "");
        std::fflush (stderr);
        lastLine.clear();
    }
}

void ProgressBar::draw (const juce::String& line)
{
    if (! enabled || line == lastLine)
        return;

    // Pad over whatever the previous line left behind.
    std::fprintf (stderr, "\r%s%*s", line.toRawUTF8(), juce::jmax (0, lastLine.length() - line.length()), "");
    std::fflush (stderr);
    lastLine = line;
}
