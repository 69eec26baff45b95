#pragma once

#include "editor/FailureLine.h"
#include "editor/Style.h"

#include <juce_gui_basics/juce_gui_basics.h>

// The delete-preset overlay: covers the whole canvas with a dimmed picture and
// a centred panel naming the preset, with the DELETE and CANCEL buttons. A
// click on the dimmed surround or Escape closes it; Return is DELETE. A failed
// delete is reported on one line in the panel.
class DeleteOverlay : public juce::Component
{
public:
    DeleteOverlay();
    ~DeleteOverlay() override;

    void paint (juce::Graphics&) override;
    void resized() override;
    void mouseDown (const juce::MouseEvent&) override;
    void visibilityChanged() override;
    bool keyPressed (const juce::KeyPress&) override;

    Style<1> style; // the skin font and the text field's colours
    juce::Label presetNameLabel { "PRESETNAME", {} };
    juce::ImageButton confirmButton { "DELETE" };
    juce::ImageButton cancelButton { "CANCEL" };
    FailureLine failureLine { style.getFont() };

private:
    juce::Image background;
    juce::Image deleteImage;
    juce::Image cancelImage;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (DeleteOverlay)
};
