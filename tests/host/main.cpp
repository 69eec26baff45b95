#include <gtest/gtest.h>
#include <juce_events/juce_events.h>

#include <cstdlib>

// Plug-ins are created on the thread that owns the JUCE message manager, as in
// a real host. HOME points at a temporary folder so that nothing the plug-in
// or the LV2 world reads or writes touches the real user's files.
int main (int argc, char** argv)
{
    auto home = juce::File::createTempFile ("orvex-host-home");
    home.createDirectory();
   #ifndef _WIN32 // Windows' folders come from the Wine prefix the tests run in, in the build tree
    setenv ("HOME", home.getFullPathName().toRawUTF8(), 1);
    setenv ("XDG_CONFIG_HOME", home.getChildFile (".config").getFullPathName().toRawUTF8(), 1);
    setenv ("XDG_DATA_HOME", home.getChildFile (".local/share").getFullPathName().toRawUTF8(), 1);
   #endif

    int result = 0;
    {
        juce::ScopedJuceInitialiser_GUI juce;
        ::testing::InitGoogleTest (&argc, argv);
        result = RUN_ALL_TESTS();
    }
    home.deleteRecursively();
    return result;
}
