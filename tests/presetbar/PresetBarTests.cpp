// The preset bar and its overlays, driven through an open editor the way a
// user drives them: button clicks, key presses in the name field, mouse-downs
// on the overlays. Every test has its own factory and user preset folders.
#include "EditorTestSupport.h"
#include "ParameterHost.h"
#include "PresetFiles.h"

#include "editor/DeleteOverlay.h"
#include "editor/PresetBox.h"
#include "editor/SaveOverlay.h"
#include "plugin/ParameterLayout.h"
#include "presets/PresetManager.h"

#include <gtest/gtest.h>

using namespace EditorTest;

namespace
{
template <typename Type>
Type& childOfType (juce::Component& parent)
{
    for (auto* c : parent.getChildren())
        if (auto* found = dynamic_cast<Type*> (c))
            return *found;
    throw std::runtime_error ("no child of that type");
}

juce::Button& buttonNamed (juce::Component& parent, const juce::String& name)
{
    for (auto* c : parent.getChildren())
        if (auto* button = dynamic_cast<juce::Button*> (c); button != nullptr && button->getName() == name)
            return *button;
    throw std::runtime_error (("no button " + name).toStdString());
}

// A click as the button delivers it: posted, then handled by the message loop.
void click (juce::Button& button)
{
    button.triggerClick();
    pumpMessages (30);
}

void type (juce::TextEditor& editor, const juce::String& text)
{
    for (auto character : text)
        editor.keyPressed (juce::KeyPress (static_cast<int> (character), 0, character));
    pumpMessages (30); // the change callback is asynchronous
}

void pressReturn (juce::TextEditor& editor) { editor.keyPressed (juce::KeyPress (juce::KeyPress::returnKey)); }

void mouseDownAt (juce::Component& component, juce::Point<int> position)
{
    const auto at = position.toFloat();
    const auto now = juce::Time::getCurrentTime();
    const juce::MouseEvent event (juce::Desktop::getInstance().getMainMouseSource(), at, {}, 1.0f, 0.0f, 0.0f, 0.0f,
                                  0.0f, &component, &component, now, at, now, 1, false);
    component.mouseDown (event);
}

void pressKey (juce::Component& component, int keyCode)
{
    component.keyPressed (juce::KeyPress (keyCode));
    pumpMessages (30);
}

void writeSnapshot (juce::Component& editor, const char* name)
{
    const auto folder = juce::File (ORVEX_SNAPSHOT_DIR);
    ASSERT_TRUE (folder.createDirectory());
    const auto snapshot = editor.createComponentSnapshot (editor.getLocalBounds(), true, 1.0f);
    const auto file = folder.getChildFile (name);
    file.deleteFile();
    juce::FileOutputStream stream (file);
    ASSERT_TRUE (stream.openedOk());
    ASSERT_TRUE (juce::PNGImageFormat().writeImageToStream (snapshot, stream));
}

juce::StringArray itemTexts (const juce::ComboBox& box)
{
    juce::StringArray texts;
    for (int i = 0; i < box.getNumItems(); ++i)
        texts.add (box.getItemText (i));
    return texts;
}

// Three factory presets besides "INITIALIZE", one more in a category folder,
// and two user presets, each with its own "Mix", so that a load shows in the
// parameters.
class PresetBar : public ::testing::Test
{
protected:
    static constexpr float initializeMix = 0.3f;

    juce::File root, factory, user;
    std::unique_ptr<OrvexPlateProcessor> processor;
    std::unique_ptr<OrvexPlateEditor> editor;
    ControlPanel* window = nullptr;

    void SetUp() override
    {
        root = juce::File::getSpecialLocation (juce::File::userHomeDirectory)
                   .getNonexistentChildFile ("presetbar", {}, false);
        factory = root.getChildFile ("Factory Presets");
        user = root.getChildFile ("User Presets");

        writePreset (presetIn (factory, "INITIALIZE"), { { ParameterIds::mix, initializeMix } });
        writePreset (presetIn (factory, "Alpha"), { { ParameterIds::mix, 0.1f } });
        writePreset (presetIn (factory, "Beta"), { { ParameterIds::mix, 0.2f } });
        writePreset (presetIn (factory, "Gamma"), { { ParameterIds::mix, 0.4f } });
        writePreset (presetIn (factory.getChildFile ("Drums"), "Snare"), { { ParameterIds::mix, 0.5f } });
        writePreset (presetIn (user, "Mine One"), { { ParameterIds::mix, 0.6f } });
        writePreset (presetIn (user, "Mine Two"), { { ParameterIds::mix, 0.7f } });

        orvex::PresetManager::factoryPresetDirectory = factory;
        orvex::PresetManager::userPresetDirectory = user;
    }

