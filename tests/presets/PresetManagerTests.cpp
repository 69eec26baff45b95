/*
 * Runs a PresetManager against real files on disk and checks how presets are listed, found,
 * loaded, saved and deleted. The tests write files into the factory and user folders that the
 * fixture has set as the manager's static directories, then call the manager and read back values,
 * names or files. Listing and the factory check are static and depend on those directories alone,
 * while loading and saving also go through the parameter tree the fixture's manager was built on.
 * Where a call is refused, the tests check that the current name, and after a load the parameter
 * values too, are as they were.
 */
#include "PresetFiles.h"
#include "TempPresetFolders.h"

using orvex::PresetManager;

namespace
{
class PresetManagerTest : public ManagedPresetFolders
{
protected:
    // Gives the value in the parameter's own units, not the host's 0..1 position, so it compares
    // directly with the number written to a preset. The id has to exist, since JUCE returns a null
    // pointer for an unknown one.
    float value (const char* id) const { return host.parameters.getRawParameterValue (id)->load(); }
};
} // namespace

TEST_F (PresetManagerTest, ListsInNaturalOrderWithoutInitialize)
{
    // Written out of order so that the expected order has to come from sorting. Plain character
    // order would put "B" before "a" and "Plate 10" before "Plate 2".
    for (auto name : { "INITIALIZE", "B", "a", "Plate 10", "Plate 2" })
        writePreset (presetIn (factory, name), {});
    factory.getChildFile ("notes.txt").replaceWithText ("not a preset");
    // A preset in a category folder must not show up in the flat factory list, and likewise the
    // nested user preset below.
    writePreset (presetIn (factory.getChildFile ("Drums"), "Snare"), {});
    for (auto name : { "Plate 10", "Plate 2", "INITIALIZE" })
        writePreset (presetIn (user, name), {});
    writePreset (presetIn (user.getChildFile ("Nested"), "Hidden Away"), {});

    EXPECT_EQ (PresetManager::getAllFactoryPresetNames(), juce::StringArray ({ "a", "B", "Plate 2", "Plate 10" }));
    // Only the factory list leaves INITIALIZE out.
    EXPECT_EQ (PresetManager::getAllUserPresetNames(), juce::StringArray ({ "INITIALIZE", "Plate 2", "Plate 10" }));
}

TEST_F (PresetManagerTest, FactoryFileCheckMatchesAnyExtensionCaseSensitively)
{
    writePreset (presetIn (factory, "a"), {});
    factory.getChildFile ("notes.txt").replaceWithText ("");
    writePreset (presetIn (factory.getChildFile ("Drums"), "Snare"), {});
    writePreset (presetIn (user, "Mine"), {});

    EXPECT_TRUE (PresetManager::isFactoryPresetFile ("a"));
    // The check looks at the name in front of the extension, so notes.txt is enough to make
    // "notes" match although it holds no preset.
    EXPECT_TRUE (PresetManager::isFactoryPresetFile ("notes"));
    EXPECT_FALSE (PresetManager::isFactoryPresetFile ("A"));
    EXPECT_FALSE (PresetManager::isFactoryPresetFile ("Snare")); // in a category folder
    EXPECT_FALSE (PresetManager::isFactoryPresetFile ("Mine"));
    // The name exists in the factory folder, but as a folder and not as a file.
    EXPECT_FALSE (PresetManager::isFactoryPresetFile ("Drums"));
}

TEST_F (PresetManagerTest, MissingFactoryFolderGivesEmptyListsAndUserPresetsStillLoad)
{
    // SetUp only works out the factory path and creates nothing there, so the folder is missing as
    // long as no preset is written to it.
    writePreset (presetIn (user, "Mine"), { { "Time", 6.0f } });
    EXPECT_TRUE (PresetManager::getAllFactoryPresetNames().isEmpty());
    EXPECT_FALSE (PresetManager::isFactoryPresetFile ("Mine"));
    EXPECT_TRUE (manager->loadPreset ("Mine"));
    EXPECT_EQ (value ("Time"), 6.0f);
}

