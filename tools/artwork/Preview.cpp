/*
 * Assembles finished pictures from a folder into one PNG for checking by eye. write loads
 * everything up front through Sheet and stops if a picture failed to load. It then paints the main
 * window at full size, places it on a taller sheet, and adds two half-size copies below it, each
 * with a dialog laid over. The strips are cut by the same geometry constants that give the
 * positions, so pictures and constants have to agree.
 */
#include "Preview.h"

#include "Text.h"

#include "editor/Geometry.h"

#include <juce_graphics/juce_graphics.h>

namespace geometry = orvex::geometry;

namespace artwork::preview
{
namespace
{
// Loads pictures from one folder and remembers whether all of them were valid, so the caller can
// test once after the last load.
struct Sheet
{
    juce::File folder;
    bool complete = true;

    juce::Image load (const char* name)
    {
        auto image = juce::ImageFileFormat::loadFrom (folder.getChildFile (name));
        // Once false, this stays false, whatever loads later.
        complete = complete && image.isValid();
        return image;
    }
};

// Copies one frame at its natural size from a strip of equal frames stacked vertically. The index
// counts from 0 and has to stay below frames: with frames 40 pixels high, index 2 reads from row
// 80.
void frame (juce::Graphics& g, const juce::Image& strip, int frames, int index, const geometry::Place& place)
{
    const auto h = strip.getHeight() / frames;
    g.drawImage (strip, place.x, place.y, strip.getWidth(), h, 0, index * h, strip.getWidth(), h);
}

// Maps 0 to the first frame and 1 to the last, rounding down between: 0.354 of 101 frames gives
// 35. The proportion has to lie within 0 to 1.
int frameAt (float proportion, int frames)
{
    return (int) (proportion * (float) (frames - 1));
}
} // namespace

// The typeface has to be loaded through Text before this call, because the preset label is drawn
// as text.
bool write (const juce::File& pictures, const juce::File& destination)
{
    Sheet sheet { pictures };
    const auto background = sheet.load ("background.png");
    const auto small = sheet.load ("small.png");
    const auto mix = sheet.load ("mix.png");
    const auto drive = sheet.load ("drive.png");
    const auto time = sheet.load ("time.png");
    const auto timeLamps = sheet.load ("time_lamps.png");
    const auto plate = sheet.load ("plate.png");
    const auto gain = sheet.load ("input_output_slider.png");
    const auto meter = sheet.load ("meter.png");
    const auto clip = sheet.load ("clipping.png");
    const auto bypass = sheet.load ("bypass_button.png");
    const auto modulate = sheet.load ("modulation_button.png");
    const auto dropdown = sheet.load ("preset_dropdown.png");
    const auto left = sheet.load ("preset_left_button.png");
    const auto right = sheet.load ("preset_right_button.png");
    const auto saveIcon = sheet.load ("save_icon.png");
    const auto deleteIcon = sheet.load ("delete_icon.png");
    const auto saveOverlay = sheet.load ("save_user_preset_window.png");
    const auto deleteOverlay = sheet.load ("delete_user_preset_window.png");
    const auto saveButton = sheet.load ("save_button.png");
    const auto cancelButton = sheet.load ("cancel_button.png");
    const auto deleteButton = sheet.load ("delete_button.png");
    // Leaving here, before the destination is touched, keeps an earlier preview file in place when
    // a picture is missing.
    if (! sheet.complete)
        return false;

    using namespace geometry;
    juce::Image window (juce::Image::RGB, canvasWidth, canvasHeight, true);
    {
        juce::Graphics g (window);
        g.drawImageAt (background, 0, 0);

        // Local images such as time, plate and mix hide the geometry entries of the same name, so
        // those positions need the geometry prefix.
        frame (g, time, timeFrames, 2 * timeFramesPerStep, geometry::time);
        frame (g, timeLamps, timeLampFrames, 2, geometry::time);
        frame (g, plate, plateFrames, 2, geometry::plate);
        frame (g, mix, mixFrames, frameAt (0.3f, mixFrames), geometry::mix);
        frame (g, small, smallKnobFrames, frameAt (0.354f, smallKnobFrames), preDelay); // 2.8 ms
        frame (g, small, smallKnobFrames, frameAt (0.5f, smallKnobFrames), width);
        frame (g, small, smallKnobFrames, frameAt (0.0f, smallKnobFrames), highpass);
        frame (g, small, smallKnobFrames, frameAt (1.0f, smallKnobFrames), lowpass);
        frame (g, drive, driveFrames, frameAt (0.25f, driveFrames), geometry::drive);
        frame (g, gain, gainFrames, frameAt (0.5f, gainFrames), inputGain);
        frame (g, gain, gainFrames, frameAt (0.8f, gainFrames), outputGain);

        // One strip serves both meters and both of their bars; dy moves the bar down within the
        // meter, and index picks the frame to show.
        const auto bar = [&] (const Place& m, int dy, int index)
        { g.drawImage (meter, m.x, m.y + dy, m.w, meterBarHeight, 0, index * meterBarHeight, m.w, meterBarHeight); };
        bar (inputMeter, 0, 110);
        bar (inputMeter, meterRightBarY, 96);
        bar (outputMeter, 0, 146);
        bar (outputMeter, meterRightBarY, 131);
        // The input lamp takes the dark upper half of the picture and the output lamp the lit
        // lower half, so both states can be seen.
        g.drawImage (clip, inputClip.x, inputClip.y, 26, 26, 0, 0, 26, 26);
        g.drawImage (clip, outputClip.x, outputClip.y, 26, 26, 0, 26, 26, 26);

        // State buttons: off (upper half) and on (lower half), centred in their bounds.
        g.drawImage (bypass, bypassButton.x + 12, bypassButton.y + 4, 129, 50, 0, 0, 129, 50);
        g.drawImage (modulate, modulateButton.x + 12, modulateButton.y + 4, 129, 50, 0, 50, 129, 50);

        g.drawImageAt (dropdown, presetBox.x, presetBox.y);
        Text::Style label;
        label.height = 32.0f;
        label.colour = juce::Colours::white;
        // The text area runs from 7 to 691 pixels into the box, ending where the drop arrow's area
        // begins.
        Text::draw (g, "INITIALIZE", { (float) presetBox.x + 7.0f, (float) presetBox.y + 1.0f, 684.0f, 62.0f }, label);
        g.drawImageAt (left, previousButton.x, previousButton.y);
        g.drawImageAt (right, nextButton.x, nextButton.y);
        g.drawImageAt (saveIcon, geometry::saveButton.x, geometry::saveButton.y);
        g.drawImageAt (deleteIcon, geometry::deleteButton.x, geometry::deleteButton.y);
    }

    // The control panel, then the two overlays over it at half size below.
    juce::Image sheetImage (juce::Image::RGB, canvasWidth, canvasHeight + canvasHeight / 2, true);
    juce::Graphics g (sheetImage);
    g.fillAll (juce::Colours::grey);
    g.drawImageAt (window, 0, 0);

    const auto overlay = [&] (const juce::Image& picture, const juce::Image& confirm, int x)
    {
        // A plain copy of a juce::Image shares its pixels. Without createCopy the first dialog
        // would be painted into window and appear beneath the second.
        juce::Image shown = window.createCopy();
        {
            // The inner scope finishes painting on the copy before it is scaled down.
            juce::Graphics o (shown);
            o.drawImageAt (picture, 0, 0);
            o.drawImageAt (confirm, geometry::confirmButton.x, geometry::confirmButton.y);
            o.drawImageAt (cancelButton, geometry::cancelButton.x, geometry::cancelButton.y);
        }
        g.setImageResamplingQuality (juce::Graphics::highResamplingQuality);
        g.drawImage (shown, x, canvasHeight, canvasWidth / 2, canvasHeight / 2, 0, 0, canvasWidth, canvasHeight);
    };
    overlay (saveOverlay, saveButton, 0);
    overlay (deleteOverlay, deleteButton, canvasWidth / 2);

    // FileOutputStream appends to an existing file, so the old one is removed to keep the new PNG
    // from landing behind its data.
    destination.deleteFile();
    juce::FileOutputStream stream (destination);
    juce::PNGImageFormat png;
    // The result is also false when the destination cannot be opened or the PNG cannot be written.
    return stream.openedOk() && png.writeImageToStream (sheetImage, stream);
}
} // namespace artwork::preview