    void TearDown() override
    {
        if (editor != nullptr)
        {
            editor->removeFromDesktop();
            processor->editorBeingDeleted (editor.get());
        }
        editor.reset();
        processor.reset();
        root.deleteRecursively();
    }

    // Opens the editor on screen (the name field takes the focus only in a
    // window) after making the given preset current without loading it.
    void openEditor (const juce::String& currentPreset = {})
    {
        processor = std::make_unique<OrvexPlateProcessor>();
        processor->presetManager.setCurrentPresetName (currentPreset);
        auto* mix = processor->parameters.getParameter (ParameterIds::mix);
        mix->setValueNotifyingHost (mix->convertTo0to1 (untouchedMix));

        editor.reset (dynamic_cast<OrvexPlateEditor*> (processor->createEditorIfNeeded()));
        ASSERT_NE (editor, nullptr);
        editor->addToDesktop (juce::ComponentPeer::windowIsTemporary);
        editor->setVisible (true);
        window = &childOfType<ControlPanel> (*editor);
        // The first window of a process takes a while to be mapped; a box off screen shows no menu.
        for (int wait = 0; wait < 100 && ! box().isShowing(); ++wait)
            pumpMessages (20);
        pumpMessages (30);
    }

    static constexpr float untouchedMix = 0.95f;

    PresetBox& box() const { return childOfType<PresetBox> (*window); }
    juce::Label& boxText() const { return childOfType<juce::Label> (box()); }

    // The open menu: the newest child of the canvas once the box has shown it.
    // A click on the box gives it the keyboard focus before the menu opens, and
    // with it the window; an open menu closes itself at once while no window of
    // the process has had the focus, which nothing else here gives in a process
    // that has not shown a dialog yet.
    juce::Component& openMenu()
    {
        const int before = window->getNumChildComponents();
        box().grabKeyboardFocus();
        if (! juce::Process::isForegroundProcess())
            throw std::runtime_error ("the window did not take the focus");
        box().showPopup();
        // A fresh process takes a while over its first menu (fonts, the menu's look).
        for (int wait = 0; wait < 40 && window->getNumChildComponents() == before; ++wait)
            pumpMessages (50);
        pumpMessages (100);
        auto* menu = window->getChildComponent (window->getNumChildComponents() - 1);
        if (menu == nullptr || dynamic_cast<SaveOverlay*> (menu) != nullptr || dynamic_cast<DeleteOverlay*> (menu) != nullptr)
            throw std::runtime_error ("the menu did not open");
        return *menu;
    }

    void setMix (float value)
    {
        auto* parameter = processor->parameters.getParameter (ParameterIds::mix);
        parameter->setValueNotifyingHost (parameter->convertTo0to1 (value));
        pumpMessages (300); // the box looks at the parameters a few times a second
    }
    SaveOverlay& saveOverlay() const { return childOfType<SaveOverlay> (*window); }
    DeleteOverlay& deleteOverlay() const { return childOfType<DeleteOverlay> (*window); }
    juce::Button& button (const char* name) const { return buttonNamed (*window, name); }
    float mix() const { return processor->parameters.getRawParameterValue (ParameterIds::mix)->load(); }
    juce::String current() const { return processor->presetManager.getCurrentPresetName(); }
};
} // namespace

