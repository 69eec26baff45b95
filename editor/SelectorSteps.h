#pragma once

#include "editor/Geometry.h"

#include <juce_graphics/juce_graphics.h>

// The step of a Time or Plate selector at a point of the canvas: the step whose
// lamp round the knob, or whose name printed round it, the point falls on; -1
// for none. The names are measured in the skin font as the panel prints them.
int selectorStepAt (const orvex::geometry::Place& selector, const juce::StringArray& legends, const juce::Font& skinFont,
                    juce::Point<float> canvasPoint);
