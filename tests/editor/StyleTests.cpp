// The look-and-feel: filmstrip slicing and the popup menu's drawing.
#include "EditorTestSupport.h"

#include "editor/Style.h"
#include "editor/TimeSelectorStyle.h"

#include <gtest/gtest.h>

#include <array>

using namespace EditorTest;

namespace
{
// A filmstrip whose frame k is filled with the colour (k, 255 - k, 7), so the
// frame a control shows can be read back from one pixel.
juce::Image numberedFilmstrip (int frames, int width, int frameHeight)
{
    juce::Image strip (juce::Image::ARGB, width, frames * frameHeight, true);
    juce::Graphics g (strip);
    for (int k = 0; k < frames; ++k)
    {
        g.setColour (juce::Colour (static_cast<juce::uint8> (k), static_cast<juce::uint8> (255 - k), 7));
        g.fillRect (0, k * frameHeight, width, frameHeight);
    }
    return strip;
}

struct KnobCase
{
    double minimum, maximum, interval, value;
    int frame;
};

// Paints a rotary slider with a Style of N frames of 20 x 10 and returns the
// frame it shows, or -1 when it shows none.
template <int N>
int shownFrame (const KnobCase& c)
{
    Style<N> style (numberedFilmstrip (N, 20, 10));
    juce::Slider slider (juce::Slider::RotaryVerticalDrag, juce::Slider::NoTextBox);
    slider.setLookAndFeel (&style);
    slider.setRange (c.minimum, c.maximum, c.interval);
    slider.setValue (c.value, juce::dontSendNotification);
    slider.setSize (20, 10);
    const auto pixel = paintAlone (slider).getPixelAt (10, 5);
    slider.setLookAndFeel (nullptr);
    return pixel.getAlpha() == 0 ? -1 : pixel.getRed();
}

// The brightest grey level in an area: the colour that text was drawn in,
// where its glyphs cover whole pixels.
int brightest (const juce::Image& image, juce::Rectangle<int> area)
{
    int level = 0;
    for (int y = area.getY(); y < area.getBottom(); ++y)
        for (int x = area.getX(); x < area.getRight(); ++x)
            level = juce::jmax (level, static_cast<int> (image.getPixelAt (x, y).getGreen()));
    return level;
}

// The smallest rectangle holding every pixel that differs from the menu background.
juce::Rectangle<int> inkBounds (const juce::Image& image)
{
    const auto ground = juce::Colour (0xff1d1d1d);
    juce::Rectangle<int> ink;
    for (int y = 1; y < image.getHeight() - 1; ++y)
        for (int x = 1; x < image.getWidth() - 1; ++x)
            if (image.getPixelAt (x, y) != ground)
                ink = ink.isEmpty() ? juce::Rectangle<int> (x, y, 1, 1) : ink.getUnion ({ x, y, 1, 1 });
    return ink;
}

// One popup-menu row of 400 x 53 (the preset box's item height) on the menu background.
struct MenuRow
{
    MenuRow() : g (image) { style.drawPopupMenuBackground (g, image.getWidth(), image.getHeight()); }

    void item (const juce::String& text, bool highlighted, bool isSeparator = false)
    {
        style.drawPopupMenuItem (g, image.getBounds(), isSeparator, true, highlighted, false, false, text, {}, nullptr,
                                 nullptr);
    }

    Style<1> style;
    juce::Image image { juce::Image::ARGB, 400, 53, true };
    juce::Graphics g;
};
} // namespace

TEST (StyleFrames, SteppedSelectorsShowOneFramePerValue)
{
    for (int value = 0; value <= 4; ++value)
        EXPECT_EQ (shownFrame<5> ({ 0, 4, 1, static_cast<double> (value), value }), value) << "Plate " << value;
}

