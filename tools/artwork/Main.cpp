// Draws every picture of the editor's skin and writes them as PNG files.
//
//   orvex_artwork <output folder> <font file> [--preview <png file>]
//
// With --preview it also composes the pictures into one sheet to look at.
// The output is the same, byte for byte, on every run.

#include "Background.h"
#include "Buttons.h"
#include "Knobs.h"
#include "Meter.h"
#include "Overlays.h"
#include "Palette.h"
#include "PresetBar.h"
#include "Preview.h"
#include "Text.h"

#include "editor/Geometry.h"

#include <juce_core/juce_core.h>
#include <juce_graphics/juce_graphics.h>

#include <functional>
#include <iostream>
#include <utility>
#include <vector>

namespace
{
// Writes one picture into the folder, replacing a file of the same name. Returns false if the file
// cannot be opened, the encoder fails or the stream has reported an error.
bool writePng (const juce::File& folder, const juce::String& name, const juce::Image& image)
{
    const auto file = folder.getChildFile (name);
    // FileOutputStream appends to an existing file, so without this a second run would put the new
    // picture behind the old one.
    file.deleteFile();
    juce::FileOutputStream stream (file);
    if (! stream.openedOk())
        return false;
    juce::PNGImageFormat png;
    return png.writeImageToStream (image, stream) && stream.getStatus().wasOk();
}
} // namespace

// Frees the typeface and the framework's font caches on the way out.
struct Shutdown
{
    ~Shutdown()
    {
        // Our own hold on the typeface goes first, then the framework deletes its remaining
        // shutdown objects.
        artwork::Text::releaseTypeface();
        juce::DeletedAtShutdown::deleteAll();
    }
};

int main (int argc, char* argv[])
{
    // Stays the first local: locals are destroyed in reverse order, so its clean-up runs after the
    // picture table is gone, and on every return path.
    const Shutdown shutdown;

    // Only three or five arguments, program name included, are accepted. `--preview` without a
    // file name gives a count of 4 and ends in the usage text with exit code 2; later failures
    // give 1.
    const auto withPreview = argc == 5 && juce::String (argv[3]) == "--preview";
    if (argc != 3 && ! withPreview)
    {
        std::cerr << "usage: orvex_artwork <output folder> <font file> [--preview <png file>]\n";
        return 2;
    }

    // getChildFile resolves a relative path against the working directory and takes an absolute
    // one as it is.
    const juce::File folder (juce::File::getCurrentWorkingDirectory().getChildFile (argv[1]));
    const juce::File fontFile (juce::File::getCurrentWorkingDirectory().getChildFile (argv[2]));
    // Must come before any drawing, because the pictures with words need the typeface.
    if (! artwork::Text::loadTypeface (fontFile))
    {
        std::cerr << "cannot load the font " << fontFile.getFullPathName() << "\n";
        return 1;
    }
    // Also succeeds when the folder already exists, so repeated runs can use the same one.
    if (! folder.createDirectory())
    {
        std::cerr << "cannot create " << folder.getFullPathName() << "\n";
        return 1;
    }

    using namespace artwork;
    namespace geometry = orvex::geometry;
    using Icon = presetbar::Icon;
    // Pairs each file name with a function rather than an image, so nothing is drawn until the
    // loop reaches it. The fixed seeds differ from knob to knob; a new seed changes that knob's
    // cap rings. time.png and time_lamps.png must keep the same knob and lamp count, or their
    // lamps would not line up.
    const std::vector<std::pair<const char*, std::function<juce::Image()>>> pictures {
        { "background.png", [] { return background::faceplate(); } },
        { "bypass_button.png", [] { return buttons::stateButton ("BYPASS", palette::red); } },
        { "cancel_button.png", [] { return buttons::dialogButton ("CANCEL", juce::Colour (0xff76787d)); } },
        { "clipping.png", [] { return meter::clipLamp(); } },
        { "delete_button.png", [] { return buttons::dialogButton ("DELETE", palette::red); } },
        { "delete_icon.png", [] { return presetbar::icon (Icon::remove); } },
        { "delete_user_preset_window.png", [] { return overlays::deletePresetWindow(); } },
        { "drive.png", [] { return knobs::rotaryStrip (geometry::driveKnob, geometry::driveFrames, false, 0xd1e0001); } },
        { "input_output_slider.png", [] { return knobs::rotaryStrip (geometry::gainKnob, geometry::gainFrames, true, 0xd1e0002); } },
        { "meter.png", [] { return meter::levelStrip(); } },
        { "mix.png", [] { return knobs::rotaryStrip (geometry::mixKnob, geometry::mixFrames, false, 0xd1e0003); } },
        { "modulation_button.png", [] { return buttons::stateButton ("MODULATE", palette::accent); } },
        { "plate.png", [] { return knobs::selectorStrip (geometry::selectorKnob, geometry::plateFrames, 0xd1e0004); } },
        { "preset_dropdown.png", [] { return presetbar::dropdown(); } },
        { "preset_left_button.png", [] { return presetbar::icon (Icon::previous); } },
        { "preset_right_button.png", [] { return presetbar::icon (Icon::next); } },
        { "replace_button.png", [] { return buttons::dialogButton ("REPLACE", palette::accent); } },
        { "save_button.png", [] { return buttons::dialogButton ("SAVE", palette::accent); } },
        { "save_icon.png", [] { return presetbar::icon (Icon::save); } },
        { "save_user_preset_window.png", [] { return overlays::savePresetWindow(); } },
        { "small.png", [] { return knobs::rotaryStrip (geometry::smallKnob, geometry::smallKnobFrames, false, 0xd1e0005); } },
        { "time.png", [] { return knobs::turningSelectorStrip (geometry::selectorKnob, geometry::timeLampFrames, geometry::timeFrames, 0xd1e0006); } },
        { "time_lamps.png", [] { return knobs::selectorLamps (geometry::selectorKnob, geometry::timeLampFrames); } },
    };

    for (const auto& [name, draw] : pictures)
    {
        // The image lives only for this test, so one finished picture is held at a time. The first
        // failure ends the run, and files already written stay in the folder.
        if (! writePng (folder, name, draw()))
        {
            std::cerr << "cannot write " << name << "\n";
            return 1;
        }
    }

    // Runs after the loop, when the folder holds the full set. argv[4] is read only if withPreview
    // is true, which guarantees five arguments.
    if (withPreview
        && ! preview::write (folder, juce::File::getCurrentWorkingDirectory().getChildFile (argv[4])))
    {
        std::cerr << "cannot write the preview\n";
        return 1;
    }
    return 0;
}
