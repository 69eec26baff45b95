// The controls beyond dragging: value bubbles on hovering, steps chosen by
// clicking their lamp or name, values typed in their own units, and meters
// that fall dark when the audio stops.
#include "EditorTestSupport.h"

#include "editor/Clip.h"
#include "editor/GainMeter.h"
#include "editor/Geometry.h"
#include "editor/StalledLevels.h"
#include "plugin/ParameterLayout.h"

#include <BinaryData.h>
#include <gtest/gtest.h>

#include <cmath>

using namespace EditorTest;

namespace
{
namespace geometry = orvex::geometry;

orvex::Parameter parameterOf (const char* id)
{
    for (const auto& s : orvex::parameterTable)
        if (juce::String (s.id) == id)
            return s.parameter;
    throw std::runtime_error ("no such parameter");
}

juce::MouseEvent pressOn (juce::Component& component, juce::Point<float> position, juce::ModifierKeys mods)
{
    const auto now = juce::Time::getCurrentTime();
    return { juce::Desktop::getInstance().getMainMouseSource(), position, mods, 1.0f, 0.0f, 0.0f, 0.0f, 0.0f,
             &component, &component, now, position, now, 1, false };
}

// An editor shown on the display at the canvas's own size.
struct ShownEditor : OpenEditor
{
    ShownEditor()
    {
        storeWidthText ("1527");
        editor->addToDesktop (juce::ComponentPeer::windowIsTemporary);
        editor->setVisible (true);
        pumpMessages (200);
    }

    ~ShownEditor()
    {
        editor->setVisible (false);
        editor->removeFromDesktop();
        storeWidthText ({});
    }

    juce::Slider& slider (const char* id) const { return dynamic_cast<juce::Slider&> (childWithId (id)); }
    float value (const char* id) const { return processor->parameters.getRawParameterValue (id)->load(); }

    juce::TextEditor* valueEntry() const
    {
        for (auto* c : panel().getChildren())
            if (c->getName() == "Value Entry" && c->isVisible())
                return dynamic_cast<juce::TextEditor*> (c);
        return nullptr;
    }
};
} // namespace

TEST (Controls, HoveringAKnobOrSelectorShowsItsValueBubble)
{
    ShownEditor shown;
    auto mouse = juce::Desktop::getInstance().getMainMouseSource();
    for (const auto* id : { "Mix", "Pre Delay", "Output Gain", "Time", "Plate" })
    {
        SCOPED_TRACE (id);
        auto& knob = shown.slider (id);
        mouse.setScreenPosition (knob.localPointToGlobal (knob.getLocalBounds().getCentre()).toFloat());
        pumpMessages (150);
        mouse.setScreenPosition (knob.localPointToGlobal (knob.getLocalBounds().getCentre().translated (2, 1)).toFloat());
        // The bubble waits for the hover delay; a busy machine may deliver the timer late.
        for (int wait = 0; wait < 40 && knob.getCurrentPopupDisplay() == nullptr; ++wait)
            pumpMessages (50);
        auto* bubble = dynamic_cast<juce::BubbleComponent*> (knob.getCurrentPopupDisplay());
        ASSERT_NE (bubble, nullptr);
        EXPECT_TRUE (bubble->isVisible());
        EXPECT_EQ (bubble->getParentComponent(), &shown.panel());
    }
    mouse.setScreenPosition ({ 5.0f, 5.0f });
    pumpMessages (100);
    EXPECT_EQ (shown.slider ("Time").getCurrentPopupDisplay(), nullptr);
}

// A click on a step's lamp or on its printed name reaches the panel (not the
// knob) and selects that step exactly, wherever the selector stood (Time between
// two steps too); a click on the knob's body is the knob's.
TEST (Controls, ClickingAStepsLampOrNameSelectsIt)
{
    ShownEditor shown;
    auto& window = shown.panel();
    const struct
    {
        const char* id;
        geometry::Place place;
        int steps;
        double away; // from the step clicked to the value before the click, wrapped round
    } selectors[] = { { "Time", geometry::time, geometry::timeLampFrames, 3.37 },
                      { "Plate", geometry::plate, geometry::plateFrames, 1.0 } };

    for (const auto& s : selectors)
    {
        const auto centre = s.place.bounds().getPosition() + geometry::selectorKnob.centre();
        for (int step = s.steps - 1; step >= 0; --step)
        {
            const auto angle = geometry::selectorAngle (step, s.steps);
            const auto lamp = geometry::polar (centre, geometry::selectorLampRing, angle);
            // Just outside the legend circle, where every name starts.
            const auto name = geometry::polar (centre, geometry::selectorKnob.legendRadius + 8.0f, angle);
            for (const auto point : { lamp, name })
            {
                SCOPED_TRACE (juce::String (s.id) + " step " + juce::String (step) + " at " + point.toString());
                shown.slider (s.id).setValue (std::fmod (step + s.away, s.steps - 1), juce::sendNotificationSync);
                ASSERT_EQ (window.getComponentAt (point.roundToInt()), &window);
                window.mouseDown (pressOn (window, point, juce::ModifierKeys::leftButtonModifier));
                EXPECT_EQ (shown.value (s.id), (float) step);
            }
        }
        EXPECT_EQ (window.getComponentAt (centre.roundToInt()), &shown.slider (s.id));
    }

    // Bare panel between the controls selects nothing.
    const auto before = shown.value ("Time");
    window.mouseDown (pressOn (window, { 40.0f, 400.0f }, juce::ModifierKeys::leftButtonModifier));
    EXPECT_EQ (shown.value ("Time"), before);
}

