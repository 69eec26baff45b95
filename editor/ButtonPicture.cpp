/*
 * Dims one picture to show a button's state: half opacity hovered, a quarter pressed.
 */
#include "editor/ButtonPicture.h"

void setButtonPicture (juce::ImageButton& button, const juce::Image& picture)
{
    // Default-constructed colours are transparent, so nothing tints the picture.
    const juce::Colour noOverlay;
    button.setImages (true, true, true,
                      picture, 1.0f, noOverlay,
                      picture, 0.5f, noOverlay,
                      picture, 0.25f, noOverlay,
                      0.0f);
}
