#pragma once

#include "editor/FailureLine.h"
#include "editor/Style.h"

#include <juce_gui_basics/juce_gui_basics.h>

// The save-preset overlay: covers the whole canvas with a dimmed picture and a
// centred panel holding the name field and the SAVE and CANCEL buttons. A
// click on the dimmed surround closes it; showing it puts the focus in the
// name field. A refused or failed save is reported on one line in the panel.
class SaveOverlay : public juce::Component, private juce::ComponentMovementWatcher
{
public:
    SaveOverlay();
    ~SaveOverlay() override;

    void paint (juce::Graphics&) override;
    void resized() override;
    void mouseDown (const juce::MouseEvent&) override;

    Style<1> style; // the skin font and the text field's colours
    juce::TextEditor nameEditor;
    juce::ImageButton confirmButton { "SAVE" };
    juce::ImageButton cancelButton { "CANCEL" };
    FailureLine failureLine { style.getFont() };

private:
    using juce::ComponentMovementWatcher::componentMovedOrResized;
    using juce::ComponentMovementWatcher::componentVisibilityChanged;
    void componentMovedOrResized (bool, bool) override {}
    void componentPeerChanged() override {}
    void componentVisibilityChanged() override;

    juce::Image background;
    juce::Image saveImage;
    juce::Image cancelImage;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SaveOverlay)
};