TEST_F (PresetManagerTest, LoadSearchesCategoriesThenUserThenFactoryFolder)
{
    // "Plate" tells which file was loaded.
    writePreset (presetIn (factory, "INITIALIZE"), { { "Plate", 0.0f } });
    // Snare is in a category (1) and in the user folder (3), Vocal in the user folder (3) and the
    // factory folder (4). Getting 1 and 3 back therefore fixes the whole order of the search.
    writePreset (presetIn (factory.getChildFile ("Drums"), "Snare"), { { "Plate", 1.0f } });
    writePreset (presetIn (user, "Snare"), { { "Plate", 3.0f } });
    writePreset (presetIn (factory, "Vocal"), { { "Plate", 4.0f } });
    writePreset (presetIn (user, "Vocal"), { { "Plate", 3.0f } });

    const struct
    {
        const char* name;
        float plate;
    } cases[] = { { "INITIALIZE", 0.0f }, { "Snare", 1.0f }, { "Vocal", 3.0f } };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        // None of the files holds 2, so a load that applies nothing can't pass on a value left by
        // the case before.
        setValue (host.parameters, "Plate", 2.0f);
        EXPECT_TRUE (manager->loadPreset (c.name));
        EXPECT_EQ (value ("Plate"), c.plate);
        EXPECT_EQ (manager->getCurrentPresetName(), c.name);
    }
}

TEST_F (PresetManagerTest, SaveThenLoadRestoresEveryParameter)
{
    setValues (host.parameters, unusualValues());
    const auto saved = rawValues (host.parameters);
    ASSERT_TRUE (manager->savePreset ("Everything"));
    EXPECT_EQ (manager->getCurrentPresetName(), "Everything");

    // A second tree and manager, so the values have to travel through the file and can't simply
    // still be in place.
    ParameterHost other;
    PresetManager otherManager (other.parameters);
    // If the fresh host already held the saved values, the comparison after the load would prove
    // nothing.
    ASSERT_NE (rawValues (other.parameters), saved);
    ASSERT_TRUE (otherManager.loadPreset ("Everything"));
    EXPECT_EQ (rawValues (other.parameters), saved);
    EXPECT_EQ (otherManager.getCurrentPresetName(), "Everything");
}

TEST_F (PresetManagerTest, SavingAgainOverwritesTheFile)
{
    ASSERT_TRUE (manager->savePreset ("Plate 2"));
    setValue (host.parameters, "Mix", 0.75f);
    ASSERT_TRUE (manager->savePreset ("Plate 2"));
    EXPECT_EQ (PresetManager::getAllUserPresetNames(), juce::StringArray ({ "Plate 2" }));

    // Moves Mix off 0.75, so that the value below must come from the file, and from the second
    // save, as the first was made before Mix was set.
    setValue (host.parameters, "Mix", 0.0f);
    ASSERT_TRUE (manager->loadPreset ("Plate 2"));
    EXPECT_EQ (value ("Mix"), 0.75f);
}

TEST_F (PresetManagerTest, SaveRecreatesARemovedUserFolder)
{
    // JUCE also reports success when there is nothing to delete, so this holds whether or not the
    // folder was there.
    ASSERT_TRUE (user.deleteRecursively());
    EXPECT_TRUE (manager->savePreset ("Back Again"));
    EXPECT_TRUE (presetIn (user, "Back Again").existsAsFile());
}

TEST_F (PresetManagerTest, FailedSaveReportsAndKeepsTheCurrentName)
{
    manager->setCurrentPresetName ("Before");

    // A folder with something in it where the file should go.
    ASSERT_TRUE (presetIn (user, "Blocked").getChildFile ("inside").create().wasOk());
    // A folder with content can't be replaced by moving a file onto it, so the target path stays
    // taken.
    EXPECT_FALSE (manager->savePreset ("Blocked"));
    EXPECT_EQ (manager->getCurrentPresetName(), "Before");

    // The user folder cannot be made: a file is in its way.
    ASSERT_TRUE (user.deleteRecursively());
    ASSERT_TRUE (user.replaceWithText ("in the way"));
    EXPECT_FALSE (manager->savePreset ("Anything"));
    EXPECT_EQ (manager->getCurrentPresetName(), "Before");
}

TEST_F (PresetManagerTest, DeleteRemovesOnlyTheUserFileAndClearsTheName)
{
    writePreset (presetIn (factory, "Shared"), {});
    writePreset (presetIn (user, "Shared"), {});
    // Makes "Shared" the current name by way of the user file, which is found before the factory
    // one.
    ASSERT_TRUE (manager->loadPreset ("Shared"));

    EXPECT_TRUE (manager->deletePreset ("Shared"));
    EXPECT_FALSE (presetIn (user, "Shared").exists());
    EXPECT_TRUE (presetIn (factory, "Shared").existsAsFile());
    EXPECT_EQ (manager->getCurrentPresetName(), juce::String());

    // Nothing to delete still leaves no such user preset and no current name.
    manager->setCurrentPresetName ("Ghost");
    EXPECT_TRUE (manager->deletePreset ("Ghost"));
    EXPECT_EQ (manager->getCurrentPresetName(), juce::String());
}

