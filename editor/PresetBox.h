#pragma once

#include "presets/PresetManager.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <vector>

// The preset box: every preset in menu order (INITIALIZE, the factory presets
// with each category as a submenu, then the user presets likewise) and the
// current preset's name, marked " *" while the parameters differ from it (the
// entry in the menu carries the mark too). Without a current preset it shows
// INITIALIZE, the default settings, except right after the current preset was
// deleted, when it shows none. Choosing an entry, the shown one too, asks for
// it through onChoose; the box shows whatever the preset manager then calls
// current.
class PresetBox : public juce::ComboBox, private juce::Timer
{
public:
    explicit PresetBox (orvex::PresetManager&);

    // Lists the presets again (after a save or a delete) and shows the current one.
    void refresh();
    // Shows the preset manager's current preset and its mark.
    void showCurrent();
    // Shows no preset until one is current again.
    void showNothing();

    // The entries in menu order; an entry's item identifier is its position + 1.
    const std::vector<orvex::PresetEntry>& entries() const noexcept { return presets; }
    // Position of the current preset among the entries; -1 when there is none.
    int currentPosition() const;

    // Called with the position of the entry the user chose.
    std::function<void (int)> onChoose;

    void showPopup() override;

private:
    void timerCallback() override;
    juce::Label* textLabel() const;
    int positionToShow() const;

    orvex::PresetManager& presetManager;
    std::vector<orvex::PresetEntry> presets;
    int markedId = 0;
    bool currentDeleted = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PresetBox)
};
