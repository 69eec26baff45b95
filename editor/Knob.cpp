/*
 * Adapts the framework's slider with a round click area, detents at whole numbers and clicks that
 * ask for a typed value. A typing click is kept from the base class for the whole gesture, so
 * mouseDown sets typingClick and mouseUp clears it. A body radius or detent reach of zero leaves
 * the plain slider behaviour.
 */
#include "editor/Knob.h"

#include <cmath>

Knob::Knob() : juce::Slider (juce::Slider::RotaryVerticalDrag, juce::Slider::NoTextBox) {}

bool Knob::hitTest (int x, int y)
{
    if (bodyRadius <= 0.0f)
        return juce::Slider::hitTest (x, y);
    const auto centre = getLocalBounds().toFloat().getCentre();
    // The half pixel tests the pixel's middle, which keeps the circle symmetrical about the
    // centre.
    return centre.getDistanceFrom ({ (float) x + 0.5f, (float) y + 0.5f }) <= bodyRadius;
}

double Knob::snapValue (double attemptedValue, DragMode mode)
{
    if (detentReach <= 0.0)
        return attemptedValue;
    if (mode != notDragging)
    {
        const auto nearest = std::round (attemptedValue);
        return std::abs (attemptedValue - nearest) <= detentReach ? nearest : attemptedValue;
    }
    // Not dragging: the wheel moves from the value now shown.
    const auto now = getValue();
    // From 2.5, an attempted 3.2 stops on 3. From 3 itself floor gives 3 again, which is not past
    // it, so 3.2 stands.
    const auto passed = attemptedValue > now ? std::floor (attemptedValue) : std::ceil (attemptedValue);
    const bool between = attemptedValue > now ? passed > now : passed < now;
    return between ? passed : attemptedValue;
}

void Knob::mouseDown (const juce::MouseEvent& event)
{
    typingClick = event.mods.isPopupMenu() || event.mods.isAltDown();
    if (typingClick)
    {
        if (onTypeRequest)
            onTypeRequest();
        return;
    }

    juce::Slider::mouseDown (event);
    // The framework opens the hover bubble on a press too; mouseExit is its way of closing it.
    if (hoverBubbleOnly)
        juce::Slider::mouseExit (event);
}

void Knob::mouseDrag (const juce::MouseEvent& event)
{
    if (! typingClick)
        juce::Slider::mouseDrag (event);
}

void Knob::mouseUp (const juce::MouseEvent& event)
{
    if (! typingClick)
        juce::Slider::mouseUp (event);
    typingClick = false;
}
