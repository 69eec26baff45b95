/*
 * Checks the editor's pictures by their pixels: sizes and frame layout, pointer angles, lamp
 * colours, meter fill, dialog overlays, and the tool that generates them. The picture table drives
 * the size test and the byte comparison, while the other tests name their files and cut strips
 * into frames with the shared helpers. Pointer and lamp positions share one measurement, the
 * direction of the averaged pixels that a colour test selects. The tests do not depend on each
 * other's order; they only read the picture folder, and the generator writes to scratch folders.
 */
#include <juce_core/juce_core.h>
#include <juce_graphics/juce_graphics.h>

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>

namespace
{
const juce::File imageFolder (ORVEX_ARTWORK_IMAGES);

struct Picture
{
    const char* name;
    // Size of the whole file, not of one frame: drive.png is 14080 high because it holds 128
    // frames of 110 rows.
    int width, height;
    bool alpha;
    int frames; // stacked top to bottom
};

// Every picture the editor loads, with the size and frame layout it slices by.
const Picture pictures[] = {
    { "background.png", 1826, 1018, false, 1 },
    { "bypass_button.png", 129, 100, true, 2 },
    { "cancel_button.png", 227, 68, true, 1 },
    { "clipping.png", 26, 52, true, 2 },
    { "delete_button.png", 227, 68, true, 1 },
    { "delete_icon.png", 40, 40, true, 1 },
    { "delete_user_preset_window.png", 1826, 1018, true, 1 },
    { "drive.png", 110, 14080, true, 128 },
    { "input_output_slider.png", 80, 9996, true, 147 },
    { "meter.png", 344, 2646, true, 147 },
    { "mix.png", 170, 21930, true, 129 },
    { "modulation_button.png", 129, 100, true, 2 },
    { "plate.png", 200, 1025, true, 5 },
    { "preset_dropdown.png", 730, 64, true, 1 },
    { "preset_left_button.png", 40, 40, true, 1 },
    { "preset_right_button.png", 40, 40, true, 1 },
    { "replace_button.png", 227, 68, true, 1 },
    { "save_button.png", 227, 68, true, 1 },
    { "save_icon.png", 40, 40, true, 1 },
    { "save_user_preset_window.png", 1826, 1018, true, 1 },
    { "small.png", 75, 9675, true, 129 },
    { "time.png", 200, 24805, true, 121 },
    { "time_lamps.png", 200, 1435, true, 7 },
};

struct PngHeader
{
    int width = 0, height = 0, bitDepth = 0, colourType = -1;
};

// Takes the fields from the raw PNG bytes, since a decoded image does not tell how the file stored
// its colours. A missing, short or foreign file returns the defaults, whose colour type -1 matches
// neither expected value.
PngHeader readHeader (const juce::File& file)
{
    juce::MemoryBlock bytes;
    file.loadFileAsData (bytes);
    PngHeader header;
    const auto* b = static_cast<const juce::uint8*> (bytes.getData());
    // Signature 8, chunk length 4, type 4, data 13 and checksum 4 make 33 bytes, which puts the
    // type at offset 12 and the width at 16.
    if (bytes.getSize() < 33 || std::memcmp (b + 12, "IHDR", 4) != 0)
        return header;
    header.width = (int) juce::ByteOrder::bigEndianInt (b + 16);
    header.height = (int) juce::ByteOrder::bigEndianInt (b + 20);
    header.bitDepth = b[24];
    header.colourType = b[25];
    return header;
}

// Gives an invalid image when the file is missing or cannot be decoded, so tests assert isValid
// before measuring.
juce::Image load (const char* name)
{
    return juce::ImageFileFormat::loadFrom (imageFolder.getChildFile (name));
}

// Frame 2 of time.png starts at row 2 * (24805 / 121) = 410. The height must divide evenly by
// frames, or the slices drift away from the drawn frames.
juce::Image frameOf (const juce::Image& strip, int frames, int index)
{
    const auto h = strip.getHeight() / frames;
    return strip.getClippedImage ({ 0, index * h, strip.getWidth(), h });
}

// Walks the area of a alone, so both images must have the same size, as two frames of one strip
// do.
bool sameImage (const juce::Image& a, const juce::Image& b)
{
    for (int y = 0; y < a.getHeight(); ++y)
        for (int x = 0; x < a.getWidth(); ++x)
            if (a.getPixelAt (x, y) != b.getPixelAt (x, y))
                return false;
    return true;
}

// Angle (degrees, clockwise from twelve o'clock) of the centroid of the pixels
// that pass `select`, within the ring between the two radii round the centre.
double angleOfPixels (const juce::Image& frame, float inner, float outer,
                      const std::function<bool (juce::Colour)>& select)
{
    const auto cx = (float) frame.getWidth() * 0.5f, cy = (float) frame.getHeight() * 0.5f;
    double sx = 0.0, sy = 0.0;
    int count = 0;
    for (int y = 0; y < frame.getHeight(); ++y)
        for (int x = 0; x < frame.getWidth(); ++x)
        {
            // Measures from the pixel's centre; without the half pixel every angle would be pulled
            // towards the upper left.
            const auto dx = (float) x + 0.5f - cx, dy = (float) y + 0.5f - cy;
            const auto r = std::hypot (dx, dy);
            if (r < inner || r > outer || ! select (frame.getPixelAt (x, y)))
                continue;
            sx += dx;
            sy += dy;
            ++count;
        }
    // NaN says that nothing matched, which 0 could not, being a real angle. It also fails
    // EXPECT_NEAR, so an absent pointer or lamp cannot pass.
    if (count == 0)
        return std::nan ("");
    // Only the direction matters, so the sums are not divided by count. Passing x first and
    // negating y, which grows downwards, puts 0 at the top and 90 at the right. The seam at 180
    // lies outside the -135 to 135 sweep, so plain differences work.
    return juce::radiansToDegrees (std::atan2 (sx, -sy));
}

// A scratch folder under the system's temporary folder, removed afterwards.
struct ScratchFolder
{
    // This only picks an unused name; the folder does not exist until the tool creates it.
    juce::File folder = juce::File::createTempFile ("artwork");
    ~ScratchFolder() { folder.deleteRecursively(); }
};

// Blue may be slightly lower, which admits a warm white. Lit amber needs blue below 120, so no
// pixel counts as both pointer and lamp.
bool isPointerWhite (juce::Colour c)
{
    return c.getAlpha() > 200 && c.getRed() > 215 && c.getGreen() > 215 && c.getBlue() > 205;
}

bool isLitAmber (juce::Colour c)
{
    return c.getAlpha() > 200 && c.getRed() > 230 && c.getGreen() > 120 && c.getBlue() < 120;
}

// Weights brightness by alpha but divides by the full area, so transparent pixels count as dark.
float meanBrightness (const juce::Image& image)
{
    double sum = 0.0;
    for (int y = 0; y < image.getHeight(); ++y)
        for (int x = 0; x < image.getWidth(); ++x)
        {
            const auto c = image.getPixelAt (x, y);
            sum += c.getBrightness() * c.getFloatAlpha();
        }
    return (float) (sum / (image.getWidth() * image.getHeight()));
}
} // namespace

