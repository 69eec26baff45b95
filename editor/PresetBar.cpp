// The preset bar of the control panel: the preset box, the previous and next
// buttons, and the save and delete overlays. Everything here runs on the
// message thread and goes through the processor's preset manager.
#include "editor/ControlPanel.h"

#include "presets/PresetManager.h"

void ControlPanel::initialisePresetBar()
{
    // The box shows the current preset and loads nothing on the way.
    presetBox.refresh();
    presetBox.onChoose = [this] (int position) { loadPresetAt (position); };

    nextButton.onClick = [this] { stepPreset (1); };
    previousButton.onClick = [this] { stepPreset (-1); };
    saveButton.onClick = [this] { openSaveOverlay(); };
    deleteButton.onClick = [this] { openDeleteOverlay(); };

    saveOverlay.onSave = [this] { saveNamedPreset(); };
    deleteOverlay.confirmButton.onClick = [this] { deleteCurrentPreset(); };
    deleteOverlay.cancelButton.onClick = [this] { deleteOverlay.setVisible (false); };
}

// Loading the shown preset again is how its modified mark is cleared. A preset
// that cannot be read leaves the parameters and the box as they were.
void ControlPanel::loadPresetAt (int position)
{
    const auto& entries = presetBox.entries();
    if (position >= 0 && position < static_cast<int> (entries.size()))
        presetManager->loadPreset (entries[(size_t) position].name);
    presetBox.showCurrent();
}

// The arrows step through the menu's entries in order and wrap; without a
// current preset they start at either end.
void ControlPanel::stepPreset (int direction)
{
    const auto count = static_cast<int> (presetBox.entries().size());
    const auto current = presetBox.currentPosition();
    if (count == 0)
        return;
    if (current < 0)
        loadPresetAt (direction > 0 ? 0 : count - 1);
    else
        loadPresetAt ((current + direction + count) % count);
}

// The name field starts empty, or with the current user preset's name to save over.
void ControlPanel::openSaveOverlay()
{
    const auto current = presetManager->getCurrentPresetName();
    saveOverlay.open (orvex::PresetManager::isUserPresetName (current) ? current : juce::String());
}

// SAVE, REPLACE or Return in the name field. The overlay stays open, with a
// line saying why, when the name belongs to a factory preset or the file
// cannot be written; a user preset of the name is replaced only once asked.
void ControlPanel::saveNamedPreset()
{
    const auto name = saveOverlay.nameEditor.getText();
    if (name.isEmpty())
    {
        saveOverlay.nameEditor.grabKeyboardFocus();
        return;
    }

    if (orvex::PresetManager::isFactoryPresetName (name))
    {
        saveOverlay.failureLine.show ("A FACTORY PRESET HAS THIS NAME");
        return;
    }

    if (orvex::PresetManager::isUserPresetName (name) && ! saveOverlay.isAskingToReplace())
    {
        saveOverlay.askToReplace (name);
        return;
    }

    if (! presetManager->savePreset (name))
    {
        saveOverlay.failureLine.show ("THE PRESET COULD NOT BE SAVED");
        return;
    }

    presetBox.refresh();
    saveOverlay.nameEditor.clear();
    saveOverlay.close();
}

// Only a current user preset can be deleted.
void ControlPanel::openDeleteOverlay()
{
    const auto name = presetManager->getCurrentPresetName();
    if (name.isEmpty() || orvex::PresetManager::isFactoryPresetName (name))
        return;

    deleteOverlay.setVisible (true);
    deleteOverlay.presetNameLabel.setText (name, juce::sendNotificationSync);
}

// After a delete nothing is current; the parameters keep their values.
void ControlPanel::deleteCurrentPreset()
{
    if (! presetManager->deletePreset (presetManager->getCurrentPresetName()))
    {
        deleteOverlay.failureLine.show ("THE PRESET COULD NOT BE DELETED");
        return;
    }

    presetBox.refresh();
    presetBox.showNothing();
    deleteOverlay.setVisible (false);
}
