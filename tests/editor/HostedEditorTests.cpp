// The editor as a host sees it: the built VST3 loaded through JUCE's hosting,
// its view embedded in a host window on the X display.
#include "../host/HostHarness.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <thread>
#include <memory>

namespace
{
juce::File settingsFile()
{
    return juce::File ("~/Quillmar Audio/Orvex Plate/Orvex Plate.settings");
}

// Writes the remembered width the way the plug-in's settings file holds it; an
// empty text leaves no settings file.
void storeWidthText (const juce::String& text)
{
    settingsFile().deleteFile();
    if (text.isEmpty())
        return;

    auto xml = juce::parseXML ("<PROPERTIES><VALUE name=\"width\" val=\"\"/></PROPERTIES>");
    xml->getChildElement (0)->setAttribute ("val", text);
    ASSERT_TRUE (settingsFile().getParentDirectory().createDirectory());
    ASSERT_TRUE (xml->writeTo (settingsFile()));
}

// A loaded plug-in with its editor open in a host window.
struct HostedEditor
{
    HostedEditor() : instance (HostHarness::load (HostHarness::Format::vst3))
    {
        if (instance == nullptr)
            return;
        window.reset (instance->createEditorIfNeeded());
        if (window == nullptr)
            return;
        window->addToDesktop (juce::ComponentPeer::windowIsTemporary);
        window->setVisible (true);
        HostHarness::pumpMessages (100);
    }

    ~HostedEditor()
    {
        // JUCE's X embedding answers each configure event of the plug-in's
        // window with an asynchronous call into itself; let those run before
        // the host window goes, or they would reach a deleted object.
        HostHarness::pumpMessages (100);
        window.reset();
        HostHarness::pumpMessages (20);
        instance.reset();
    }

    // What the plug-in made of a size the host asked for.
    juce::Rectangle<int> resizeTo (int width, int height)
    {
        window->setSize (width, height);
        HostHarness::pumpMessages (20);
        return window->getLocalBounds();
    }

    std::unique_ptr<juce::AudioPluginInstance> instance;
    std::unique_ptr<juce::AudioProcessorEditor> window;
};
} // namespace

TEST (HostedEditor, OpensAtTheDefaultSize)
{
    storeWidthText ({});
    HostedEditor hosted;
    ASSERT_NE (hosted.window, nullptr);
    EXPECT_EQ (hosted.window->getWidth(), 1018);
    EXPECT_EQ (hosted.window->getHeight(), 568);
}

TEST (HostedEditor, HostResizingKeepsTheAspectRatioWithinTheLimits)
{
    storeWidthText ({});
    HostedEditor hosted;
    ASSERT_NE (hosted.window, nullptr);

    const struct
    {
        int width, height;
    } requests[] = { { 1200, 669 }, { 1400, 500 }, { 700, 700 }, { 3000, 2000 }, { 100, 50 } };

    for (const auto& r : requests)
    {
        const auto size = hosted.resizeTo (r.width, r.height);
        SCOPED_TRACE (juce::String (r.width) + " x " + juce::String (r.height) + " gave " + juce::String (size.getWidth())
                      + " x " + juce::String (size.getHeight()));
        EXPECT_GE (size.getWidth(), 509);
        EXPECT_LE (size.getWidth(), 1527);
        EXPECT_GE (size.getHeight(), 283);
        EXPECT_LE (size.getHeight(), 851);
        EXPECT_LE (std::abs (size.getWidth() * 1018.0 / 1826.0 - size.getHeight()), 1.0);
    }

    EXPECT_EQ (hosted.resizeTo (3000, 2000), juce::Rectangle<int> (0, 0, 1527, 851));
    EXPECT_EQ (hosted.resizeTo (100, 50).getWidth(), 509);
}

TEST (HostedEditor, RemembersTheWidthAcrossOpenings)
{
    storeWidthText ({});
    {
        HostedEditor hosted;
        ASSERT_NE (hosted.window, nullptr);
        EXPECT_EQ (hosted.resizeTo (1200, 669).getWidth(), 1200);
    }
    EXPECT_TRUE (settingsFile().existsAsFile());

    HostedEditor reopened;
    ASSERT_NE (reopened.window, nullptr);
    EXPECT_EQ (reopened.window->getWidth(), 1200);
    EXPECT_EQ (reopened.window->getHeight(), 669);
}

TEST (HostedEditor, StoredWidthsOutsideTheLimitsAreClamped)
{
    const struct
    {
        const char* stored;
        int width, height;
    } cases[] = { { "5000", 1527, 851 }, { "100", 509, 284 } };

    for (const auto& c : cases)
    {
        storeWidthText (c.stored);
        HostedEditor hosted;
        ASSERT_NE (hosted.window, nullptr);
        EXPECT_EQ (hosted.window->getWidth(), c.width) << "stored " << c.stored;
        EXPECT_EQ (hosted.window->getHeight(), c.height) << "stored " << c.stored;
    }
    storeWidthText ({});
}

// A host opens and closes the editor and moves controls while its audio thread
// keeps playing; nothing may crash and the output stays finite.
TEST (HostedEditor, OpensAndClosesWhileTheAudioThreadPlays)
{
    auto instance = HostHarness::load (HostHarness::Format::vst3);
    ASSERT_NE (instance, nullptr);
    HostHarness::prepareStereo (*instance, 48000.0, 512);

    std::atomic<bool> stop { false }, allFinite { true };
    std::atomic<int> blocks { 0 };
    std::thread audio ([&] {
        juce::AudioBuffer<float> buffer (2, 512);
        juce::MidiBuffer midi;
        juce::Random random (7);
        while (! stop)
        {
            const int n = 1 + random.nextInt (512);
            juce::AudioBuffer<float> block (buffer.getArrayOfWritePointers(), 2, n);
            for (int ch = 0; ch < 2; ++ch)
                for (int i = 0; i < n; ++i)
                    block.setSample (ch, i, random.nextFloat() - 0.5f);
            instance->processBlock (block, midi);
            for (int ch = 0; ch < 2; ++ch)
                for (int i = 0; i < n; ++i)
                    if (! std::isfinite (block.getSample (ch, i)))
                        allFinite = false;
            ++blocks;
        }
    });

    juce::Random random (11);
    for (int round = 0; round < 6; ++round)
    {
        std::unique_ptr<juce::AudioProcessorEditor> window (instance->createEditorIfNeeded());
        ASSERT_NE (window, nullptr);
        window->addToDesktop (juce::ComponentPeer::windowIsTemporary);
        window->setVisible (true);
        for (int i = 0; i < 12; ++i)
            HostHarness::parameter (*instance, random.nextInt (12)).setValueNotifyingHost (random.nextFloat());
        HostHarness::pumpMessages (100);
        window.reset();
        HostHarness::pumpMessages (20);
    }

    stop = true;
    audio.join();
    EXPECT_GT (blocks.load(), 0);
    EXPECT_TRUE (allFinite.load());
    instance->releaseResources();
}