TEST (Artwork, EveryPictureHasItsSizeFramesAndAlpha)
{
    for (const auto& p : pictures)
    {
        SCOPED_TRACE (p.name);
        const auto file = imageFolder.getChildFile (p.name);
        ASSERT_TRUE (file.existsAsFile());

        const auto header = readHeader (file);
        EXPECT_EQ (header.width, p.width);
        EXPECT_EQ (header.height, p.height);
        EXPECT_EQ (header.bitDepth, 8);
        EXPECT_EQ (header.colourType, p.alpha ? 6 : 2); // RGBA : RGB
        // frameOf divides as integers and would silently lose leftover rows.
        EXPECT_EQ (header.height % p.frames, 0);

        const auto image = load (p.name);
        ASSERT_TRUE (image.isValid());
        EXPECT_EQ (image.getWidth(), p.width);
        EXPECT_EQ (image.getHeight(), p.height);
    }
}

TEST (Artwork, RotaryPointersSweep270DegreesFrameByFrame)
{
    struct Knob
    {
        const char* name;
        int frames;
        float skirtInner, skirtOuter; // where the white pointer line lies
    };
    for (const auto& k : { Knob { "mix.png", 129, 42.0f, 55.0f }, Knob { "drive.png", 128, 29.0f, 35.0f },
                           Knob { "small.png", 129, 19.0f, 23.5f }, Knob { "input_output_slider.png", 147, 15.5f, 19.0f },
                           Knob { "time.png", 121, 42.0f, 60.0f } })
    {
        SCOPED_TRACE (k.name);
        const auto strip = load (k.name);
        ASSERT_TRUE (strip.isValid());

        for (int i = 0; i < k.frames; ++i)
        {
            // Dividing by frames - 1 puts the last frame exactly at +135; in mix.png frame 64 of
            // 0..128 points straight up.
            const auto expected = -135.0 + 270.0 * i / (k.frames - 1);
            const auto angle = angleOfPixels (frameOf (strip, k.frames, i), k.skirtInner, k.skirtOuter, isPointerWhite);
            ASSERT_FALSE (std::isnan (angle)) << "frame " << i;
            // The tolerance exceeds one frame's step (2.25 degrees in time.png), so a repeated
            // frame could pass here; the neighbour comparison below catches it.
            EXPECT_NEAR (angle, expected, 3.0) << "frame " << i;
        }
        // Neighbouring frames differ: no frame is repeated or missing.
        for (int i = 1; i < k.frames; ++i)
            EXPECT_FALSE (sameImage (frameOf (strip, k.frames, i - 1), frameOf (strip, k.frames, i))) << "frame " << i;
    }
}

