#pragma once

#include <juce_graphics/juce_graphics.h>

namespace artwork
{
// Recurring pieces of the panel: recesses, bevels, screws and lamps, all lit
// from above.
namespace hardware
{
// A rounded recess sunk into the faceplate: darker fill, shadow along the top
// inner edge, a light catch along the bottom outer edge.
void recess (juce::Graphics& g, juce::Rectangle<float> area, float corner, juce::Colour fill, float depth = 1.0f);

// A raised rounded plate: gradient body, light top edge, dark bottom edge.
void raised (juce::Graphics& g, juce::Rectangle<float> area, float corner, juce::Colour top, juce::Colour bottom);

// A countersunk hex-socket screw head.
void screw (juce::Graphics& g, juce::Point<float> centre, float radius, float angle);

// A round lamp lens with its bezel; lit lamps glow in `colour`.
void lamp (juce::Graphics& g, juce::Point<float> centre, float radius, juce::Colour colour, bool lit);

// An engraved line: a dark groove with a light lower lip.
void groove (juce::Graphics& g, juce::Line<float> line, float thickness = 1.0f);
} // namespace hardware
} // namespace artwork
