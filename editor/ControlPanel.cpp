/*
 * Builds the plug-in's panel and joins its controls to the processor. The constructor attaches the
 * parameters, adds the children, then sets looks and behaviour, and leaves the preset bar to the
 * end. From then on a knob or switch reaches its parameter through its attachment, while meters
 * and lamps read the processor's level atomics directly. Clicks that land on the bare panel are
 * turned into selector steps, which take the same way through the knob. The knobs() list drives
 * attaching, value bubbles, typed entry and teardown, so a knob left out of it gets none of these.
 */
#include "editor/ControlPanel.h"

#include "editor/ButtonPicture.h"
#include "editor/SelectorSteps.h"
#include "plugin/ParameterLayout.h"
#include "plugin/OrvexPlateProcessor.h"

#include <BinaryData.h>

namespace
{
// How long a value bubble stays after the pointer stops moving on a knob.
constexpr int bubbleMilliseconds = 2000;
// A selector takes drags on its body and a little round it, short of its lamps.
constexpr float selectorBodyMargin = 8.0f;
// How near a step a drag of the Time selector comes before it rests on the step: a few
// pixels of travel either side.
constexpr double timeDetentReach = 0.05;

// The image cache hands back the already decoded picture when the same data is asked for again, so
// a second panel need not decode it anew.
juce::Image picture (const char* data, int size)
{
    return juce::ImageCache::getFromMemory (data, size);
}

// Pastes the name twice: ORVEX_PICTURE (mix_png) becomes picture (BinaryData::mix_png,
// BinaryData::mix_pngSize). It is undefined again after the constructor.
#define ORVEX_PICTURE(name) picture (BinaryData::name, BinaryData::name##Size)
} // namespace

ControlPanel::ControlPanel (OrvexPlateProcessor& p)
    : processor (p),
      background (ORVEX_PICTURE (background_png)),
      inputOutputStyle (ORVEX_PICTURE (input_output_slider_png)),
      plateStyle (ORVEX_PICTURE (plate_png)),
      timeStyle (ORVEX_PICTURE (time_png), ORVEX_PICTURE (time_lamps_png)),
      driveStyle (ORVEX_PICTURE (drive_png)),
      mixStyle (ORVEX_PICTURE (mix_png)),
      smallKnobStyle (ORVEX_PICTURE (small_png)),
      presetBoxStyle (ORVEX_PICTURE (preset_dropdown_png)),
      bypassButton (ORVEX_PICTURE (bypass_button_png), true, false),
      modulateButton (ORVEX_PICTURE (modulation_button_png), true, false),
      saveIcon (ORVEX_PICTURE (save_icon_png)),
      deleteIcon (ORVEX_PICTURE (delete_icon_png)),
      previousIcon (ORVEX_PICTURE (preset_left_button_png)),
      nextIcon (ORVEX_PICTURE (preset_right_button_png)),
      inputMeter (p.inputLevel[0], p.inputLevel[1], &p.blocksProcessed),
      outputMeter (p.outputLevel[0], p.outputLevel[1], &p.blocksProcessed),
      presetManager (&p.presetManager),
      presetBox (p.presetManager),
      inputClip (p.inputLevel[0], p.inputLevel[1], &p.blocksProcessed),
      outputClip (p.outputLevel[0], p.outputLevel[1], &p.blocksProcessed),
      settingsFile (std::make_unique<juce::PropertiesFile> (settingsOptions()))
{
    attachParameters();
    addChildren();
    initialiseControls();
    initialisePresetBar();
}

#undef ORVEX_PICTURE

// Takes the looks off while controls and looks both still exist, so that no control refers to a
// look once the members start to go.
ControlPanel::~ControlPanel()
{
    for (const auto& entry : knobs())
        entry.second->setLookAndFeel (nullptr);
    presetBox.setLookAndFeel (nullptr);
}

// The array is built anew on each call, but the pointers are to the panel's own members and stay
// valid as long as it does. Keep numKnobs equal to the number of rows: a missing row would leave a
// null knob at the end, which the loops over this list would dereference.
std::array<std::pair<orvex::Parameter, Knob*>, ControlPanel::numKnobs> ControlPanel::knobs() noexcept
{
    using orvex::Parameter;
    return { {
        { Parameter::inputGain, &inputGainKnob },
        { Parameter::outputGain, &outputGainKnob },
        { Parameter::mix, &mixKnob },
        { Parameter::time, &timeKnob },
        { Parameter::preDelay, &preDelayKnob },
        { Parameter::drive, &driveKnob },
        { Parameter::lowpass, &lowpassKnob },
        { Parameter::highpass, &highpassKnob },
        { Parameter::width, &widthKnob },
        { Parameter::plate, &plateKnob },
    } };
}