// The Time selector at a raw value: the knob frame it shows and how brightly each of its
// lamps is laid over it. Lamp k of the lamp picture is one white pixel at (k, 0), so the
// blue of that pixel (7 on every knob frame) tells its opacity.
TEST (StyleFrames, TimeSelectorTurnsBetweenStepsAndLightsAStepOnlyOnIt)
{
    constexpr int frames = orvex::geometry::timeFrames;
    constexpr int steps = orvex::geometry::timeLampFrames;
    juce::Image lamps (juce::Image::ARGB, 20, steps * 10, true);
    for (int k = 0; k < steps; ++k)
        lamps.setPixelAt (k, k * 10, juce::Colours::white);
    TimeSelectorStyle style (numberedFilmstrip (frames, 20, 10), lamps);

    juce::Slider slider (juce::Slider::RotaryVerticalDrag, juce::Slider::NoTextBox);
    slider.setLookAndFeel (&style);
    slider.setRange (0.0, steps - 1, 0.0);
    slider.setSize (20, 10);
    struct Shown
    {
        int frame;
        std::array<float, steps> lamps;
    };
    const auto shown = [&] (double value)
    {
        slider.setValue (value, juce::dontSendNotification);
        const auto painted = paintAlone (slider);
        Shown s { painted.getPixelAt (10, 5).getRed(), {} };
        for (int k = 0; k < steps; ++k)
            s.lamps[(size_t) k] = (float) (painted.getPixelAt (k, 0).getBlue() - 7) / 248.0f;
        return s;
    };

    // On a step (and at a value that reads as the step): its own frame, its lamp alone lit.
    for (const double value : { 0.0, 1.0, 2.0, 3.0, 4.0, 5.0, 6.0, 2.999 })
    {
        SCOPED_TRACE ("Time " + juce::String (value));
        const auto s = shown (value);
        const auto step = juce::roundToInt (value);
        EXPECT_EQ (s.frame, step * orvex::geometry::timeFramesPerStep);
        for (int k = 0; k < steps; ++k)
            EXPECT_NEAR (s.lamps[(size_t) k], k == step ? 1.0f : 0.0f, 0.01f) << "lamp " << k;
    }

    // Between two steps: the nearest frame, both neighbours dim, the nearer one brighter.
    const auto half = shown (2.5);
    EXPECT_EQ (half.frame, 50);
    EXPECT_NEAR (half.lamps[2], half.lamps[3], 0.01f);
    const auto nearThree = shown (2.83);
    EXPECT_EQ (nearThree.frame, 57);
    EXPECT_GT (nearThree.lamps[3], nearThree.lamps[2]);
    for (const auto& s : { half, nearThree })
        for (int k = 0; k < steps; ++k)
        {
            if (k == 2 || k == 3)
                EXPECT_TRUE (s.lamps[(size_t) k] > 0.05f && s.lamps[(size_t) k] < 0.9f) << "lamp " << k;
            else
                EXPECT_NEAR (s.lamps[(size_t) k], 0.0f, 0.01f) << "lamp " << k;
        }
    slider.setLookAndFeel (nullptr);
}

TEST (StyleFrames, KnobTravelMapsOntoTheFrames)
{
    const KnobCase knobs129[] = { { 0, 1, 0, 0.0, 0 }, { 0, 1, 0, 0.5, 64 }, { 0, 1, 0, 1.0, 128 }, { 0, 1, 0, 0.999, 127 } };
    for (const auto& c : knobs129)
        EXPECT_EQ (shownFrame<129> (c), c.frame) << "position " << c.value;

    const KnobCase gain147[] = { { -18, 18, 0, -18.0, 0 }, { -18, 18, 0, 0.0, 73 }, { -18, 18, 0, 18.0, 146 } };
    for (const auto& c : gain147)
        EXPECT_EQ (shownFrame<147> (c), c.frame) << "gain " << c.value << " dB";

    const KnobCase drive128[] = { { 1, 50, 0, 1.0, 0 }, { 1, 50, 0, 50.0, 127 } };
    for (const auto& c : drive128)
        EXPECT_EQ (shownFrame<128> (c), c.frame) << "drive " << c.value;

    EXPECT_EQ (shownFrame<1> ({ 0, 1, 0, 1.0, 0 }), 0);
}

