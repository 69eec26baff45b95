#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

// Gives an image button one picture for all its states: the button is resized
// to the picture now and rescales it with its size (proportions kept); hover
// and press dim it to 0.5 and 0.25; the whole rectangle takes clicks.
void setButtonPicture (juce::ImageButton& button, const juce::Image& picture);
