#pragma once

#include "editor/ControlPanel.h"

#include <juce_audio_processors/juce_audio_processors.h>

class OrvexPlateProcessor;

// The plug-in window. It scales the design canvas uniformly to its width,
// keeps the canvas's aspect ratio within fixed size limits, remembers its
// width between openings and tells the host which parameter a control edits.
class OrvexPlateEditor : public juce::AudioProcessorEditor
{
public:
    static constexpr float aspectRatio = static_cast<float> (orvex::geometry::canvasWidth) / orvex::geometry::canvasHeight;
    static constexpr int defaultWidth = 1018;
    static constexpr int minimumWidth = 509;
    static constexpr int minimumHeight = 283;
    static constexpr int maximumWidth = 1527;
    static constexpr int maximumHeight = 851;

    explicit OrvexPlateEditor (OrvexPlateProcessor&);
    ~OrvexPlateEditor() override;

    void resized() override;
    int getControlParameterIndex (juce::Component&) override;

private:
    OrvexPlateProcessor& processorRef;
    ControlPanel panel;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (OrvexPlateEditor)
};
