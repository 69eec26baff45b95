#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

// An on/off picture button. The picture holds the off look in its upper half
// and the on look in its lower half; the halves are drawn at natural size,
// centred in the button, and the whole rectangle takes clicks.
class StateButton : public juce::ImageButton
{
public:
    StateButton (const juce::Image& picture, bool clickingTogglesState, bool swapHalves);
};
