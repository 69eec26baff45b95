#pragma once

#include <juce_core/juce_core.h>

// A one-line progress bar on stderr, drawn only when stderr is a terminal.
class ProgressBar
{
public:
    ProgressBar();
    ~ProgressBar();

    bool isShown() const noexcept { return enabled; }

    // A status text with no bar (e.g. while the processor prepares).
    void status (const juce::String& text);

    // done of expected samples at the given rate; past the expected end the line
    // counts the tail instead.
    void update (juce::int64 done, juce::int64 expected, double sampleRate);

    // A bar filled to `fraction` (0 to 1) with a note after it.
    void fraction (double fraction, const juce::String& note);

    // Erases the line.
    void clear();

private:
    void draw (const juce::String& line);

    const bool enabled;
    juce::String lastLine;
};
