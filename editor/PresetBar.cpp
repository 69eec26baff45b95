// The preset bar of the main window: the preset box, the previous and next
// buttons, and the save and delete overlays. Everything here runs on the
// message thread and goes through the processor's preset manager.
#include "editor/MainWindow.h"

#include "presets/PresetManager.h"

namespace
{
constexpr int initializeId = 1;
const juce::String initializeName { "INITIALIZE" };

// True for "INITIALIZE" and for any factory preset, including those in the
// factory folder's category folders, which loading looks at before the user's:
// a user preset of such a name could neither be loaded nor deleted from here.
bool isTakenByFactory (const juce::String& name)
{
    using Utilities::PresetManager;
    if (name == initializeName || PresetManager::isFactoryPresetFile (name))
        return true;

    const auto fileName = name + "." + PresetManager::presetExtension;
    for (const auto& category : PresetManager::factoryPresetDirectory.findChildFiles (juce::File::findDirectories, false))
        if (category.getChildFile (fileName).existsAsFile())
            return true;
    return false;
}
} // namespace

void MainWindow::initialisePresetBar()
{
    presetBox.setJustificationType (juce::Justification::centred);
    presetBox.setTextWhenNothingSelected ("NO PRESET SELECTED");
    presetBox.setTextWhenNoChoicesAvailable ("NO PRESET FOUND");
    presetBox.setEditableText (false);

    rebuildPresetList();
    selectCurrentPreset();
    // Installed after the first selection, so that opening the editor loads nothing.
    presetBox.onChange = [this] { loadSelectedPreset(); };

    nextButton.onClick = [this] { selectNextPreset(); };
    previousButton.onClick = [this] { selectPreviousPreset(); };
    saveButton.onClick = [this] { saveOverlay.setVisible (true); };
    deleteButton.onClick = [this] { openDeleteOverlay(); };

    saveOverlay.confirmButton.onClick = [this] { saveNamedPreset(); };
    saveOverlay.cancelButton.onClick = [this] { saveOverlay.setVisible (false); };
    deleteOverlay.confirmButton.onClick = [this] { deleteCurrentPreset(); };
    deleteOverlay.cancelButton.onClick = [this] { deleteOverlay.setVisible (false); };
}

// "INITIALIZE", then the factory names from id 2 and the user names from id
// F + 3, each group under its heading; id F + 2 stays unused.
void MainWindow::rebuildPresetList()
{
    presetBox.clear (juce::dontSendNotification);
    presetBox.addItem (initializeName, initializeId);

    const auto factoryNames = Utilities::PresetManager::getAllFactoryPresetNames();
    const auto userNames = Utilities::PresetManager::getAllUserPresetNames();

    presetBox.addSectionHeading ("FACTORY PRESETS");
    presetBox.addItemList (factoryNames, initializeId + 1);
    presetBox.addSeparator();
    presetBox.addSectionHeading ("USER PRESETS");
    presetBox.addItemList (userNames, factoryNames.size() + 3);
}

// Selects the current preset by name, without loading it. The box lists
// "INITIALIZE" first, so position i in the combined factory and user list is
// item index i + 1, and a name that is not listed selects "INITIALIZE".
void MainWindow::selectCurrentPreset()
{
    auto names = Utilities::PresetManager::getAllFactoryPresetNames();
    names.addArray (Utilities::PresetManager::getAllUserPresetNames());
    const auto position = names.indexOf (presetManager->getCurrentPresetName(), false);
    presetBox.setSelectedItemIndex (position + 1, juce::dontSendNotification);
}

void MainWindow::loadSelectedPreset()
{
    if (presetBox.getSelectedItemIndex() < 0)
        return;
    presetManager->loadPreset (presetBox.getText());
}

// Stepping wraps over the whole list; the change handler loads the preset on a
// later turn of the message loop.
void MainWindow::selectNextPreset()
{
    const auto next = presetBox.getSelectedItemIndex() + 1;
    presetBox.setSelectedItemIndex (next < presetBox.getNumItems() ? next : 0, juce::sendNotificationAsync);
}

void MainWindow::selectPreviousPreset()
{
    const auto index = presetBox.getSelectedItemIndex();
    presetBox.setSelectedItemIndex (index < 1 ? presetBox.getNumItems() - 1 : index - 1, juce::sendNotificationAsync);
}

// The SAVE button, or Return in the name field. The overlay stays open, with a
// line saying why, when the name belongs to a factory preset or the file
// cannot be written.
void MainWindow::saveNamedPreset()
{
    const auto name = saveOverlay.nameEditor.getText();
    if (name.isEmpty())
    {
        saveOverlay.nameEditor.grabKeyboardFocus();
        return;
    }

    if (isTakenByFactory (name))
    {
        saveOverlay.failureLine.show ("A FACTORY PRESET HAS THIS NAME");
        return;
    }

    if (! presetManager->savePreset (name))
    {
        saveOverlay.failureLine.show ("THE PRESET COULD NOT BE SAVED");
        return;
    }

    rebuildPresetList();
    selectCurrentPreset();
    saveOverlay.nameEditor.clear();
    saveOverlay.setVisible (false);
}

// Only a current user preset can be deleted.
void MainWindow::openDeleteOverlay()
{
    const auto name = presetManager->getCurrentPresetName();
    if (name.isEmpty() || Utilities::PresetManager::isFactoryPresetFile (name))
        return;

    deleteOverlay.setVisible (true);
    deleteOverlay.presetNameLabel.setText (name, juce::sendNotificationSync);
}

// After a delete nothing is selected; the parameters keep their values.
void MainWindow::deleteCurrentPreset()
{
    if (! presetManager->deletePreset (presetManager->getCurrentPresetName()))
    {
        deleteOverlay.failureLine.show ("THE PRESET COULD NOT BE DELETED");
        return;
    }

    rebuildPresetList();
    presetBox.setSelectedItemIndex (-1, juce::sendNotificationAsync);
    deleteOverlay.setVisible (false);
}
