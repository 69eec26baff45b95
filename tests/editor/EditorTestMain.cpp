// Runs the editor tests inside a JUCE GUI session on the X display given by
// DISPLAY (xvfb-run provides one), with HOME pointing at a fresh temporary
// folder so that the editor's settings file and the preset folders never touch
// the real user's.
#include "presets/PresetFolders.h"
#include "presets/PresetManager.h"

#include <gtest/gtest.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <cstdlib>
#include <unistd.h>
#include <memory>

// A plug-in window lives inside a host that handles X errors; a bare test
// program does not, and Xlib's default handler ends the process on the first
// one (a server without a window manager reports BadAtom for some of JUCE's
// window-manager requests). Ignores them, as a host would (XErrorHandler.cpp).
void ignoreXErrors();

namespace
{

class GuiSession : public ::testing::Environment
{
public:
    void SetUp() override
    {
        home = juce::File::getSpecialLocation (juce::File::tempDirectory)
                   .getNonexistentChildFile ("orvex-editor-home-" + juce::String (::getpid()), {}, false);
        ASSERT_TRUE (home.createDirectory()) << home.getFullPathName();
        ::setenv ("HOME", home.getFullPathName().toRawUTF8(), 1);
        ::unsetenv ("XDG_CONFIG_HOME");
        ::unsetenv ("XDG_DOCUMENTS_DIR");

        // The preset folders were resolved when the program was loaded, from the real home.
        orvex::PresetManager::userPresetDirectory = orvex::PresetFolders::userPresetFolder();
        orvex::PresetManager::factoryPresetDirectory = home.getChildFile ("Factory Presets");

        ignoreXErrors();
        gui = std::make_unique<juce::ScopedJuceInitialiser_GUI>();
    }

    void TearDown() override
    {
        gui.reset();
        home.deleteRecursively();
    }

private:
    juce::File home;
    std::unique_ptr<juce::ScopedJuceInitialiser_GUI> gui;
};
} // namespace

int main (int argc, char** argv)
{
    ::testing::InitGoogleTest (&argc, argv);
    ::testing::AddGlobalTestEnvironment (new GuiSession);
    return RUN_ALL_TESTS();
}
