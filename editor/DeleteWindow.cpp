/*
 * Shows a delete confirmation as a full-size picture with a name label and two picture buttons on
 * top. A click outside the centred panel hides it; the panel's place is worked out from the
 * window's current bounds.
 */
#include "editor/DeleteWindow.h"

#include "editor/ButtonPicture.h"
#include "editor/DialogPanel.h"

DeleteWindow::DeleteWindow()
    : background (juce::ImageCache::getFromMemory (BinaryData::delete_user_preset_window_png,
                                                   BinaryData::delete_user_preset_window_pngSize)),
      deleteImage (juce::ImageCache::getFromMemory (BinaryData::delete_button_png, BinaryData::delete_button_pngSize)),
      cancelImage (juce::ImageCache::getFromMemory (BinaryData::cancel_button_png, BinaryData::cancel_button_pngSize))
{
    setLookAndFeel (&style);
    addAndMakeVisible (confirmButton);
    addAndMakeVisible (cancelButton);
    addAndMakeVisible (presetNameLabel);

    presetNameLabel.setFont (style.getFont().withHeight (40.0f).boldened());
    presetNameLabel.setJustificationType (juce::Justification::centred);
    presetNameLabel.setColour (juce::Label::textColourId, juce::Colour (0xffffffff));

    setButtonPicture (confirmButton, deleteImage);
    setButtonPicture (cancelButton, cancelImage);
}

DeleteWindow::~DeleteWindow()
{
    // Drops the pointer to the style before the style itself is destroyed.
    setLookAndFeel (nullptr);
}

void DeleteWindow::paint (juce::Graphics& g)
{
    g.drawImageAt (background, 0, 0);
}

void DeleteWindow::resized()
{
    // At 1826 x 1018 the panel's left edge is (1826 - 1023) / 2 = 401, so the label spans the
    // panel's whole width. The other numbers are canvas pixels matching the picture, which is
    // drawn unscaled.
    presetNameLabel.setBounds (dialogPanel (getLocalBounds()).getX(), 472, 1023, 75);
    confirmButton.setBounds (665, 581, 227, 68);
    cancelButton.setBounds (934, 581, 227, 68);
}

void DeleteWindow::mouseDown (const juce::MouseEvent& event)
{
    if (! dialogPanel (getLocalBounds()).contains (event.getPosition()))
        setVisible (false);
}
