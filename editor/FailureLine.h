#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

// One short line in a preset overlay's panel saying that the last request
// failed. Hidden until there is something to say; cleared when the overlay
// opens again or the user changes what failed.
class FailureLine : public juce::Label
{
public:
    explicit FailureLine (const juce::Font& skinFont);

    void show (const juce::String& text);
    void clear();
};
