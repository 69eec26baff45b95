#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

// A rotary control of the panel, turned by dragging. A right-click or an
// Alt-click asks for a typed value through onTypeRequest instead of turning it.
// Its value bubble shows while the pointer rests on it (and while it is
// dragged, unless only the hover bubble is asked for).
class Knob : public juce::Slider
{
public:
    Knob();

    std::function<void()> onTypeRequest;

    // The bubble on hovering only: a stepped selector shows its step on the panel while it turns.
    void setHoverBubbleOnly (bool shouldBeHoverOnly) noexcept { hoverBubbleOnly = shouldBeHoverOnly; }

    // Clicks count within this radius of the centre only (0, the default: anywhere
    // in the bounds). The selectors leave their lamps and step names to the panel.
    void setBodyRadius (float radius) noexcept { bodyRadius = radius; }

    bool hitTest (int x, int y) override;
    void mouseDown (const juce::MouseEvent&) override;
    void mouseDrag (const juce::MouseEvent&) override;
    void mouseUp (const juce::MouseEvent&) override;

private:
    bool typingClick = false;
    bool hoverBubbleOnly = false;
    float bodyRadius = 0.0f;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Knob)
};
