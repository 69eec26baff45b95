#pragma once

#include "editor/ControlPanel.h"
#include "editor/OrvexPlateEditor.h"
#include "plugin/OrvexPlateProcessor.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>
#include <vector>

namespace EditorTest
{
// Runs the message loop for the given time (async updates, clicks, repaints).
void pumpMessages (int milliseconds);

// The component painted on its own at its natural size, on a transparent ground.
juce::Image paintAlone (juce::Component&);

// True when two equally sized areas of two images hold the same pixels.
bool samePixels (const juce::Image& a, juce::Rectangle<int> areaA, const juce::Image& b, juce::Point<int> originB);

// The frames of a filmstrip (frames of the given height, top to bottom) whose
// pixels equal the given area of a painted image.
std::vector<int> matchingFrames (const juce::Image& painted, juce::Rectangle<int> area, const juce::Image& filmstrip,
                                 int frameHeight);

// The editor's settings file in the (temporary) home folder.
juce::File settingsFile();

// Writes the remembered width as the settings file would hold it; an empty
// text removes the file.
void storeWidthText (const juce::String& text);

// A processor and its editor, built as a host builds them.
struct OpenEditor
{
    OpenEditor();
    ~OpenEditor();

    ControlPanel& panel() const;
    juce::Component& childWithId (const juce::String& id) const;
    juce::Component& child (int index) const;

    std::unique_ptr<OrvexPlateProcessor> processor;
    std::unique_ptr<OrvexPlateEditor> editor;
};
} // namespace EditorTest