TEST (StyleFrames, FrameIsDrawnAtNaturalSizeAtTheTopLeft)
{
    Style<5> style (numberedFilmstrip (5, 20, 10));
    juce::Slider slider (juce::Slider::RotaryVerticalDrag, juce::Slider::NoTextBox);
    slider.setLookAndFeel (&style);
    slider.setRange (0, 4, 1);
    slider.setValue (3, juce::dontSendNotification);
    slider.setSize (50, 40);

    const auto painted = paintAlone (slider);
    EXPECT_EQ (painted.getPixelAt (0, 0).getRed(), 3);
    EXPECT_EQ (painted.getPixelAt (19, 9).getRed(), 3);
    EXPECT_EQ (painted.getPixelAt (20, 5).getAlpha(), 0);
    EXPECT_EQ (painted.getPixelAt (5, 10).getAlpha(), 0);
    slider.setLookAndFeel (nullptr);
}

TEST (StyleFrames, PicturelessStyleDrawsNoControl)
{
    Style<147> style;
    juce::Slider slider (juce::Slider::RotaryVerticalDrag, juce::Slider::NoTextBox);
    juce::ComboBox box;
    for (juce::Component* control : { static_cast<juce::Component*> (&slider), static_cast<juce::Component*> (&box) })
    {
        control->setLookAndFeel (&style);
        control->setSize (80, 68);
        const auto painted = paintAlone (*control);
        for (int y = 0; y < painted.getHeight(); ++y)
            for (int x = 0; x < painted.getWidth(); ++x)
                ASSERT_EQ (painted.getPixelAt (x, y).getAlpha(), 0) << x << ", " << y;
        control->setLookAndFeel (nullptr);
    }
}

TEST (StyleMenu, SeparatorIsAThinBarInsetFromTheSides)
{
    MenuRow row;
    row.item ({}, false, true);
    EXPECT_EQ (inkBounds (row.image), juce::Rectangle<int> (38, 30, 400 - 2 * 38, 4));
    EXPECT_EQ (row.image.getPixelAt (100, 31), juce::Colour (0xff939393));
}

TEST (StyleMenu, HighlightBandAndTextColours)
{
    MenuRow plain;
    plain.item ("MMMM", false);
    EXPECT_EQ (brightest (plain.image, plain.image.getBounds()), 0x93);

    MenuRow highlighted;
    highlighted.item ("MMMM", true);
    EXPECT_EQ (highlighted.image.getPixelAt (25, 2), juce::Colour (0xff4e4e4e));
    EXPECT_EQ (highlighted.image.getPixelAt (374, 50), juce::Colour (0xff4e4e4e));
    EXPECT_EQ (highlighted.image.getPixelAt (24, 2), juce::Colour (0xff1d1d1d));
    EXPECT_EQ (highlighted.image.getPixelAt (375, 50), juce::Colour (0xff1d1d1d));
    EXPECT_EQ (highlighted.image.getPixelAt (25, 1), juce::Colour (0xff1d1d1d));
    EXPECT_EQ (highlighted.image.getPixelAt (0, 0), juce::Colour (0xff323232)); // the menu's outline
    EXPECT_EQ (brightest (highlighted.image, highlighted.image.getBounds()), 0xff);
}

TEST (StyleMenu, SectionHeaderIsWhiteAtTheBottomLeft)
{
    MenuRow row;
    row.style.drawPopupMenuSectionHeader (row.g, row.image.getBounds(), "FACTORY PRESETS");
    const auto ink = inkBounds (row.image);
    EXPECT_GE (ink.getX(), 12);
    EXPECT_LE (ink.getX(), 16);
    EXPECT_LE (ink.getBottom(), 42); // within the upper 80 % of the row
    EXPECT_GE (ink.getBottom(), 36); // and sitting on its bottom
    EXPECT_EQ (brightest (row.image, ink), 0xff);
}

TEST (StyleMenu, ItemHeightFollowsTheComboBoxLabel)
{
    Style<1> style;
    int width = 0, height = 0;
    style.getIdealPopupMenuItemSize ("INITIALIZE", false, 62, width, height);
    EXPECT_EQ (height, 53);
    EXPECT_GT (width, 2 * 53);

    style.getIdealPopupMenuItemSize ("INITIALIZE", false, 0, width, height);
    EXPECT_EQ (height, 37);
    EXPECT_EQ (style.getPopupMenuBorderSize(), 22);
}
