#include <juce_events/juce_events.h>

#include <gtest/gtest.h>

// The processor needs JUCE's message machinery; HOME is pointed at a folder in the build tree
// by CTest, so nothing the processor creates reaches the real user's folders.
int main (int argc, char** argv)
{
    ::testing::InitGoogleTest (&argc, argv);
    const juce::ScopedJuceInitialiser_GUI juce;
    return RUN_ALL_TESTS();
}