// Plate: each frame points at its step and lights its lamp. Time: its knob frames keep
// every lamp dark (the frames of its steps point at them), and its lamp picture lights
// one step's lamp a frame, nothing else.
TEST (Artwork, SelectorsPointAtTheirPositionAndLightItsLamp)
{
    // The lamps lie outside the pointer's ring of 42 to 60, so the two are measured separately on
    // one frame.
    const auto lampRing = [] (const juce::Image& frame) { return angleOfPixels (frame, 80.0f, 92.0f, isLitAmber); };
    const auto stepAngle = [] (int step, int steps) { return -135.0 + 270.0 * step / (steps - 1); };

    const auto plate = load ("plate.png");
    ASSERT_TRUE (plate.isValid());
    for (int i = 0; i < 5; ++i)
    {
        const auto frame = frameOf (plate, 5, i);
        EXPECT_NEAR (angleOfPixels (frame, 42.0f, 60.0f, isPointerWhite), stepAngle (i, 5), 4.0) << "Plate frame " << i;
        EXPECT_NEAR (lampRing (frame), stepAngle (i, 5), 4.0) << "Plate frame " << i;
    }

    const auto time = load ("time.png");
    const auto lamps = load ("time_lamps.png");
    ASSERT_TRUE (time.isValid() && lamps.isValid());
    // Seven steps over 121 frames fall 20 frames apart, so steps of 10 visit each step's frame and
    // the midpoints between them.
    for (int k = 0; k < 121; k += 10)
        EXPECT_TRUE (std::isnan (lampRing (frameOf (time, 121, k)))) << "Time frame " << k << " lights a lamp";
    for (int i = 0; i < 7; ++i)
    {
        const auto frame = frameOf (lamps, 7, i);
        EXPECT_NEAR (lampRing (frame), stepAngle (i, 7), 4.0) << "lamp frame " << i;
        // This is the middle of the 200 by 205 frame, which must stay fully transparent so that
        // the lamp picture hides no knob beneath it.
        EXPECT_EQ (frame.getPixelAt (100, 102).getAlpha(), 0) << "lamp frame " << i;
    }
}

TEST (Artwork, MeterFillsLeftToRightGreenToRed)
{
    const auto strip = load ("meter.png");
    ASSERT_TRUE (strip.isValid());
    constexpr int frames = 147;

    // Counts bright pixels along row 9, halfway down the 18-row frame.
    auto litColumns = [&] (int index)
    {
        const auto frame = frameOf (strip, frames, index);
        int lit = 0;
        for (int x = 0; x < frame.getWidth(); ++x)
            if (frame.getPixelAt (x, 9).getBrightness() > 0.6f)
                ++lit;
        return lit;
    };

    EXPECT_EQ (litColumns (0), 0);
    // Equal counts are allowed, since a step need not light a new column; only a shrinking bar
    // fails.
    for (int i = 1; i < frames; ++i)
        EXPECT_GE (litColumns (i), litColumns (i - 1)) << "frame " << i;
    EXPECT_GT (litColumns (73), litColumns (0));
    EXPECT_GT (litColumns (146), litColumns (73));

    // Half-way lights about half the bar; the full frame reaches the right end.
    const auto full = frameOf (strip, frames, 146);
    const auto half = litColumns (73);
    EXPECT_NEAR (half, litColumns (146) / 2, 8);
    // Both samples sit four pixels in from their end of the 344-pixel bar.
    const auto left = full.getPixelAt (4, 9), right = full.getPixelAt (339, 9);
    EXPECT_GT (left.getGreen(), left.getRed()); // green end
    EXPECT_GT (right.getRed(), right.getGreen() + 60); // red end
    EXPECT_GT (right.getBrightness(), 0.6f);
}

