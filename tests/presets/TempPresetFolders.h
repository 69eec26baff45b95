#pragma once

#include "presets/PresetFolders.h"
#include "presets/PresetManager.h"

#include "ParameterHost.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>

// A fresh home folder per test, with the environment and the preset manager's
// folders pointed into it: the user folder resolved from the environment as the
// plug-in does, the factory folder at <root>/opt/... as it is on Linux.
class TempPresetFolders : public ::testing::Test
{
public:
    static juce::File& processRoot()
    {
        static juce::File root;
        return root;
    }

    static void pointEnvironmentAt (const juce::File& home)
    {
        setenv ("HOME", home.getFullPathName().toRawUTF8(), 1);
        unsetenv ("XDG_CONFIG_HOME");
        unsetenv ("XDG_DOCUMENTS_DIR");
    }

protected:
    juce::File root, home, factory, user;

    void SetUp() override
    {
        ASSERT_NE (processRoot(), juce::File());
        root = processRoot().getNonexistentChildFile ("case", {}, false);
        home = root.getChildFile ("home");
        ASSERT_TRUE (home.createDirectory().wasOk());
        pointEnvironmentAt (home);

        factory = root.getChildFile ("opt/Quillmar Audio/Orvex Plate/Factory Presets");
        user = orvex::PresetFolders::userPresetFolder();
        ASSERT_TRUE (user.isAChildOf (root));

        savedFactory = orvex::PresetManager::factoryPresetDirectory;
        savedUser = orvex::PresetManager::userPresetDirectory;
        orvex::PresetManager::factoryPresetDirectory = factory;
        orvex::PresetManager::userPresetDirectory = user;
    }

    void TearDown() override
    {
        orvex::PresetManager::factoryPresetDirectory = savedFactory;
        orvex::PresetManager::userPresetDirectory = savedUser;
        root.deleteRecursively();
    }

private:
    juce::File savedFactory, savedUser;
};

// The same folders with the plug-in's parameter tree and a preset manager on it.
class ManagedPresetFolders : public TempPresetFolders
{
protected:
    ParameterHost host;
    std::unique_ptr<orvex::PresetManager> manager;

    void SetUp() override
    {
        TempPresetFolders::SetUp();
        manager = std::make_unique<orvex::PresetManager> (host.parameters);
    }
};