TEST_F (PresetBar, ListsEveryPresetWithCategoriesAsSubmenus)
{
    writePreset (presetIn (user.getChildFile ("Live"), "Stage"), { { ParameterIds::mix, 0.8f } });
    openEditor();

    EXPECT_EQ (itemTexts (box()),
               juce::StringArray ({ "INITIALIZE", "Alpha", "Beta", "Gamma", "Snare", "Mine One", "Mine Two", "Stage" }));
    for (int i = 0; i < box().getNumItems(); ++i)
        EXPECT_EQ (box().getItemId (i), i + 1);

    // The root shows the categories as submenus under their section headings.
    juce::StringArray root, drums, live;
    for (juce::PopupMenu::MenuItemIterator item (*box().getRootMenu()); item.next();)
    {
        const auto& entry = item.getItem();
        root.add (entry.isSectionHeader ? "[" + entry.text + "]" : entry.isSeparator ? "---" : entry.text);
        if (entry.subMenu != nullptr)
            for (juce::PopupMenu::MenuItemIterator inner (*entry.subMenu); inner.next();)
                (entry.text == "Drums" ? drums : live).add (inner.getItem().text);
    }
    EXPECT_EQ (root, juce::StringArray ({ "INITIALIZE", "[FACTORY PRESETS]", "Alpha", "Beta", "Gamma", "Drums", "---",
                                          "[USER PRESETS]", "Mine One", "Mine Two", "Live" }));
    EXPECT_EQ (drums, juce::StringArray ({ "Snare" }));
    EXPECT_EQ (live, juce::StringArray ({ "Stage" }));
    EXPECT_EQ (box().getTextWhenNothingSelected(), "NO PRESET SELECTED");
    EXPECT_FALSE (box().isTextEditable());

    // A preset in a user category loads by name like any other.
    click (button ("Left"));
    EXPECT_EQ (current(), "Stage");
    EXPECT_FLOAT_EQ (mix(), 0.8f);
}

// Every factory preset that ships, INITIALIZE first, each reached in menu order
// by the arrows, loading its own file; then the user preset and round again.
TEST_F (PresetBar, TheArrowsReachEveryShippedFactoryPresetInMenuOrder)
{
    orvex::PresetManager::factoryPresetDirectory = juce::File (ORVEX_FACTORY_PRESET_SOURCE);
    ASSERT_TRUE (presetIn (user, "Mine Two").deleteFile());
    openEditor ("INITIALIZE");

    const auto& entries = box().entries();
    ASSERT_EQ (box().getNumItems(), 26);
    ASSERT_EQ (entries.size(), 26u);
    int factoryCount = 0;
    for (const auto& entry : entries)
        factoryCount += entry.factory ? 1 : 0;
    EXPECT_EQ (factoryCount, 25);
    EXPECT_EQ (entries.front().name, "INITIALIZE");
    EXPECT_EQ (entries.back().name, "Mine One");
    for (const auto* name : { "Vocal Plate", "Lead Vocal", "Snare Crack", "Clean Guitar", "Pad Wash", "Endless Plate" })
        EXPECT_TRUE (itemTexts (box()).contains (name)) << name;

    for (size_t step = 1; step <= entries.size(); ++step)
    {
        const auto& expected = entries[step % entries.size()];
        SCOPED_TRACE (expected.name);
        click (button ("Right"));
        EXPECT_EQ (current(), expected.name);
        EXPECT_EQ (box().getSelectedItemIndex(), static_cast<int> (step % entries.size()));
        EXPECT_EQ (boxText().getText(), expected.name);
        EXPECT_FALSE (processor->presetManager.isModified());
    }
    click (button ("Left"));
    EXPECT_EQ (current(), "Mine One");
}

TEST_F (PresetBar, OpeningSelectsTheCurrentPresetByNameWithoutLoadingIt)
{
    struct Case
    {
        const char* current;
        int index;
    };
    for (const auto& c : { Case { "Mine Two", 6 }, Case { "Beta", 2 }, Case { "Snare", 4 }, Case { "", 0 }, Case { "Gone", 0 } })
    {
        SCOPED_TRACE (c.current);
        openEditor (c.current);
        EXPECT_EQ (box().getSelectedItemIndex(), c.index);
        pumpMessages (50);
        EXPECT_EQ (mix(), untouchedMix);
        // A restored preset is compared with its file: the mix differs from each of them.
        EXPECT_EQ (boxText().getText().endsWith (" *"), c.index > 0);
        EXPECT_EQ (current(), c.current);
        TearDown();
        SetUp();
    }
}

TEST_F (PresetBar, NextAndPreviousWrapOverTheWholeListAndLoad)
{
    openEditor ("Mine Two");

    click (button ("Right"));
    EXPECT_EQ (box().getSelectedItemIndex(), 0);
    EXPECT_EQ (current(), "INITIALIZE");
    EXPECT_FLOAT_EQ (mix(), initializeMix);

    click (button ("Left"));
    EXPECT_EQ (box().getSelectedItemIndex(), 6);
    EXPECT_EQ (current(), "Mine Two");
    EXPECT_FLOAT_EQ (mix(), 0.7f);

    click (button ("Left"));
    EXPECT_EQ (current(), "Mine One");
    EXPECT_FLOAT_EQ (mix(), 0.6f);
}