TEST (Artwork, LampsAreDarkAboveAndLitBelow)
{
    for (const auto* name : { "clipping.png", "bypass_button.png", "modulation_button.png" })
    {
        SCOPED_TRACE (name);
        const auto image = load (name);
        ASSERT_TRUE (image.isValid());
        const auto off = frameOf (image, 2, 0), on = frameOf (image, 2, 1);
        // Counts opaque, strongly coloured, bright pixels. The dark frame must have none, while
        // the lit one needs more than 20, so a few stray pixels are not enough.
        auto saturatedBright = [] (const juce::Image& half)
        {
            int n = 0;
            for (int y = 0; y < half.getHeight(); ++y)
                for (int x = 0; x < half.getWidth(); ++x)
                {
                    const auto c = half.getPixelAt (x, y);
                    n += (c.getAlpha() > 200 && c.getSaturation() > 0.4f && c.getBrightness() > 0.8f) ? 1 : 0;
                }
            return n;
        };
        EXPECT_EQ (saturatedBright (off), 0);
        EXPECT_GT (saturatedBright (on), 20);
    }
    EXPECT_GT (meanBrightness (frameOf (load ("clipping.png"), 2, 1)),
               meanBrightness (frameOf (load ("clipping.png"), 2, 0)));
}

TEST (Artwork, OverlaysDimTheWindowAroundAnOpaqueCentredPanel)
{
    for (const auto* name : { "save_user_preset_window.png", "delete_user_preset_window.png" })
    {
        SCOPED_TRACE (name);
        const auto image = load (name);
        ASSERT_TRUE (image.isValid());
        // Integer division drops the half pixel: (1826 - 1023) / 2 is 401, not 401.5.
        const juce::Rectangle<int> panel ((1826 - 1023) / 2, (1018 - 628) / 2, 1023, 628);
        EXPECT_EQ (panel.getPosition(), juce::Point<int> (401, 195));

        // Opaque across the panel (its rounded corners aside).
        const auto inside = panel.reduced (12);
        // Samples a grid of every seventh pixel, and ASSERT stops at the first failure instead of
        // reporting thousands.
        for (int y = inside.getY(); y < inside.getBottom(); y += 7)
            for (int x = inside.getX(); x < inside.getRight(); x += 7)
                ASSERT_EQ (image.getPixelAt (x, y).getAlpha(), 255) << x << ", " << y;

        // Translucent grey all round it.
        for (const auto& p : { juce::Point<int> (5, 5), juce::Point<int> (200, 500), juce::Point<int> (1700, 900),
                               juce::Point<int> (913, 100), juce::Point<int> (913, 900) })
        {
            const auto c = image.getPixelAt (p.x, p.y);
            // Alpha 217 of 255 is about 85 percent cover.
            EXPECT_NEAR (c.getAlpha(), 217, 6) << p.toString();
            EXPECT_LT (c.getSaturation(), 0.2f);
        }
    }
}

// Two fresh runs must agree, which exposes output that varies by time or chance, and must also
// equal the built pictures, which exposes stale ones after the generator or font changes.
TEST (Artwork, GeneratorWritesTheSameBytesEveryRun)
{
    ScratchFolder first, second;
    const auto run = [] (const juce::File& folder)
    {
        juce::ChildProcess process;
        const juce::StringArray command { ORVEX_ARTWORK_TOOL, folder.getFullPathName(), ORVEX_ARTWORK_FONT };
        // With no stream flags the output is not captured, so there is no pipe to drain while
        // waiting.
        if (! process.start (command, 0))
            return false;
        process.waitForProcessToFinish (120000);
        return process.getExitCode() == 0;
    };
    ASSERT_TRUE (run (first.folder));
    ASSERT_TRUE (run (second.folder));

    for (const auto& p : pictures)
    {
        SCOPED_TRACE (p.name);
        juce::MemoryBlock a, b, built;
        ASSERT_TRUE (first.folder.getChildFile (p.name).loadFileAsData (a));
        ASSERT_TRUE (second.folder.getChildFile (p.name).loadFileAsData (b));
        ASSERT_TRUE (imageFolder.getChildFile (p.name).loadFileAsData (built));
        EXPECT_TRUE (a == b);
        EXPECT_TRUE (a == built);
    }
}

// The tool must report failure through its exit code and leave no background picture behind.
TEST (Artwork, GeneratorRefusesAMissingFont)
{
    ScratchFolder scratch;
    juce::ChildProcess process;
    ASSERT_TRUE (process.start (juce::StringArray { ORVEX_ARTWORK_TOOL, scratch.folder.getFullPathName(),
                                                    "/nonexistent/font.ttf" },
                                0));
    process.waitForProcessToFinish (30000);
    EXPECT_NE (process.getExitCode(), 0u);
    EXPECT_FALSE (scratch.folder.getChildFile ("background.png").exists());
}
