#pragma once

#include "catalogue/ParameterTable.h"

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_gui_basics/juce_gui_basics.h>

// The small field a knob opens for typing its value in its own units ("-6 dB",
// "5k", "120 ms", "2.5 s", "EMT"), read with the parameter table's parser.
// Return sets the value the text names, clamped into the range; text that names
// none, Escape and a click elsewhere close it and change nothing. It is a child
// of the canvas only while open.
class ValueEntry : public juce::TextEditor
{
public:
    explicit ValueEntry (const juce::Font& skinFont);

    // Opens centred over `knob`, a child of the canvas, showing the parameter's value selected.
    void open (juce::Component& knob, orvex::Parameter, juce::RangedAudioParameter&);
    void close();

private:
    void commit();

    orvex::Parameter parameter = orvex::Parameter::mix;
    juce::RangedAudioParameter* target = nullptr;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ValueEntry)
};