TEST_F (PresetBar, SavingANewNameListsSelectsAndClears)
{
    openEditor ("Alpha");
    click (button ("Save"));
    auto& dialog = saveOverlay();
    ASSERT_TRUE (dialog.isVisible());
    EXPECT_TRUE (dialog.nameEditor.hasKeyboardFocus (false));

    type (dialog.nameEditor, "Ne/w Take 2");
    EXPECT_EQ (dialog.nameEditor.getText(), "New Take 2");
    click (dialog.confirmButton);

    EXPECT_FALSE (dialog.isVisible());
    EXPECT_TRUE (dialog.nameEditor.isEmpty());
    EXPECT_TRUE (presetIn (user, "New Take 2").existsAsFile());
    EXPECT_EQ (itemTexts (box()),
               juce::StringArray ({ "INITIALIZE", "Alpha", "Beta", "Gamma", "Snare", "Mine One", "Mine Two", "New Take 2" }));
    EXPECT_EQ (box().getSelectedItemIndex(), 7);
    EXPECT_EQ (box().getSelectedId(), 8);
    EXPECT_EQ (current(), "New Take 2");
}

TEST_F (PresetBar, ReturnSavesAndAnEmptyNameKeepsTheDialogOpen)
{
    openEditor();
    click (button ("Save"));
    auto& dialog = saveOverlay();

    pressReturn (dialog.nameEditor);
    pumpMessages (30);
    EXPECT_TRUE (dialog.isVisible());
    EXPECT_TRUE (dialog.nameEditor.hasKeyboardFocus (false));
    EXPECT_EQ (box().getNumItems(), 7);

    type (dialog.nameEditor, "Take");
    pressReturn (dialog.nameEditor);
    pumpMessages (30);
    EXPECT_FALSE (dialog.isVisible());
    EXPECT_TRUE (presetIn (user, "Take").existsAsFile());
    EXPECT_EQ (current(), "Take");
}

// The file of an existing user preset changes only once the user confirms;
// editing the name goes back to a plain save.
TEST_F (PresetBar, SavingOverAUserPresetAsksFirst)
{
    openEditor ("Alpha");
    const auto file = presetIn (user, "Mine One");
    const auto before = file.loadFileAsString();

    click (button ("Save"));
    auto& dialog = saveOverlay();
    type (dialog.nameEditor, "Mine One");
    click (dialog.confirmButton);
    EXPECT_TRUE (dialog.isVisible());
    EXPECT_TRUE (dialog.isAskingToReplace());
    EXPECT_TRUE (dialog.question.isVisible());
    EXPECT_EQ (dialog.question.getText(), "REPLACE \"MINE ONE\"?");
    EXPECT_EQ (dialog.confirmButton.getButtonText(), "REPLACE");
    EXPECT_EQ (file.loadFileAsString(), before);
    EXPECT_EQ (current(), "Alpha");

    // A changed name is a new question.
    type (dialog.nameEditor, "x");
    EXPECT_FALSE (dialog.isAskingToReplace());
    EXPECT_EQ (dialog.confirmButton.getButtonText(), "SAVE");
    dialog.nameEditor.setText ("Mine One", juce::sendNotificationSync);
    pressReturn (dialog.nameEditor);
    pumpMessages (30);
    EXPECT_TRUE (dialog.isAskingToReplace());
    EXPECT_EQ (file.loadFileAsString(), before);

    // Return confirms as REPLACE does.
    pressReturn (dialog.nameEditor);
    pumpMessages (30);
    EXPECT_FALSE (dialog.isVisible());
    EXPECT_NE (file.loadFileAsString(), before);
    EXPECT_EQ (box().getNumItems(), 7); // replaced, not listed twice
    EXPECT_EQ (current(), "Mine One");
    processor->presetManager.loadPreset ("Alpha");
    processor->presetManager.loadPreset ("Mine One");
    EXPECT_FLOAT_EQ (mix(), untouchedMix);
}

