/*
 * Cuts one picture into two halves and gives the button one for off and one for pressed or on;
 * hovering changes nothing.
 */
#include "editor/StateButton.h"

StateButton::StateButton (const juce::Image& picture, bool clickingTogglesState, bool swapHalves)
{
    // Integer division drops the last row of an odd height: 101 gives two halves of 50.
    const int half = picture.getHeight() / 2;
    const auto upper = picture.getClippedImage ({ 0, 0, picture.getWidth(), half });
    const auto lower = picture.getClippedImage ({ 0, half, picture.getWidth(), half });

    const auto& released = swapHalves ? lower : upper;
    const auto& pressed = swapHalves ? upper : lower;
    const juce::Colour noOverlay;

    setImages (false, false, true,
               released, 1.0f, noOverlay,
               released, 1.0f, noOverlay,
               pressed, 1.0f, noOverlay,
               0.0f);
    setClickingTogglesState (clickingTogglesState);
}
