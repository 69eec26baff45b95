/*
 * Gives the editor tests a way to run the message loop, paint a component into an image, compare
 * pixels and open a processor with its editor. Images from paintAlone go to samePixels, which
 * matchingFrames calls once per frame. The settings file links storeWidthText to the editor, so a
 * test stores its width before it constructs OpenEditor.
 */
#include "EditorTestSupport.h"

#include <gtest/gtest.h>

namespace juce
{
// The Linux message loop's single step (juce_events); modal loops are off in this project.
bool dispatchNextMessageOnSystemQueue (bool returnIfNoPendingMessages);
} // namespace juce

namespace EditorTest
{
void pumpMessages (int milliseconds)
{
    const auto end = juce::Time::getMillisecondCounter() + static_cast<juce::uint32> (milliseconds);
    // Passing true makes the step return when the queue is empty; a blocking step could wait past
    // the end time. The sleep then keeps an idle wait from spinning.
    while (juce::Time::getMillisecondCounter() < end)
        if (! juce::dispatchNextMessageOnSystemQueue (true))
            juce::Thread::sleep (1);
}

juce::Image paintAlone (juce::Component& component)
{
    // An unsized component still gets a 1 x 1 image, because juce::Image needs positive
    // dimensions.
    juce::Image image (juce::Image::ARGB, juce::jmax (1, component.getWidth()), juce::jmax (1, component.getHeight()), true);
    juce::Graphics g (image);
    component.paintEntireComponent (g, false);
    return image;
}

bool samePixels (const juce::Image& a, juce::Rectangle<int> areaA, const juce::Image& b, juce::Point<int> originB)
{
    if (! a.getBounds().contains (areaA) || ! b.getBounds().contains (areaA.withPosition (originB)))
        return false;

    const juce::Image::BitmapData pixelsA (a, juce::Image::BitmapData::readOnly);
    const juce::Image::BitmapData pixelsB (b, juce::Image::BitmapData::readOnly);
    for (int y = 0; y < areaA.getHeight(); ++y)
        for (int x = 0; x < areaA.getWidth(); ++x)
            if (pixelsA.getPixelColour (areaA.getX() + x, areaA.getY() + y).getARGB()
                != pixelsB.getPixelColour (originB.x + x, originB.y + y).getARGB())
                return false;
    return true;
}

std::vector<int> matchingFrames (const juce::Image& painted, juce::Rectangle<int> area, const juce::Image& filmstrip,
                                 int frameHeight)
{
    std::vector<int> frames;
    // A partial frame at the bottom is left out, and the search goes on after a match because
    // frames can look alike.
    for (int k = 0; (k + 1) * frameHeight <= filmstrip.getHeight(); ++k)
        if (samePixels (painted, area, filmstrip, { 0, k * frameHeight }))
            frames.push_back (k);
    return frames;
}

juce::File settingsFile()
{
    return juce::File ("~/Quillmar Audio/Orvex Plate/Orvex Plate.settings");
}

void storeWidthText (const juce::String& text)
{
    const auto file = settingsFile();
    // PropertiesFile loads what is already on disk, so the old file goes first.
    file.deleteFile();
    if (text.isEmpty())
        return;

    juce::PropertiesFile settings (file, ControlPanel::settingsOptions());
    settings.setValue ("width", text);
    ASSERT_TRUE (settings.save());
}

OpenEditor::OpenEditor() : processor (std::make_unique<OrvexPlateProcessor>())
{
    auto* created = processor->createEditorIfNeeded();
    editor.reset (dynamic_cast<OrvexPlateEditor*> (created));
    // An editor of another type is deleted here, since the unique_ptr did not take it; editor then
    // stays null.
    if (editor == nullptr)
        delete created;
}

OpenEditor::~OpenEditor()
{
    // The processor has to drop its pointer to the active editor before that editor is destroyed.
    if (editor != nullptr)
        processor->editorBeingDeleted (editor.get());
    editor.reset();
}

ControlPanel& OpenEditor::panel() const
{
    for (auto* c : editor->getChildren())
        if (auto* window = dynamic_cast<ControlPanel*> (c))
            return *window;
    throw std::runtime_error ("the editor has no control panel");
}

juce::Component& OpenEditor::childWithId (const juce::String& id) const
{
    if (auto* c = panel().findChildWithID (id))
        return *c;
    throw std::runtime_error (("no child with identifier " + id).toStdString());
}

juce::Component& OpenEditor::child (int index) const
{
    if (auto* c = panel().getChildComponent (index))
        return *c;
    throw std::runtime_error ("no such child");
}
} // namespace EditorTest