// A right-click (or an Alt-click) opens a field in the knob's own units; Return
// sets what it names, clamped into the range; text that names nothing and
// Escape change nothing.
TEST (Controls, ATypedValueReachesTheParameter)
{
    ShownEditor shown;
    const struct
    {
        const char* id;
        const char* typed;
        float expected; // NaN: unchanged
        bool escape;
    } cases[] = {
        { "Mix", "40%", 0.4f, false },
        { "Pre Delay", "120 ms", 120.0f, false }, { "Pre Delay", "900", 500.0f, false },
        { "Lowpass", "5k", 5000.0f, false },     { "Highpass", "250 Hz", 250.0f, false },
        { "Output Gain", "-6 dB", -6.0f, false }, { "Input Gain", "-40", -18.0f, false },
        { "Time", "2.5 s", 2.0f, false },         { "Plate", "drum", 1.0f, false },
        { "Width", "nonsense", NAN, false },      { "Drive", "30%", NAN, true },
        { "Time", "3.35", (float) orvex::catalogue::decayPosition (3.35), false },
        { "Time", "2.7 s", (float) orvex::catalogue::decayPosition (2.7), false },
        { "Time", "9 s", 6.0f, false },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.id) + " \"" + c.typed + "\"");
        auto& knob = shown.slider (c.id);
        auto* parameter = shown.processor->parameters.getParameter (c.id);
        parameter->setValueNotifyingHost (parameter->getDefaultValue());
        const auto before = shown.value (c.id);

        const auto alt = std::string (c.id) == "Lowpass";
        knob.mouseDown (pressOn (knob, knob.getLocalBounds().getCentre().toFloat(),
                                 alt ? juce::ModifierKeys (juce::ModifierKeys::leftButtonModifier | juce::ModifierKeys::altModifier)
                                     : juce::ModifierKeys (juce::ModifierKeys::rightButtonModifier)));
        knob.mouseUp (pressOn (knob, knob.getLocalBounds().getCentre().toFloat(), {}));
        auto* field = shown.valueEntry();
        ASSERT_NE (field, nullptr);
        EXPECT_TRUE (field->hasKeyboardFocus (false));
        EXPECT_EQ (field->getText(), orvex::valueToText (parameterOf (c.id), before));
        EXPECT_EQ (field->getBounds().getCentre(), knob.getBounds().getCentre());

        field->setText (c.typed, juce::sendNotificationSync);
        field->keyPressed (juce::KeyPress (c.escape ? juce::KeyPress::escapeKey : juce::KeyPress::returnKey));
        pumpMessages (30);
        EXPECT_EQ (shown.valueEntry(), nullptr);
        if (std::isnan (c.expected))
            EXPECT_EQ (shown.value (c.id), before);
        else
            EXPECT_NEAR (shown.value (c.id), c.expected, 1.0e-3f * std::abs (c.expected) + 1.0e-4f);
    }
    EXPECT_EQ (shown.panel().getNumChildComponents(), 25); // the field is gone, not just hidden
}

// No block for a while (no audio device, a stopped host): the meters fall to
// the floor and the clip lamps go dark; while blocks arrive they show the levels.
TEST (Controls, MetersFallDarkWhenNoBlockArrives)
{
    const auto meterPicture = juce::ImageCache::getFromMemory (BinaryData::meter_png, BinaryData::meter_pngSize);
    const auto clipPicture = juce::ImageCache::getFromMemory (BinaryData::clipping_png, BinaryData::clipping_pngSize);

    for (const bool blocksArrive : { true, false })
    {
        SCOPED_TRACE (blocksArrive ? "blocks arriving" : "no blocks");
        ShownEditor shown;
        auto& processor = *shown.processor;
        for (auto* levels : { &processor.inputLevel, &processor.outputLevel })
            for (auto& level : *levels)
                level = 0.5f;

        const auto end = juce::Time::getMillisecondCounter() + StalledLevels::stallMilliseconds + 1500;
        while (juce::Time::getMillisecondCounter() < end)
        {
            if (blocksArrive)
                processor.blocksProcessed.fetch_add (1);
            pumpMessages (10);
        }

        auto& window = shown.panel();
        for (auto* c : window.getChildren())
        {
            if (auto* meter = dynamic_cast<GainMeter*> (c))
                EXPECT_TRUE (samePixels (paintAlone (*meter), { 0, 0, 344, 18 }, meterPicture,
                                         { 0, (blocksArrive ? geometry::meterFrames - 1 : 0) * 18 }));
            if (auto* lamp = dynamic_cast<Clip*> (c))
                EXPECT_TRUE (samePixels (paintAlone (*lamp), { 0, 0, 26, 26 }, clipPicture, { 0, blocksArrive ? 26 : 0 }));
        }
    }
}
