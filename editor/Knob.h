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

    // Detents at the whole numbers of the range (0, the default: none): a drag that comes
    // within `reach` of one stops on it, and a wheel turn that would pass one stops on it
    // first. The Time selector's steps lie there.
    void setStepDetents (double reach) noexcept { detentReach = reach; }

    bool hitTest (int x, int y) override;
    double snapValue (double attemptedValue, DragMode) override;
    void mouseDown (const juce::MouseEvent&) override;
    void mouseDrag (const juce::MouseEvent&) override;
    void mouseUp (const juce::MouseEvent&) override;

private:
    bool typingClick = false;
    bool hoverBubbleOnly = false;
    float bodyRadius = 0.0f;
    double detentReach = 0.0;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Knob)
};
