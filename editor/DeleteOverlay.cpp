/*
 * Asks for confirmation before a preset is deleted, by mouse or keyboard. Becoming visible clears
 * the last failure and takes the keyboard focus, which keyPressed() needs to receive Return and
 * Escape. Both keys run the matching button's onClick, so keys and clicks share one action.
 */
#include "editor/DeleteOverlay.h"

#include "editor/ButtonPicture.h"
#include "editor/Geometry.h"

DeleteOverlay::DeleteOverlay()
    : background (juce::ImageCache::getFromMemory (BinaryData::delete_user_preset_window_png,
                                                   BinaryData::delete_user_preset_window_pngSize)),
      deleteImage (juce::ImageCache::getFromMemory (BinaryData::delete_button_png, BinaryData::delete_button_pngSize)),
      cancelImage (juce::ImageCache::getFromMemory (BinaryData::cancel_button_png, BinaryData::cancel_button_pngSize))
{
    // The child controls inherit this look from the overlay.
    setLookAndFeel (&style);
    setWantsKeyboardFocus (true);
    addAndMakeVisible (confirmButton);
    addAndMakeVisible (cancelButton);
    addAndMakeVisible (presetNameLabel);
    addChildComponent (failureLine);

    presetNameLabel.setFont (style.getFont().withHeight (40.0f).boldened());
    presetNameLabel.setJustificationType (juce::Justification::centred);
    presetNameLabel.setColour (juce::Label::textColourId, juce::Colour (0xffffffff));

    setButtonPicture (confirmButton, deleteImage);
    setButtonPicture (cancelButton, cancelImage);
}

DeleteOverlay::~DeleteOverlay()
{
    // The style is a member and goes before the Component base, so the base must let go of it
    // first.
    setLookAndFeel (nullptr);
}

void DeleteOverlay::paint (juce::Graphics& g)
{
    g.drawImageAt (background, 0, 0);
}

void DeleteOverlay::resized()
{
    namespace place = orvex::geometry;
    presetNameLabel.setBounds (place::presetNameLabel.area());
    confirmButton.setBounds (place::confirmButton.area());
    cancelButton.setBounds (place::cancelButton.area());
    failureLine.setBounds (place::deleteFailureLine.area());
}

void DeleteOverlay::mouseDown (const juce::MouseEvent& event)
{
    // The panel starts at (401, 195): a click at x 400 closes the overlay, one at x 401 does not.
    if (! orvex::geometry::dialogPanel.area().contains (event.getPosition()))
        setVisible (false);
}

void DeleteOverlay::visibilityChanged()
{
    if (isVisible())
    {
        failureLine.clear();
        // Focus can be taken only when the parents are on screen too.
        if (isShowing())
            grabKeyboardFocus();
    }
}

bool DeleteOverlay::keyPressed (const juce::KeyPress& key)
{
    // Any other key also picks the cancel button here, but the next test returns before it is used
    // and leaves the key to the parents.
    auto& button = key == juce::KeyPress::returnKey ? confirmButton : cancelButton;
    if (key != juce::KeyPress::returnKey && key != juce::KeyPress::escapeKey)
        return false;
    // Calling an empty onClick would throw.
    if (button.onClick)
        button.onClick();
    return true;
}
