/*
 * Styles a label as a message line whose text and visibility change together, without notifying
 * label listeners.
 */
#include "editor/FailureLine.h"

FailureLine::FailureLine (const juce::Font& skinFont) : juce::Label ("FAILURE", {})
{
    setFont (skinFont.withHeight (28.0f));
    setJustificationType (juce::Justification::centred);
    setColour (juce::Label::textColourId, juce::Colour (0xffff6b5e));
    // Clicks pass through the line to the overlay beneath it.
    setInterceptsMouseClicks (false, false);
    setVisible (false);
}

void FailureLine::show (const juce::String& text)
{
    setText (text, juce::dontSendNotification);
    setVisible (true);
}

void FailureLine::clear()
{
    setText ({}, juce::dontSendNotification);
    setVisible (false);
}