// These fields decide where the settings file lies and what it is called, so changing one makes
// the panel start from a new, empty file. Being static, it needs no panel and can run in the
// constructor's initialiser list.
juce::PropertiesFile::Options ControlPanel::settingsOptions()
{
    juce::PropertiesFile::Options options;
    options.applicationName = JucePlugin_Name;
    options.folderName = JucePlugin_Manufacturer "/" JucePlugin_Name;
    options.filenameSuffix = "settings";
    options.osxLibrarySubFolder = "Application Support";
    options.storageFormat = juce::PropertiesFile::storeAsXML;
    return options;
}

void ControlPanel::attachParameters()
{
    namespace id = ParameterIds;
    auto& tree = processor.parameters;

    // Creating an attachment also sets the control to the parameter's current value, so the panel
    // opens showing the processor's state.
    buttonAttachments[0] = std::make_unique<ButtonAttachment> (tree, id::bypass, bypassButton);
    buttonAttachments[1] = std::make_unique<ButtonAttachment> (tree, id::modulate, modulateButton);

    // A knob carries its parameter's identifier: typed values and the host's question
    // which parameter lies under the mouse find the parameter by it.
    const auto list = knobs();
    for (size_t i = 0; i < list.size(); ++i)
    {
        const auto* parameterId = orvex::idOf (list[i].first);
        list[i].second->setComponentID (parameterId);
        knobAttachments[i] = std::make_unique<SliderAttachment> (tree, parameterId, *list[i].second);
    }
}

// The order is the stacking order, later children lying on top. The overlays come last so that
// they cover every control. The version toggle (x 846 to 979) lies over the left edge of its label
// (from x 966), so it gets the clicks where they overlap. Those added with addChildComponent start
// hidden.
void ControlPanel::addChildren()
{
    addAndMakeVisible (bypassButton);
    addAndMakeVisible (deleteButton);
    addAndMakeVisible (modulateButton);
    addAndMakeVisible (saveButton);
    addAndMakeVisible (plateKnob);
    addAndMakeVisible (widthKnob);
    addChildComponent (versionLabel);
    addAndMakeVisible (versionToggle);
    addAndMakeVisible (previousButton);
    addAndMakeVisible (nextButton);
    addAndMakeVisible (inputGainKnob);
    addAndMakeVisible (outputGainKnob);
    addAndMakeVisible (inputMeter);
    addAndMakeVisible (outputMeter);
    addAndMakeVisible (presetBox);
    addAndMakeVisible (inputClip);
    addAndMakeVisible (outputClip);
    addAndMakeVisible (mixKnob);
    addAndMakeVisible (timeKnob);
    addAndMakeVisible (preDelayKnob);
    addAndMakeVisible (driveKnob);
    addAndMakeVisible (highpassKnob);
    addAndMakeVisible (lowpassKnob);
    addChildComponent (saveOverlay);
    addChildComponent (deleteOverlay);
}

void ControlPanel::initialiseControls()
{
    inputGainKnob.setLookAndFeel (&inputOutputStyle);
    outputGainKnob.setLookAndFeel (&inputOutputStyle);
    for (auto* knob : { &preDelayKnob, &widthKnob, &highpassKnob, &lowpassKnob })
        knob->setLookAndFeel (&smallKnobStyle);
    mixKnob.setLookAndFeel (&mixStyle);
    timeKnob.setLookAndFeel (&timeStyle);
    driveKnob.setLookAndFeel (&driveStyle);
    plateKnob.setLookAndFeel (&plateStyle);
    presetBox.setLookAndFeel (&presetBoxStyle);

    // Value bubbles while dragging and while the pointer rests on a knob. The Plate
    // selector shows its bubble on hovering only: turning it lights its step on the panel.
    // Time turns between its steps, where only the bubble tells the time; it rests on
    // each step on the way. The selectors' lamps and step names are the panel's to click.
    for (const auto& entry : knobs())
    {
        auto* knob = entry.second;
        // Passing the panel as parent makes the bubble a child of it, so it is scaled together
        // with the canvas.
        knob->setPopupDisplayEnabled (true, true, this, bubbleMilliseconds);
        // The knob pointer is captured by value, since the loop variable is gone when the request
        // comes.
        knob->onTypeRequest = [this, knob] { openValueEntry (*knob); };
    }
    // The radius is 64 + 8 = 72, while the lamps begin at 86 - 4.5 = 81.5 from the centre, so a
    // click on a lamp falls outside the body.
    for (auto* selector : { &timeKnob, &plateKnob })
        selector->setBodyRadius (orvex::geometry::selectorKnob.skirt + selectorBodyMargin);
    plateKnob.setHoverBubbleOnly (true);
    timeKnob.setStepDetents (timeDetentReach);

    // This resizes each button to its picture; resized() later gives it its place on the canvas
    // and the picture rescales to fit.
    setButtonPicture (saveButton, saveIcon);
    setButtonPicture (deleteButton, deleteIcon);
    setButtonPicture (previousButton, previousIcon);
    setButtonPicture (nextButton, nextIcon);

    versionLabel.setText (juce::String ("v") + JucePlugin_VersionString, juce::dontSendNotification);
    versionLabel.setFont (presetBoxStyle.getFont());
    // At zero alpha the toggle draws nothing yet still takes clicks, which makes it a hidden
    // switch for the version label.
    versionToggle.setAlpha (0.0f);
    versionToggle.onClick = [this] { versionLabel.setVisible (versionToggle.getToggleState()); };
}

