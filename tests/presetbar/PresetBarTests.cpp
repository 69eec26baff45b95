// The preset bar and its overlays, driven through an open editor the way a
// user drives them: button clicks, key presses in the name field, mouse-downs
// on the overlays. Every test has its own factory and user preset folders.
#include "EditorTestSupport.h"
#include "ParameterHost.h"
#include "PresetFiles.h"

#include "editor/DeleteOverlay.h"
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

juce::StringArray itemTexts (const juce::ComboBox& box)
{
    juce::StringArray texts;
    for (int i = 0; i < box.getNumItems(); ++i)
        texts.add (box.getItemText (i));
    return texts;
}

// Three factory presets besides "INITIALIZE" (and one in a category folder,
// which the box does not list) and two user presets, each with
// its own "Mix", so that a load shows in the parameters.
class PresetBar : public ::testing::Test
{
protected:
    static constexpr float initializeMix = 0.3f;

    juce::File root, factory, user;
    std::unique_ptr<OrvexPlateProcessor> processor;
    std::unique_ptr<OrvexPlateEditor> editor;
    MainWindow* window = nullptr;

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

        Utilities::PresetManager::factoryPresetDirectory = factory;
        Utilities::PresetManager::userPresetDirectory = user;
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
        window = &childOfType<MainWindow> (*editor);
        pumpMessages (30);
    }

    static constexpr float untouchedMix = 0.95f;

    juce::ComboBox& box() const { return childOfType<juce::ComboBox> (*window); }
    SaveOverlay& saveOverlay() const { return childOfType<SaveOverlay> (*window); }
    DeleteOverlay& deleteOverlay() const { return childOfType<DeleteOverlay> (*window); }
    juce::Button& button (const char* name) const { return buttonNamed (*window, name); }
    float mix() const { return processor->parameters.getRawParameterValue (ParameterIds::mix)->load(); }
    juce::String current() const { return processor->presetManager.getCurrentPresetName(); }
};
} // namespace

TEST_F (PresetBar, ListsFactoryAndUserPresetsWithIdentifierFPlusTwoUnused)
{
    openEditor();

    EXPECT_EQ (itemTexts (box()), juce::StringArray ({ "INITIALIZE", "Alpha", "Beta", "Gamma", "Mine One", "Mine Two" }));
    std::vector<int> ids;
    for (int i = 0; i < box().getNumItems(); ++i)
        ids.push_back (box().getItemId (i));
    EXPECT_EQ (ids, (std::vector<int> { 1, 2, 3, 4, 6, 7 }));
    EXPECT_EQ (box().indexOfItemId (5), -1);
    EXPECT_EQ (box().getTextWhenNothingSelected(), "NO PRESET SELECTED");
    EXPECT_EQ (box().getTextWhenNoChoicesAvailable(), "NO PRESET FOUND");
    EXPECT_FALSE (box().isTextEditable());
}

TEST_F (PresetBar, OpeningSelectsTheCurrentPresetByNameWithoutLoadingIt)
{
    struct Case
    {
        const char* current;
        int index;
    };
    for (const auto& c : { Case { "Mine Two", 5 }, Case { "Beta", 2 }, Case { "", 0 }, Case { "Gone", 0 } })
    {
        SCOPED_TRACE (c.current);
        openEditor (c.current);
        EXPECT_EQ (box().getSelectedItemIndex(), c.index);
        pumpMessages (50);
        EXPECT_EQ (mix(), untouchedMix);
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
    EXPECT_EQ (box().getSelectedItemIndex(), 5);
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
               juce::StringArray ({ "INITIALIZE", "Alpha", "Beta", "Gamma", "Mine One", "Mine Two", "New Take 2" }));
    EXPECT_EQ (box().getSelectedItemIndex(), 6);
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
    EXPECT_EQ (box().getNumItems(), 6);

    type (dialog.nameEditor, "Mine One");
    pressReturn (dialog.nameEditor);
    pumpMessages (30);
    EXPECT_FALSE (dialog.isVisible());
    EXPECT_EQ (box().getNumItems(), 6); // an existing user preset is overwritten, not listed twice
    EXPECT_EQ (box().getSelectedItemIndex(), 4);
    EXPECT_FLOAT_EQ (mix(), untouchedMix);
    processor->presetManager.loadPreset ("Alpha");
    processor->presetManager.loadPreset ("Mine One");
    EXPECT_FLOAT_EQ (mix(), untouchedMix);
}

TEST_F (PresetBar, CancelKeepsTheTypedName)
{
    openEditor();
    click (button ("Save"));
    type (saveOverlay().nameEditor, "Half");
    click (saveOverlay().cancelButton);
    EXPECT_FALSE (saveOverlay().isVisible());
    click (button ("Save"));
    EXPECT_EQ (saveOverlay().nameEditor.getText(), "Half");
    EXPECT_EQ (user.getNumberOfChildFiles (juce::File::findFiles), 2);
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
    EXPECT_EQ (itemTexts (box()), juce::StringArray ({ "INITIALIZE", "Alpha", "Beta", "Gamma", "Mine Two" }));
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
}
