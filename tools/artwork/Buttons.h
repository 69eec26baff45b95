#pragma once

#include <juce_graphics/juce_graphics.h>

namespace artwork::buttons
{
// An on/off push button: the released look above, the pressed look with its
// lamp lit below; each half 129 x 50.
juce::Image stateButton (const juce::String& word, juce::Colour lampColour);

// A 227 x 68 dialog button with its word.
juce::Image dialogButton (const juce::String& word, juce::Colour accent);
} // namespace artwork::buttons
