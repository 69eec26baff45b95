#include "editor/OrvexPlateEditor.h"

#include "plugin/ParameterLayout.h"
#include "plugin/OrvexPlateProcessor.h"

namespace
{
constexpr const char* widthKey = "width";
}

OrvexPlateEditor::OrvexPlateEditor (OrvexPlateProcessor& p)
    : juce::AudioProcessorEditor (&p), processorRef (p), panel (p)
{
    addAndMakeVisible (panel);

    const int width = panel.getSettings().getIntValue (widthKey, defaultWidth);
    getConstrainer()->setFixedAspectRatio (aspectRatio);
    setSize (width, static_cast<int> (static_cast<float> (width) / aspectRatio));
    setResizable (true, true);
    // Applying the limits also clamps a stored width and rounds the height to the ratio.
    setResizeLimits (minimumWidth, minimumHeight, maximumWidth, maximumHeight);
}

OrvexPlateEditor::~OrvexPlateEditor()
{
    // Written to disk when the settings file goes with the control panel.
    panel.getSettings().setValue (widthKey, static_cast<double> (static_cast<float> (getWidth())));
}

void OrvexPlateEditor::resized()
{
    const float scale = static_cast<float> (getWidth()) / static_cast<float> (orvex::geometry::canvasWidth);
    panel.setBounds (0, 0, orvex::geometry::canvasWidth, orvex::geometry::canvasHeight);
    panel.setTransform (juce::AffineTransform::scale (scale));
}

int OrvexPlateEditor::getControlParameterIndex (juce::Component& component)
{
    // The knobs carry their parameter's identifier; the state buttons and everything
    // else are no knobs.
    if (dynamic_cast<Knob*> (&component) != nullptr)
        if (auto* parameter = processorRef.parameters.getParameter (component.getComponentID()))
            return parameter->getParameterIndex();
    return -1;
}