// Whatever was typed and cancelled before, the dialog opens empty, or with the
// current user preset's name selected for saving over it.
TEST_F (PresetBar, TheSaveDialogOpensFreshEachTime)
{
    openEditor ("Beta");
    click (button ("Save"));
    type (saveOverlay().nameEditor, "Half");
    click (saveOverlay().cancelButton);
    EXPECT_FALSE (saveOverlay().isVisible());
    click (button ("Save"));
    EXPECT_EQ (saveOverlay().nameEditor.getText(), "");
    type (saveOverlay().nameEditor, "Lead Vocal");
    pressKey (saveOverlay().nameEditor, juce::KeyPress::escapeKey);
    EXPECT_FALSE (saveOverlay().isVisible());

    click (button ("Right")); // Gamma
    click (button ("Right")); // Snare
    click (button ("Right")); // Mine One, a user preset
    ASSERT_EQ (current(), "Mine One");
    setMix (0.33f);
    click (button ("Save"));
    EXPECT_EQ (saveOverlay().nameEditor.getText(), "Mine One"); // without the mark
    EXPECT_EQ (saveOverlay().nameEditor.getHighlightedRegion(), juce::Range<int> (0, 8));
    EXPECT_FALSE (saveOverlay().failureLine.isVisible());
    EXPECT_FALSE (saveOverlay().isAskingToReplace());
    EXPECT_EQ (user.getNumberOfChildFiles (juce::File::findFiles), 2);
}

TEST_F (PresetBar, TheBoxMarksAModifiedPresetUntilItIsChosenAgain)
{
    openEditor();
    click (button ("Right"));
    ASSERT_EQ (current(), "INITIALIZE");
    click (button ("Right"));
    ASSERT_EQ (current(), "Alpha");
    EXPECT_EQ (boxText().getText(), "Alpha");

    setMix (0.5f);
    EXPECT_EQ (boxText().getText(), "Alpha *");
    EXPECT_EQ (current(), "Alpha");
    setMix (0.1f); // back to the preset's own value
    EXPECT_EQ (boxText().getText(), "Alpha");

    // Bypass is a listening switch, not part of the preset's sound.
    auto* bypass = processor->parameters.getParameter (ParameterIds::bypass);
    bypass->setValueNotifyingHost (1.0f);
    pumpMessages (300);
    EXPECT_EQ (boxText().getText(), "Alpha");

    setMix (0.9f);
    ASSERT_EQ (boxText().getText(), "Alpha *");
    // The menu opens on the shown preset; choosing it again reloads it.
    pressKey (openMenu(), juce::KeyPress::returnKey);
    EXPECT_FLOAT_EQ (mix(), 0.1f);
    EXPECT_EQ (boxText().getText(), "Alpha");

    // Saving keeps the name clean and the preset unmarked.
    setMix (0.45f);
    click (button ("Save"));
    type (saveOverlay().nameEditor, "Kept");
    click (saveOverlay().confirmButton);
    EXPECT_EQ (current(), "Kept");
    pumpMessages (300);
    EXPECT_EQ (boxText().getText(), "Kept");
    EXPECT_EQ (box().getText(), "Kept");
}

// The menu works from the keyboard: the arrows move, Return loads, Escape leaves.
TEST_F (PresetBar, TheMenuAndTheDialogsWorkFromTheKeyboard)
{
    openEditor ("Beta");

    auto& menu = openMenu();
    pressKey (menu, juce::KeyPress::downKey);
    pressKey (menu, juce::KeyPress::returnKey);
    EXPECT_EQ (current(), "Gamma");
    EXPECT_FLOAT_EQ (mix(), 0.4f);

    auto& again = openMenu();
    pressKey (again, juce::KeyPress::upKey);
    pressKey (again, juce::KeyPress::escapeKey);
    EXPECT_EQ (current(), "Gamma");
    EXPECT_FLOAT_EQ (mix(), 0.4f);

    click (button ("Right")); // Snare
    click (button ("Right")); // Mine One
    click (button ("Delete"));
    ASSERT_TRUE (deleteOverlay().isVisible());
    EXPECT_TRUE (deleteOverlay().hasKeyboardFocus (true));
    pressKey (deleteOverlay(), juce::KeyPress::escapeKey);
    EXPECT_FALSE (deleteOverlay().isVisible());
    EXPECT_TRUE (presetIn (user, "Mine One").existsAsFile());

    click (button ("Delete"));
    pressKey (deleteOverlay(), juce::KeyPress::returnKey);
    EXPECT_FALSE (deleteOverlay().isVisible());
    EXPECT_FALSE (presetIn (user, "Mine One").exists());
}