TEST_F (PresetManagerTest, FailedDeleteReportsAndKeepsTheName)
{
    // JUCE's File::deleteFile removes an empty folder like this one too, so the manager has to
    // tell a folder from a preset file before it deletes.
    const auto folder = presetIn (user, "Folder");
    ASSERT_TRUE (folder.createDirectory().wasOk());
    manager->setCurrentPresetName ("Folder");
    EXPECT_FALSE (manager->deletePreset ("Folder"));
    EXPECT_TRUE (folder.isDirectory());
    EXPECT_EQ (manager->getCurrentPresetName(), "Folder");
}

TEST_F (PresetManagerTest, UnreadablePresetChangesNothing)
{
    ASSERT_TRUE (user.createDirectory().wasOk());
    std::string nested = "<op>";
    // Opens 100000 elements inside each other and closes none, deep enough to exhaust the stack of
    // a parser that recurses for each level.
    for (int i = 0; i < 100000; ++i)
        nested += "<a>";

    const struct
    {
        const char* name;
        // Raw bytes rather than text: 0xff occurs in no valid UTF-8 and has to reach the file
        // unchanged.
        std::string content;
    } cases[] = {
        { "Empty", "" },
        { "Not XML", "Plate=3" },
        { "Truncated", "<?xml version=\"1.0\"?>\n<op>\n  <PARAM id=\"Plate\" value=\"0.0\"/>\n  <PAR" },
        { "Other Root", "<?xml version=\"1.0\"?>\n<plugin><PARAM id=\"Plate\" value=\"0.0\"/></plugin>" },
        // Inputs the framework's XML parser is not safe with.
        { "Unclosed Reference", "<op><PARAM id=\"Plate\" value=\"&#x" },
        { "Not UTF-8", "<op><PARAM id=\"Plate\" value=\"0\"/>\xff</op>" },
        { "Deep", nested },
    };

    // Starts away from the defaults, so a failed load that reset the parameters would be noticed
    // as well.
    setValues (host.parameters, unusualValues());
    manager->setCurrentPresetName ("Before");
    const auto before = rawValues (host.parameters);
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        writeBytes (presetIn (user, c.name), c.content);
        // Without the file the load would fail merely because nothing was found, and the content
        // would go untested.
        ASSERT_TRUE (presetIn (user, c.name).existsAsFile());
        EXPECT_FALSE (manager->loadPreset (c.name));
        EXPECT_EQ (rawValues (host.parameters), before);
        EXPECT_EQ (manager->getCurrentPresetName(), "Before");
    }

    EXPECT_FALSE (manager->loadPreset ("Nowhere"));
    EXPECT_EQ (rawValues (host.parameters), before);
    EXPECT_EQ (manager->getCurrentPresetName(), "Before");
}

TEST_F (PresetManagerTest, RootTagCaseIsIgnoredAndTheLiveTreeKeepsItsType)
{
    ASSERT_TRUE (user.createDirectory().wasOk());
    ASSERT_TRUE (presetIn (user, "Shouting").replaceWithText ("<OP><PARAM id=\"Plate\" value=\"4\"/></OP>"));
    ASSERT_TRUE (manager->loadPreset ("Shouting"));
    EXPECT_EQ (value ("Plate"), 4.0f);
    // Swapping in the parsed tree as it stands would leave the type as OP, and JUCE identifiers
    // are case-sensitive.
    EXPECT_EQ (host.parameters.state.getType(), parameterTreeType);
}

TEST_F (PresetManagerTest, ParametersMissingFromAPresetGoToTheirDefaults)
{
    ASSERT_TRUE (user.createDirectory().wasOk());
    ASSERT_TRUE (presetIn (user, "Just Time").replaceWithText ("<op><PARAM id=\"Time\" value=\"1\"/></op>"));
    // A fresh host supplies the defaults, so none are spelled out here. The temporary lives until
    // the end of this statement, long enough to read its values.
    auto expected = rawValues (ParameterHost().parameters);
    expected["Time"] = 1.0f;

    // Without this the other parameters would sit at their defaults anyway, and a load that
    // skipped them would pass.
    setValues (host.parameters, unusualValues());
    ASSERT_TRUE (manager->loadPreset ("Just Time"));
    EXPECT_EQ (rawValues (host.parameters), expected);
}

TEST_F (PresetManagerTest, CurrentNameIsNotClearedByChangingAParameter)
{
    ASSERT_TRUE (manager->savePreset ("Mine"));
    // The name tells which preset was last saved or loaded, not that the values still match it.
    setValue (host.parameters, "Drive", 30.0f);
    EXPECT_EQ (manager->getCurrentPresetName(), "Mine");
}
