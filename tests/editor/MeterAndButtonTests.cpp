// Level meters, clip lamps and the two-state picture buttons.
#include "EditorTestSupport.h"

#include "editor/Clip.h"
#include "editor/GainMeter.h"
#include "editor/StateButton.h"
#include "plugin/ParameterLayout.h"

#include <BinaryData.h>
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using namespace EditorTest;

namespace
{
// Height of one bar and of one frame in the meter picture, so frame n starts at row n * 18; frame
// 146 starts at row 2628.
constexpr int meterBar = 18;

juce::Image meterPicture()
{
    return juce::ImageCache::getFromMemory (BinaryData::meter_png, BinaryData::meter_pngSize);
}

// A meter at its size in the window, on its own level pair.
struct MeterFixture
{
    MeterFixture() { meter.setSize (344, 42); }

    // Changes the levels the meter refers to without painting; the bars follow at the next paint.
    void publish (float leftDb, float rightDb)
    {
        left = leftDb;
        right = rightDb;
    }

    // Paints once; the frames now shown by the left and the right bar must be
    // the given ones.
    void expectFrames (int leftFrame, int rightFrame)
    {
        // This paint counts as a release step, so calling expectFrames twice on a falling level
        // gives different frames.
        const auto painted = paintAlone (meter);
        EXPECT_TRUE (samePixels (painted, { 0, 0, 344, meterBar }, meterPicture(), { 0, leftFrame * meterBar }))
            << "left bar is not frame " << leftFrame;
        // The right bar starts at y 26; its last two rows fall outside the meter.
        EXPECT_TRUE (samePixels (painted, { 0, 26, 344, 16 }, meterPicture(), { 0, rightFrame * meterBar }))
            << "right bar is not frame " << rightFrame;
    }

    // Declared before the meter, which is constructed with references to both levels and is
    // destroyed before them.
    std::atomic<float> left { 0.0f };
    std::atomic<float> right { 0.0f };
    GainMeter meter { left, right };
};
} // namespace

// The expected frames spread 146 steps evenly over -20 to 0 dB and round down: -10 dB gives 73,
// -19.8 dB gives 1.46 and so 1, and -19.9 dB gives 0.73 and so 0. Levels outside the range stay at
// the end frames, and a value that is not a number counts as empty.
TEST (GainMeter, FrameOfALevel)
{
    const struct
    {
        float decibels;
        int frame;
    } cases[] = {
        { -100.0f, 0 }, { -20.0f, 0 }, { -19.9f, 0 }, { -19.8f, 1 }, { -10.0f, 73 },
        { -3.0f, 124 }, { 0.0f, 146 }, { 6.0f, 146 },
        { std::numeric_limits<float>::quiet_NaN(), 0 },
    };
    for (const auto& c : cases)
        EXPECT_EQ (GainMeter::frameFor (c.decibels), c.frame) << c.decibels << " dB";
}

TEST (GainMeter, StartsEmptyAndShowsFullBarsBeforeAnyAudio)
{
    MeterFixture silent;
    silent.publish (-100.0f, -100.0f);
    silent.expectFrames (0, 0);

    // Nothing processed yet: the published levels are still 0 dB.
    MeterFixture fresh;
    fresh.expectFrames (146, 146);
}

TEST (GainMeter, ReleaseStepsFollowThePaints)
{
    MeterFixture f;
    f.publish (-3.0f, -3.0f);
    f.expectFrames (124, 124);

    f.publish (-60.0f, -60.0f);
    // Paints are counted from the previous row, so the totals are 1, 2, 5, 10 and 20. The frames
    // fit a level that covers about 3 % of the remaining way at each paint: from -3 towards -60 dB
    // the first step reaches -4.71 dB, frame 111, and the second -6.37 dB, frame 99.
    const struct
    {
        int paints;
        int frame;
    } steps[] = { { 1, 111 }, { 1, 99 }, { 3, 65 }, { 5, 14 }, { 10, 0 } };
    for (const auto& s : steps)
    {
        // Starts at 1 because expectFrames does the last paint of the row itself.
        for (int i = 1; i < s.paints; ++i)
            paintAlone (f.meter);
        f.expectFrames (s.frame, s.frame);
    }

    // A rise during the release is shown at once.
    f.publish (-10.0f, -30.0f);
    f.expectFrames (73, 0);
}

