#pragma once

#include "editor/FailureLine.h"
#include "editor/Style.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

// The save-preset overlay: covers the whole canvas with a dimmed picture and a
// centred panel holding the name field and the SAVE and CANCEL buttons. It
// opens fresh each time, with the given name selected in the field and the
// focus in it. A click on the dimmed surround, CANCEL or Escape closes it;
// SAVE or Return asks for the save through onSave. A refused or failed save is
// reported on one line in the panel; a name that would replace a preset turns
// the panel into a question, with the SAVE button reading REPLACE, until the
// name changes.
class SaveOverlay : public juce::Component, private juce::ComponentMovementWatcher
{
public:
    SaveOverlay();
    ~SaveOverlay() override;

    void open (const juce::String& name);
    void close();

    // Asks whether to replace the preset of that name; the next SAVE confirms.
    void askToReplace (const juce::String& name);
    bool isAskingToReplace() const noexcept { return question.isVisible(); }

    std::function<void()> onSave;

    void paint (juce::Graphics&) override;
    void resized() override;
    void mouseDown (const juce::MouseEvent&) override;
    bool keyPressed (const juce::KeyPress&) override;

    Style<1> style; // the skin font and the text field's colours
    juce::TextEditor nameEditor;
    juce::ImageButton confirmButton { "SAVE" };
    juce::ImageButton cancelButton { "CANCEL" };
    FailureLine failureLine { style.getFont() };
    juce::Label question { "QUESTION", {} };

private:
    using juce::ComponentMovementWatcher::componentMovedOrResized;
    using juce::ComponentMovementWatcher::componentVisibilityChanged;
    void componentMovedOrResized (bool, bool) override {}
    void componentPeerChanged() override {}
    void componentVisibilityChanged() override;
    void stopAsking();

    juce::Image background;
    juce::Image saveImage;
    juce::Image replaceImage;
    juce::Image cancelImage;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SaveOverlay)
};
