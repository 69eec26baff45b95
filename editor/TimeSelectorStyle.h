#pragma once

#include "catalogue/PlateCatalogue.h"
#include "editor/Geometry.h"
#include "editor/Style.h"

#include <array>

// How brightly each lamp round the Time selector shines at a raw Time value (0 dark,
// 1 lit). On a step, the value that plays that step's recording, its lamp alone is fully
// lit; between two steps both neighbours glow dimly, the nearer one brighter, and no lamp
// is fully lit, so a lit lamp always means the step itself.
std::array<float, orvex::catalogue::numTimes> timeLampLevels (double position);

// The look of the Time selector, which turns between its steps: the frame nearest the
// value (the knob with its lamps dark), and over it each lit lamp of the lamp picture as
// bright as timeLampLevels says.
class TimeSelectorStyle : public Style<orvex::geometry::timeFrames>
{
public:
    TimeSelectorStyle (juce::Image knobFrames, juce::Image lampFrames);

    void drawRotarySlider (juce::Graphics&, int, int, int, int, float sliderPosProportional, float, float,
                           juce::Slider&) override;

private:
    juce::Image lamps;
};