// Arithmetic on a value that is not a number gives another one, so a release worked out from the
// last shown level could stay stuck on it. The left bar has to show frame 0 and then the next real
// level, while the right bar is unaffected.
TEST (GainMeter, RecoversFromANonNumberLevel)
{
    MeterFixture f;
    f.publish (std::numeric_limits<float>::quiet_NaN(), -3.0f);
    f.expectFrames (0, 124);
    f.publish (-3.0f, -3.0f);
    f.expectFrames (124, 124);
}

// Either channel is enough to light the lamp, and the limit itself does not count: 0.0 stays dark
// and 0.001 lights it. The picture holds the dark look in its upper 26 rows and the lit one below.
TEST (Clip, LitOnlyAboveFullScale)
{
    const auto picture = juce::ImageCache::getFromMemory (BinaryData::clipping_png, BinaryData::clipping_pngSize);
    const struct
    {
        float left, right;
        bool lit;
    } cases[] = {
        { 0.0f, 0.0f, false },       { 0.5f, -100.0f, true }, { -100.0f, 0.001f, true },
        { -0.001f, -3.0f, false },   { -100.0f, -100.0f, false },
    };

    for (const auto& c : cases)
    {
        std::atomic<float> left { c.left }, right { c.right };
        Clip lamp (left, right);
        lamp.setSize (26, 26);
        const auto painted = paintAlone (lamp);
        EXPECT_TRUE (samePixels (painted, { 0, 0, 26, 26 }, picture, { 0, c.lit ? 26 : 0 }))
            << c.left << " / " << c.right << " dB should " << (c.lit ? "" : "not ") << "light the lamp";
    }
}

TEST (StateButton, CutsTheOffAndOnLooksFromThePictureHalves)
{
    juce::Image picture (juce::Image::ARGB, 129, 100, true);
    {
        juce::Graphics g (picture);
        g.setColour (juce::Colours::red);
        g.fillRect (0, 0, 129, 50);
        g.setColour (juce::Colours::blue);
        g.fillRect (0, 50, 129, 50);
    }

    const struct
    {
        bool swapHalves;
        juce::Colour off, on;
    } cases[] = { { false, juce::Colours::red, juce::Colours::blue }, { true, juce::Colours::blue, juce::Colours::red } };

    for (const auto& c : cases)
    {
        StateButton button (picture, true, c.swapHalves);
        button.setSize (154, 58);
        EXPECT_TRUE (button.getClickingTogglesState());

        // Drawn at natural size, centred: 129 x 50 at (12, 4).
        auto painted = paintAlone (button);
        EXPECT_EQ (painted.getPixelAt (12, 4), c.off);
        EXPECT_EQ (painted.getPixelAt (140, 53), c.off);
        EXPECT_EQ (painted.getPixelAt (11, 4).getAlpha(), 0);
        EXPECT_EQ (painted.getPixelAt (12, 3).getAlpha(), 0);

        button.setToggleState (true, juce::dontSendNotification);
        painted = paintAlone (button);
        EXPECT_EQ (painted.getPixelAt (12, 4), c.on);
        EXPECT_EQ (painted.getPixelAt (140, 53), c.on);
    }
}

TEST (StateButton, BypassButtonFollowsTheHost)
{
    OpenEditor open;
    // Relies on the bypass button being the panel's first child, as the stacking test checks.
    auto* bypass = dynamic_cast<StateButton*> (&open.child (0));
    ASSERT_NE (bypass, nullptr);
    const auto picture = juce::ImageCache::getFromMemory (BinaryData::bypass_button_png, BinaryData::bypass_button_pngSize);

    auto* parameter = open.processor->parameters.getParameter (ParameterIds::bypass);
    // Goes on, off and on again, so both directions of the change are covered.
    for (const bool on : { true, false, true })
    {
        parameter->setValueNotifyingHost (on ? 1.0f : 0.0f);
        EXPECT_EQ (bypass->getToggleState(), on);
        const auto painted = paintAlone (*bypass);
        EXPECT_TRUE (samePixels (painted, { 12, 4, 129, 50 }, picture, { 0, on ? 50 : 0 }))
            << "bypass " << (on ? "on shows the lower half" : "off shows the upper half");
    }
}