TEST_F (PresetBar, DeletingTheCurrentUserPresetLeavesNothingSelected)
{
    openEditor ("Mine One");
    click (button ("Delete"));
    auto& dialog = deleteOverlay();
    ASSERT_TRUE (dialog.isVisible());
    EXPECT_EQ (dialog.presetNameLabel.getText(), "Mine One");

    click (dialog.confirmButton);
    EXPECT_FALSE (dialog.isVisible());
    EXPECT_FALSE (presetIn (user, "Mine One").exists());
    EXPECT_EQ (itemTexts (box()), juce::StringArray ({ "INITIALIZE", "Alpha", "Beta", "Gamma", "Snare", "Mine Two" }));
    pumpMessages (30);
    EXPECT_EQ (box().getSelectedItemIndex(), -1);
    EXPECT_EQ (current(), "");
    EXPECT_EQ (mix(), untouchedMix);

    click (button ("Right"));
    EXPECT_EQ (box().getSelectedItemIndex(), 0);
    EXPECT_EQ (current(), "INITIALIZE");
}

TEST_F (PresetBar, DeleteDoesNothingWithoutACurrentUserPreset)
{
    for (const auto* currentPreset : { "Beta", "INITIALIZE", "" })
    {
        SCOPED_TRACE (currentPreset);
        openEditor (currentPreset);
        click (button ("Delete"));
        EXPECT_FALSE (deleteOverlay().isVisible());
        EXPECT_EQ (factory.getNumberOfChildFiles (juce::File::findFiles), 4);
        EXPECT_EQ (current(), currentPreset);
        TearDown();
        SetUp();
    }
}

TEST_F (PresetBar, ClicksOnTheSurroundCloseAnOverlayClicksOnThePanelDoNot)
{
    openEditor ("Mine One");
    struct Case
    {
        juce::Point<int> where;
        bool closes;
    };
    const Case cases[] = { { { 10, 10 }, true },    { { 400, 500 }, true },   { { 1424, 500 }, true },
                           { { 900, 194 }, true },  { { 900, 823 }, true },   { { 401, 195 }, false },
                           { { 1423, 822 }, false }, { { 900, 300 }, false } };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.where.toString());
        click (button ("Save"));
        mouseDownAt (saveOverlay(), c.where);
        EXPECT_EQ (saveOverlay().isVisible(), ! c.closes);
        saveOverlay().setVisible (false);

        click (button ("Delete"));
        mouseDownAt (deleteOverlay(), c.where);
        EXPECT_EQ (deleteOverlay().isVisible(), ! c.closes);
        deleteOverlay().setVisible (false);
    }
}

// A name that belongs to a factory preset would make a user preset that the
// delete button never offers to remove; a save that cannot write its file must
// not look like it worked. Both keep the dialog open and say so.
TEST_F (PresetBar, RefusedOrFailedSaveKeepsTheDialogOpenWithALine)
{
    struct Case
    {
        const char* name;
        bool userFolderIsAFile;
        const char* line;
    };
    const Case cases[] = { { "Gamma", false, "A FACTORY PRESET HAS THIS NAME" },
                           { "INITIALIZE", false, "A FACTORY PRESET HAS THIS NAME" },
                           { "Snare", false, "A FACTORY PRESET HAS THIS NAME" },
                           { "   ", false, "THE PRESET COULD NOT BE SAVED" },
                           { "Fresh", true, "THE PRESET COULD NOT BE SAVED" } };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        openEditor ("Alpha");
        if (c.userFolderIsAFile)
        {
            // Root can write into any folder; a regular file in the folder's place stops it.
            ASSERT_TRUE (user.deleteRecursively());
            ASSERT_TRUE (user.replaceWithText ("not a folder"));
        }

        click (button ("Save"));
        auto& dialog = saveOverlay();
        EXPECT_FALSE (dialog.failureLine.isVisible());
        type (dialog.nameEditor, c.name);
        click (dialog.confirmButton);

        EXPECT_TRUE (dialog.isVisible());
        EXPECT_TRUE (dialog.failureLine.isVisible());
        EXPECT_EQ (dialog.failureLine.getText(), c.line);
        EXPECT_EQ (dialog.nameEditor.getText(), c.name);
        EXPECT_EQ (current(), "Alpha");
        EXPECT_EQ (box().getSelectedItemIndex(), 1);
        EXPECT_FALSE (presetIn (user, c.name).exists());

        type (dialog.nameEditor, "x");
        EXPECT_FALSE (dialog.failureLine.isVisible());
        TearDown();
        SetUp();
    }
}

