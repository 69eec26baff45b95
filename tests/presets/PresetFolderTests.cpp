/*
 * Checks where presets are stored on Linux. The documents folder is taken from the environment
 * variable, then from user-dirs.dirs in the config folder, then from Documents in the home folder,
 * and a candidate that doesn't exist is passed over. The user preset folder hangs below the
 * result, while the factory folder is a fixed path. The cases change process-wide environment
 * variables and files on disk, so each one has to start by clearing what the last one left.
 */
#include "TempPresetFolders.h"

using orvex::PresetFolders::factoryPresetFolder;
using orvex::PresetFolders::userDocumentsFolder;
using orvex::PresetFolders::userPresetFolder;

using PresetFolderTest = TempPresetFolders;

TEST_F (PresetFolderTest, DocumentsFolderFollowsTheXdgSettings)
{
    const auto docs = home.getChildFile ("Docs");
    const auto elsewhere = root.getChildFile ("elsewhere");
    const auto otherConfig = root.getChildFile ("config");
    // These must exist, because a folder that is configured but missing is skipped. Creating "x"
    // also creates the other config folder as its parent.
    for (auto folder : { docs, elsewhere, otherConfig.getChildFile ("x") })
        ASSERT_TRUE (folder.createDirectory().wasOk());

    struct Case
    {
        const char* what;
        juce::String userDirs;      // written to the config folder's user-dirs.dirs
        bool useOtherConfig;        // XDG_CONFIG_HOME set to otherConfig
        juce::String environment;   // XDG_DOCUMENTS_DIR, when not empty
        juce::File expected;
    };
    const Case cases[] = {
        { "nothing configured", {}, false, {}, home.getChildFile ("Documents") },
        { "$HOME entry", "# written by xdg-user-dirs-update\nXDG_DOCUMENTS_DIR=\"$HOME/Docs\"\n", false, {}, docs },
        { "${HOME} entry", "XDG_DOCUMENTS_DIR=\"${HOME}/Docs\"", false, {}, docs },
        { "absolute entry", "XDG_DOCUMENTS_DIR=\"" + elsewhere.getFullPathName() + "\"", false, {}, elsewhere },
        { "last entry wins", "XDG_DOCUMENTS_DIR=\"$HOME/Docs\"\nXDG_DOCUMENTS_DIR=\"" + elsewhere.getFullPathName() + "\"",
          false, {}, elsewhere },
        { "commented entry", "#XDG_DOCUMENTS_DIR=\"$HOME/Docs\"", false, {}, home.getChildFile ("Documents") },
        { "missing folder", "XDG_DOCUMENTS_DIR=\"$HOME/Gone\"", false, {}, home.getChildFile ("Documents") },
        { "relative entry", "XDG_DOCUMENTS_DIR=\"Docs\"", false, {}, home.getChildFile ("Documents") },
        { "XDG_CONFIG_HOME", "XDG_DOCUMENTS_DIR=\"$HOME/Docs\"", true, {}, docs },
        { "environment first", "XDG_DOCUMENTS_DIR=\"$HOME/Docs\"", false, elsewhere.getFullPathName(), elsewhere },
        { "environment missing folder", "XDG_DOCUMENTS_DIR=\"$HOME/Docs\"", false, "/nonexistent/orvex", docs },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        // Variables set with setenv last for the whole process, so the environment is pointed back
        // at home before a case sets its own.
        pointEnvironmentAt (home);
        // Without this, the "XDG_CONFIG_HOME" case could find its entry in a file left in the
        // default config folder.
        home.getChildFile (".config").deleteRecursively();
        otherConfig.getChildFile ("user-dirs.dirs").deleteFile();

        const auto configFolder = c.useOtherConfig ? otherConfig : home.getChildFile (".config");
        if (c.useOtherConfig)
            setenv ("XDG_CONFIG_HOME", otherConfig.getFullPathName().toRawUTF8(), 1);
        if (c.environment.isNotEmpty())
            setenv ("XDG_DOCUMENTS_DIR", c.environment.toRawUTF8(), 1);
        // With no text there is no user-dirs.dirs file at all, which is different from having an
        // empty one.
        if (c.userDirs.isNotEmpty())
        {
            ASSERT_TRUE (configFolder.createDirectory().wasOk());
            ASSERT_TRUE (configFolder.getChildFile ("user-dirs.dirs").replaceWithText (c.userDirs));
        }

        EXPECT_EQ (userDocumentsFolder(), c.expected);
        EXPECT_EQ (userPresetFolder(), c.expected.getChildFile ("Quillmar Audio/Orvex Plate/User Presets"));
    }
}

TEST_F (PresetFolderTest, FactoryFolderIsTheSharedDocumentsFolder)
{
    // An absolute path, so neither the home folder nor the XDG settings play a part in it.
    EXPECT_EQ (factoryPresetFolder(), juce::File ("/opt/Quillmar Audio/Orvex Plate/Factory Presets"));
}

TEST_F (PresetFolderTest, ManagerCreatesOnlyTheUserFolder)
{
    // Has to come before the manager is made, or the check after it would prove nothing.
    ASSERT_FALSE (user.exists());
    ParameterHost host;
    orvex::PresetManager manager (host.parameters);
    EXPECT_TRUE (user.isDirectory());
    EXPECT_FALSE (factory.exists());
    EXPECT_EQ (manager.getCurrentPresetName(), juce::String());
}
