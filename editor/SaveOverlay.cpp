/*
 * Runs the dialog that asks for a preset name, leaving the saving itself to the owner through
 * onSave. open resets the dialog and shows it, and becoming visible moves the focus to the name
 * field. The owner answers a save request by closing the overlay, showing a failure or calling
 * askToReplace. Whether the question label is visible is the only record that a replacement is
 * being asked for, and editing the name withdraws it.
 */
#include "editor/SaveOverlay.h"

#include "editor/ButtonPicture.h"
#include "editor/Geometry.h"

SaveOverlay::SaveOverlay()
    : juce::ComponentMovementWatcher (this),
      background (juce::ImageCache::getFromMemory (BinaryData::save_user_preset_window_png,
                                                   BinaryData::save_user_preset_window_pngSize)),
      saveImage (juce::ImageCache::getFromMemory (BinaryData::save_button_png, BinaryData::save_button_pngSize)),
      replaceImage (juce::ImageCache::getFromMemory (BinaryData::replace_button_png, BinaryData::replace_button_pngSize)),
      cancelImage (juce::ImageCache::getFromMemory (BinaryData::cancel_button_png, BinaryData::cancel_button_pngSize))
{
    setLookAndFeel (&style);
    setWantsKeyboardFocus (true);
    addAndMakeVisible (nameEditor);
    addAndMakeVisible (confirmButton);
    addAndMakeVisible (cancelButton);
    addChildComponent (failureLine);
    addChildComponent (question);

    nameEditor.setFont (style.getFont().withHeight (33.0f));
    // Zero sets no length limit; only the listed characters can be entered.
    nameEditor.setInputRestrictions (0, "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-_ ");
    nameEditor.setJustification (juce::Justification::centred);
    nameEditor.setIndents (nameEditor.getLeftIndent(), 0);
    nameEditor.onReturnKey = [this] {
        if (onSave)
            onSave();
    };
    nameEditor.onEscapeKey = [this] { close(); };
    // An edited name makes the last failure or question out of date, so the next save request is
    // judged afresh.
    nameEditor.onTextChange = [this] {
        failureLine.clear();
        stopAsking();
    };
    nameEditor.setColour (juce::TextEditor::backgroundColourId, juce::Colour::fromString ("#ffffffff"));
    nameEditor.setColour (juce::TextEditor::textColourId, juce::Colour::fromString ("#ff000000"));
    nameEditor.setColour (juce::TextEditor::outlineColourId, juce::Colour::fromString ("#ffffffff"));
    nameEditor.setColour (juce::TextEditor::focusedOutlineColourId, juce::Colour::fromString ("#ffffffff"));

    question.setFont (failureLine.getFont());
    question.setJustificationType (juce::Justification::centred);
    question.setColour (juce::Label::textColourId, juce::Colours::white);
    // Clicks on the question fall through to the overlay, whose mouseDown ignores them inside the
    // panel.
    question.setInterceptsMouseClicks (false, false);

    confirmButton.onClick = [this] {
        if (onSave)
            onSave();
    };
    cancelButton.onClick = [this] { close(); };

    setButtonPicture (confirmButton, saveImage);
    setButtonPicture (cancelButton, cancelImage);
}

SaveOverlay::~SaveOverlay()
{
    // style is a member and is destroyed before the Component base, which must not still refer to
    // it.
    setLookAndFeel (nullptr);
}

void SaveOverlay::open (const juce::String& name)
{
    // Without a notification onTextChange does not run, so the two calls below do its resetting by
    // hand.
    nameEditor.setText (name, juce::dontSendNotification);
    failureLine.clear();
    stopAsking();
    setVisible (true);
    nameEditor.selectAll();
}

void SaveOverlay::close()
{
    setVisible (false);
}

void SaveOverlay::askToReplace (const juce::String& name)
{
    // The failure line and the question share one rectangle, so the line is cleared before the
    // question appears.
    failureLine.clear();
    question.setText ("REPLACE \"" + name.toUpperCase() + "\"?", juce::dontSendNotification);
    question.setVisible (true);
    setButtonPicture (confirmButton, replaceImage);
    confirmButton.setButtonText ("REPLACE");
    // Lays the children out again at their fixed places once the picture has been swapped.
    resized();
}

void SaveOverlay::stopAsking()
{
    // This is called on each edit of the name, so it leaves the button alone unless a question is
    // showing.
    if (! question.isVisible())
        return;
    question.setVisible (false);
    setButtonPicture (confirmButton, saveImage);
    confirmButton.setButtonText ("SAVE");
    resized();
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
    question.setBounds (place::saveFailureLine.area());
}

void SaveOverlay::mouseDown (const juce::MouseEvent& event)
{
    if (! orvex::geometry::dialogPanel.area().contains (event.getPosition()))
        close();
}

bool SaveOverlay::keyPressed (const juce::KeyPress& key)
{
    // Reached when the name field does not have the focus; the field handles Return and Escape
    // through its own callbacks. Returning true stops the key from going on to the parent.
    if (key == juce::KeyPress::escapeKey)
    {
        close();
        return true;
    }
    if (key == juce::KeyPress::returnKey)
    {
        if (onSave)
            onSave();
        return true;
    }
    return false;
}

void SaveOverlay::componentVisibilityChanged()
{
    // The watcher also reports changes in the parents, and focus can only be taken while the
    // overlay is really on screen.
    if (isShowing())
        nameEditor.grabKeyboardFocus();
}
