#include "editor/SaveOverlay.h"

#include "editor/ButtonPicture.h"
#include "editor/Geometry.h"

SaveOverlay::SaveOverlay()
    : juce::ComponentMovementWatcher (this),
      background (juce::ImageCache::getFromMemory (BinaryData::save_user_preset_window_png,
                                                   BinaryData::save_user_preset_window_pngSize)),
      saveImage (juce::ImageCache::getFromMemory (BinaryData::save_button_png, BinaryData::save_button_pngSize)),
      cancelImage (juce::ImageCache::getFromMemory (BinaryData::cancel_button_png, BinaryData::cancel_button_pngSize))
{
    setLookAndFeel (&style);
    addAndMakeVisible (nameEditor);
    addAndMakeVisible (confirmButton);
    addAndMakeVisible (cancelButton);
    addChildComponent (failureLine);

    nameEditor.setFont (style.getFont().withHeight (33.0f));
    nameEditor.setInputRestrictions (0, "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-_ ");
    nameEditor.setJustification (juce::Justification::centred);
    nameEditor.setIndents (nameEditor.getLeftIndent(), 0);
    nameEditor.onReturnKey = [this] {
        if (confirmButton.onClick)
            confirmButton.onClick();
    };
    nameEditor.onTextChange = [this] { failureLine.clear(); };
    nameEditor.setColour (juce::TextEditor::backgroundColourId, juce::Colour::fromString ("#ffffffff"));
    nameEditor.setColour (juce::TextEditor::textColourId, juce::Colour::fromString ("#ff000000"));
    nameEditor.setColour (juce::TextEditor::outlineColourId, juce::Colour::fromString ("#ffffffff"));
    nameEditor.setColour (juce::TextEditor::focusedOutlineColourId, juce::Colour::fromString ("#ffffffff"));

    setButtonPicture (confirmButton, saveImage);
    setButtonPicture (cancelButton, cancelImage);
}

SaveOverlay::~SaveOverlay()
{
    setLookAndFeel (nullptr);
}

void SaveOverlay::paint (juce::Graphics& g)
{
    g.drawImageAt (background, 0, 0);
}

void SaveOverlay::resized()
{
    namespace place = orvex::geometry;
    nameEditor.setBounds (place::nameEditor.area());
    confirmButton.setBounds (place::confirmButton.area());
    cancelButton.setBounds (place::cancelButton.area());
    failureLine.setBounds (place::saveFailureLine.area());
}

void SaveOverlay::mouseDown (const juce::MouseEvent& event)
{
    if (! orvex::geometry::dialogPanel.area().contains (event.getPosition()))
        setVisible (false);
}

void SaveOverlay::componentVisibilityChanged()
{
    if (isShowing())
    {
        failureLine.clear();
        nameEditor.grabKeyboardFocus();
    }
}