// The typed value goes to the parameter the knob turns.
void ControlPanel::openValueEntry (Knob& knob)
{
    // The knob is found by address. One that is not listed, or whose parameter the tree does not
    // know, opens nothing.
    for (const auto& [parameter, listed] : knobs())
        if (listed == &knob)
            if (auto* hostParameter = processor.parameters.getParameter (orvex::idOf (parameter)))
                valueEntry.open (knob, parameter, *hostParameter);
}

void ControlPanel::mouseDown (const juce::MouseEvent& event)
{
    namespace geometry = orvex::geometry;
    // The position is converted to panel coordinates, the ones the geometry places use, whichever
    // component the event was made for.
    const auto point = event.getEventRelativeTo (this).position;
    const auto& font = presetBoxStyle.getFont();
    // The step index is the knob's value: step 3 sets the knob to 3. A negative step means no hit,
    // and Plate is tried only when Time was missed. The synchronous notification lets the
    // attachment pass the value to the parameter before this returns.
    if (const auto step = selectorStepAt (geometry::time, geometry::timeLegends(), font, point); step >= 0)
        timeKnob.setValue (step, juce::sendNotificationSync);
    else if (const auto plateStep = selectorStepAt (geometry::plate, geometry::plateLegends(), font, point); plateStep >= 0)
        plateKnob.setValue (plateStep, juce::sendNotificationSync);
}

void ControlPanel::paint (juce::Graphics& g)
{
    g.drawImage (background, getLocalBounds().toFloat(), juce::RectanglePlacement::fillDestination, false);
}

// Positions are fixed canvas pixels and do not follow the panel's size, so the panel has to be
// 1826 x 1018 for the controls to sit on their printed places. A new control needs a line here as
// well as in addChildren(), or it keeps an empty or picture-sized rectangle at the origin.
void ControlPanel::resized()
{
    namespace place = orvex::geometry;
    bypassButton.setBounds (place::bypassButton.area());
    modulateButton.setBounds (place::modulateButton.area());
    presetBox.setBounds (place::presetBox.area());
    previousButton.setBounds (place::previousButton.area());
    nextButton.setBounds (place::nextButton.area());
    saveButton.setBounds (place::saveButton.area());
    deleteButton.setBounds (place::deleteButton.area());

    timeKnob.setBounds (place::time.area());
    preDelayKnob.setBounds (place::preDelay.area());
    mixKnob.setBounds (place::mix.area());
    widthKnob.setBounds (place::width.area());
    plateKnob.setBounds (place::plate.area());
    highpassKnob.setBounds (place::highpass.area());
    driveKnob.setBounds (place::drive.area());
    lowpassKnob.setBounds (place::lowpass.area());

    inputMeter.setBounds (place::inputMeter.area());
    inputClip.setBounds (place::inputClip.area());
    inputGainKnob.setBounds (place::inputGain.area());
    versionToggle.setBounds (place::versionToggle.area());
    versionLabel.setBounds (place::versionLabel.area());
    outputGainKnob.setBounds (place::outputGain.area());
    outputMeter.setBounds (place::outputMeter.area());
    outputClip.setBounds (place::outputClip.area());

    // Covering the whole panel keeps clicks from reaching the controls while an overlay is open.
    saveOverlay.setBounds (getLocalBounds());
    deleteOverlay.setBounds (getLocalBounds());
}