TEST_F (PresetBar, FailedDeleteKeepsTheDialogOpenWithALine)
{
    openEditor ("Mine One");
    // A folder in the preset file's place cannot be removed as a preset.
    ASSERT_TRUE (presetIn (user, "Mine One").deleteFile());
    ASSERT_TRUE (presetIn (user, "Mine One").getChildFile ("inside").create().wasOk());

    click (button ("Delete"));
    auto& dialog = deleteOverlay();
    click (dialog.confirmButton);

    EXPECT_TRUE (dialog.isVisible());
    EXPECT_TRUE (dialog.failureLine.isVisible());
    EXPECT_EQ (dialog.failureLine.getText(), "THE PRESET COULD NOT BE DELETED");
    EXPECT_EQ (current(), "Mine One");

    click (dialog.cancelButton);
    click (button ("Delete"));
    EXPECT_FALSE (dialog.failureLine.isVisible());
}

// Pictures of both overlays, as the user sees them, for a person to look at.
TEST_F (PresetBar, SnapshotsOfTheDialogs)
{
    const auto folder = juce::File (ORVEX_SNAPSHOT_DIR);
    ASSERT_TRUE (folder.createDirectory());
    const auto write = [&] (const char* name) {
        const auto snapshot = editor->createComponentSnapshot (editor->getLocalBounds(), true, 1.0f);
        const auto file = folder.getChildFile (name);
        file.deleteFile();
        juce::FileOutputStream stream (file);
        ASSERT_TRUE (stream.openedOk());
        ASSERT_TRUE (juce::PNGImageFormat().writeImageToStream (snapshot, stream));
    };

    openEditor ("Mine One");
    click (button ("Save"));
    type (saveOverlay().nameEditor, "My Vocal Plate");
    write ("save-dialog.png");
    saveOverlay().nameEditor.setText ("Gamma");
    click (saveOverlay().confirmButton);
    write ("save-dialog-refused.png");
    saveOverlay().setVisible (false);

    click (button ("Delete"));
    write ("delete-dialog.png");
    deleteOverlay().failureLine.show ("THE PRESET COULD NOT BE DELETED");
    write ("delete-dialog-failed.png");
    deleteOverlay().setVisible (false);

    click (button ("Save"));
    type (saveOverlay().nameEditor, "Mine Two");
    click (saveOverlay().confirmButton);
    ASSERT_TRUE (saveOverlay().isAskingToReplace());
    write ("save-dialog-replace.png");
}

// The open menu, with the Vocals category's submenu open, over the window with
// the shipped factory presets; and the window with a loaded preset, modified and
// not, as the README shows it.
TEST_F (PresetBar, SnapshotsOfTheMenuAndALoadedPreset)
{
    orvex::PresetManager::factoryPresetDirectory = juce::File (ORVEX_FACTORY_PRESET_SOURCE);
    openEditor();
    ASSERT_TRUE (processor->presetManager.loadPreset ("Vocal Plate"));
    // Levels of a signal playing, blocks arriving, while the meters settle.
    for (auto* levels : { &processor->inputLevel, &processor->outputLevel })
        (*levels)[0] = (*levels)[1] = levels == &processor->inputLevel ? -9.0f : -13.0f;
    for (int i = 0; i < 100; ++i)
    {
        processor->blocksProcessed.fetch_add (1);
        pumpMessages (10);
    }
    writeSnapshot (*editor, "editor-preset.png");

    setMix (0.5f);
    writeSnapshot (*editor, "editor-preset-modified.png");

    // Down through the list to the Vocals category, then into it; the shown
    // entry carries the mark.
    auto& menu = openMenu();
    const auto& entries = box().entries();
    int downs = 0; // from the shown preset: the top-level factory presets after it first
    bool after = false;
    for (const auto& e : entries)
    {
        if (after && e.factory && e.category.isEmpty())
            ++downs;
        after = after || e.name == "Vocal Plate";
    }
    juce::StringArray categories;
    for (const auto& e : entries)
        if (e.factory && e.category.isNotEmpty())
            categories.addIfNotAlreadyThere (e.category);
    downs += categories.indexOf ("Vocals") + 1;
    for (int i = 0; i < downs; ++i)
        pressKey (menu, juce::KeyPress::downKey);
    pressKey (menu, juce::KeyPress::rightKey);
    pumpMessages (200);
    writeSnapshot (*editor, "preset-menu.png");
    juce::PopupMenu::dismissAllActiveMenus();
    pumpMessages (50);
}
