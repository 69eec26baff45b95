#include "TempPresetFolders.h"

#include <gtest/gtest.h>

#include <cstdlib>

// Points HOME at a throw-away folder before any test runs, so nothing here can
// reach the real user's folders; each test then gets its own folders inside it
// (TempPresetFolders).
int main (int argc, char** argv)
{
    ::testing::InitGoogleTest (&argc, argv);

    // Test processes run side by side: a name of their own for each.
    const auto root = juce::File::getSpecialLocation (juce::File::tempDirectory)
                          .getChildFile ("orvex-preset-tests-" + juce::String::toHexString (juce::Random().nextInt64()));
    if (! root.createDirectory().wasOk())
        return 1;
    TempPresetFolders::processRoot() = root;
    TempPresetFolders::pointEnvironmentAt (root);
    orvex::PresetManager::userPresetDirectory = orvex::PresetFolders::userPresetFolder();
    orvex::PresetManager::factoryPresetDirectory = root.getChildFile ("opt/Factory Presets");

    int result = 0;
    {
        const juce::ScopedJuceInitialiser_GUI juce;
        result = RUN_ALL_TESTS();
    }
    root.deleteRecursively();
    return result;
}
