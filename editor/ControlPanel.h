#pragma once

#include "catalogue/ParameterTable.h"
#include "editor/Clip.h"
#include "editor/DeleteOverlay.h"
#include "editor/GainMeter.h"
#include "editor/Geometry.h"
#include "editor/Knob.h"
#include "editor/PresetBox.h"
#include "editor/SaveOverlay.h"
#include "editor/ValueEntry.h"
#include "editor/StateButton.h"
#include "editor/Style.h"
#include "editor/TimeSelectorStyle.h"

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <array>
#include <memory>

class OrvexPlateProcessor;

namespace orvex
{
class PresetManager;
}

// The design canvas: the background picture with every control at a fixed
// position. It is laid out once in canvas pixels; the editor scales it as a
// whole. Member order matters: members go in reverse, so the attachments are
// dropped first and the looks outlive every control that uses them.
class ControlPanel : public juce::Component
{
public:
    explicit ControlPanel (OrvexPlateProcessor&);
    ~ControlPanel() override;

    void paint (juce::Graphics&) override;
    void resized() override;
    // Clicks on the panel itself: a selector's step lamp or printed name selects that step.
    void mouseDown (const juce::MouseEvent&) override;

    // The editor settings store; the editor keeps its window width here.
    juce::PropertiesFile& getSettings() noexcept { return *settingsFile; }

    static juce::PropertiesFile::Options settingsOptions();

private:
    using SliderAttachment = juce::AudioProcessorValueTreeState::SliderAttachment;
    using ButtonAttachment = juce::AudioProcessorValueTreeState::ButtonAttachment;

    // Every knob of the panel with the parameter it turns: the one list of them.
    static constexpr std::size_t numKnobs = 10;
    std::array<std::pair<orvex::Parameter, Knob*>, numKnobs> knobs() noexcept;

    void initialiseControls();
    void attachParameters();
    void addChildren();
    void openValueEntry (Knob&);

    // The preset bar and its overlays (PresetBar.cpp).
    void initialisePresetBar();
    void loadPresetAt (int position);
    void stepPreset (int direction);
    void openSaveOverlay();
    void saveNamedPreset();
    void openDeleteOverlay();
    void deleteCurrentPreset();

    OrvexPlateProcessor& processor;
    juce::Image background;

    Style<orvex::geometry::gainFrames> inputOutputStyle;
    Style<orvex::geometry::plateFrames> plateStyle;
    TimeSelectorStyle timeStyle;
    Style<orvex::geometry::driveFrames> driveStyle;
    Style<orvex::geometry::mixFrames> mixStyle;
    Style<orvex::geometry::smallKnobFrames> smallKnobStyle;
    Style<1> presetBoxStyle;

    StateButton bypassButton;
    juce::ImageButton saveButton { "Save" };
    juce::ImageButton deleteButton { "Delete" };
    juce::ImageButton previousButton { "Left" };
    juce::ImageButton nextButton { "Right" };
    StateButton modulateButton;

    Knob inputGainKnob;
    Knob outputGainKnob;

    juce::ToggleButton versionToggle;
    juce::Label versionLabel { "Version Number" };

    Knob plateKnob;
    Knob mixKnob;
    Knob timeKnob;
    Knob preDelayKnob;
    Knob driveKnob;
    Knob highpassKnob;
    Knob lowpassKnob;
    Knob widthKnob;

    juce::Image saveIcon;
    juce::Image deleteIcon;
    juce::Image previousIcon;
    juce::Image nextIcon;

    GainMeter inputMeter;
    GainMeter outputMeter;

    // The processor's preset manager, which the preset bar lists, loads, saves and deletes through.
    orvex::PresetManager* presetManager;
    PresetBox presetBox;

    Clip inputClip;
    Clip outputClip;

    std::unique_ptr<juce::PropertiesFile> settingsFile;

    SaveOverlay saveOverlay;
    DeleteOverlay deleteOverlay;
    // A child only while open, after the overlays.
    ValueEntry valueEntry { presetBoxStyle.getFont() };

    std::array<std::unique_ptr<ButtonAttachment>, 2> buttonAttachments;
    std::array<std::unique_ptr<SliderAttachment>, numKnobs> knobAttachments;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ControlPanel)
};
