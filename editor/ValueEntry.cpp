/*
 * Lets the user type a parameter's value over its knob. Opening stores the parameter and its host
 * object, and the field shows the host's value as text. Return parses that text back and hands it
 * to the host; each way out ends in close(), which drops the host pointer until the next opening.
 */
#include "editor/ValueEntry.h"

#include "plugin/ParameterLayout.h"

namespace
{
constexpr int fieldWidth = 180;
constexpr int fieldHeight = 46;
} // namespace

ValueEntry::ValueEntry (const juce::Font& skinFont) : juce::TextEditor ("Value Entry")
{
    setFont (skinFont.withHeight (30.0f));
    setJustification (juce::Justification::centred);
    setIndents (4, 0);
    setSelectAllWhenFocused (true);
    setColour (juce::TextEditor::backgroundColourId, juce::Colours::white);
    setColour (juce::TextEditor::textColourId, juce::Colours::black);
    setColour (juce::TextEditor::outlineColourId, juce::Colours::white);
    setColour (juce::TextEditor::focusedOutlineColourId, juce::Colours::white);

    onReturnKey = [this] { commit(); };
    onEscapeKey = [this] { close(); };
    // Reported a little later: the field may have been opened again since.
    onFocusLost = [this] {
        if (! hasKeyboardFocus (false))
            close();
    };
}

void ValueEntry::open (juce::Component& knob, orvex::Parameter p, juce::RangedAudioParameter& host)
{
    parameter = p;
    target = &host;

    auto* canvas = knob.getParentComponent();
    jassert (canvas != nullptr);
    canvas->addAndMakeVisible (this);
    // A knob centred at (300, 200) gets a field from (210, 177) to (390, 223).
    setBounds (juce::Rectangle<int> (fieldWidth, fieldHeight).withCentre (knob.getBounds().getCentre()));
    setText (orvex::valueToText (parameter, host.convertFrom0to1 (host.getValue())), juce::dontSendNotification);
    // Only a showing component can take the focus, so this follows addAndMakeVisible.
    grabKeyboardFocus();
    selectAll();
}

void ValueEntry::close()
{
    target = nullptr;
    setVisible (false);
    if (auto* canvas = getParentComponent())
        canvas->removeChildComponent (this);
}

void ValueEntry::commit()
{
    if (target != nullptr)
        if (const auto value = orvex::textToValue (parameter, getText()))
        {
            const auto& range = orvex::spec (parameter);
            // The gesture pair lets the host record the change as one edit.
            target->beginChangeGesture();
            // Clamped in the parameter's own units, then converted to the host's 0 to 1.
            target->setValueNotifyingHost (target->convertTo0to1 (juce::jlimit (range.start, range.end, *value)));
            target->endChangeGesture();
        }
    close();
}
