#pragma once

#include "catalogue/PlateCatalogue.h"

#include <juce_graphics/juce_graphics.h>

#include <cmath>

// Where each control sits on the 1826 x 1018 design canvas, how many frames
// each filmstrip holds and how each knob is drawn inside its frame. The artwork
// generator draws the pictures and prints the legends from these numbers, and
// the editor lays its controls out and slices the pictures by the same ones.
namespace orvex::geometry
{
constexpr int canvasWidth = 1826;
constexpr int canvasHeight = 1018;

// Rotary travel: 270 degrees, from seven-thirty to four-thirty.
constexpr float startAngle = -0.75f * juce::MathConstants<float>::pi;
constexpr float endAngle = 0.75f * juce::MathConstants<float>::pi;

inline float angleAt (float proportion)
{
    return startAngle + (endAngle - startAngle) * proportion;
}

// Angle of position `index` of a stepped selector with `positions` steps.
inline float selectorAngle (int index, int positions)
{
    return angleAt ((float) index / (float) (positions - 1));
}

// A point at `radius` from `centre` in the direction of a knob angle (0 at twelve o'clock).
inline juce::Point<float> polar (juce::Point<float> centre, float radius, float angle)
{
    return centre + juce::Point<float> (std::sin (angle) * radius, -std::cos (angle) * radius);
}

// Centre of a legend box `textWidth` x `textHeight` placed so that its nearest
// edge or corner touches the circle of `radius` round `centre` at `angle`:
// how the scale legends and step names sit round a knob.
inline juce::Point<float> legendCentre (juce::Point<float> centre, float radius, float angle, float textWidth,
                                        float textHeight)
{
    const auto dx = std::sin (angle);
    const auto dy = -std::cos (angle);
    // Push the box out by up to half its size along each axis.
    const auto push = [] (float d) { return juce::jlimit (-1.0f, 1.0f, d * 1.4142f); };
    return centre + juce::Point<float> (dx * radius + push (dx) * textWidth * 0.5f,
                                        dy * radius + push (dy) * textHeight * 0.5f);
}

struct Knob
{
    int frameWidth, frameHeight;
    float skirt;       // outer radius of the knob body
    float cap;         // radius of the metal cap
    float arc;         // radius of the value ring (0: none)
    float arcWidth;
    float tickInner, tickOuter; // printed scale ticks on the panel (0: none)
    float legendRadius, legendHeight;

    juce::Point<float> centre() const { return { (float) frameWidth * 0.5f, (float) frameHeight * 0.5f }; }
};

inline constexpr Knob mixKnob { 170, 170, 58.0f, 37.0f, 76.0f, 5.0f, 85.0f, 91.0f, 96.0f, 19.0f };
inline constexpr Knob driveKnob { 110, 110, 37.0f, 24.0f, 49.5f, 4.0f, 56.0f, 61.0f, 65.0f, 18.0f };
inline constexpr Knob smallKnob { 75, 75, 25.0f, 16.0f, 33.5f, 3.2f, 38.5f, 42.5f, 46.0f, 17.0f };
inline constexpr Knob gainKnob { 80, 68, 20.5f, 13.0f, 29.0f, 3.0f, 0.0f, 0.0f, 34.0f, 16.0f };
inline constexpr Knob selectorKnob { 200, 205, 64.0f, 38.0f, 0.0f, 0.0f, 0.0f, 0.0f, 102.0f, 21.0f };

// Radius of the position lamps round the stepped selectors.
constexpr float selectorLampRing = 86.0f;
constexpr float selectorLampRadius = 4.5f;

// Frames of each filmstrip, stacked top to bottom. The Plate selector has one frame per
// step. The Time selector turns between its steps: a whole number of frames per step, so
// that each step has a frame of its own, with its lamps dark; the lit lamps are a picture
// of their own (one frame per step) laid over it.
constexpr int mixFrames = 129;
constexpr int driveFrames = 128;
constexpr int smallKnobFrames = 129;
constexpr int gainFrames = 147;
constexpr int timeFramesPerStep = 20;
constexpr int timeFrames = (catalogue::numTimes - 1) * timeFramesPerStep + 1;
constexpr int timeLampFrames = catalogue::numTimes;
constexpr int plateFrames = catalogue::numPlates;

// A rectangle on the canvas.
struct Place
{
    int x, y, w, h;
    juce::Rectangle<int> area() const { return { x, y, w, h }; }
    juce::Rectangle<float> bounds() const { return area().toFloat(); }
    juce::Point<float> centre() const { return bounds().getCentre(); }
};

inline constexpr Place bypassButton { 96, 87, 154, 58 };
inline constexpr Place modulateButton { 255, 87, 154, 58 };
inline constexpr Place presetBox { 548, 80, 730, 64 };
inline constexpr Place previousButton { 1312, 90, 41, 41 };
inline constexpr Place nextButton { 1355, 90, 42, 40 };
inline constexpr Place saveButton { 1584, 92, 40, 40 };
inline constexpr Place deleteButton { 1640, 92, 40, 40 };
inline constexpr Place time { 239, 458, 200, 205 };
inline constexpr Place preDelay { 674, 421, 75, 75 };
inline constexpr Place mix { 828, 363, 170, 170 };
inline constexpr Place width { 1079, 421, 75, 75 };
inline constexpr Place plate { 1387, 460, 200, 205 };
inline constexpr Place highpass { 674, 675, 75, 75 };
inline constexpr Place drive { 858, 659, 110, 110 };
inline constexpr Place lowpass { 1078, 675, 75, 75 };
inline constexpr Place inputMeter { 93, 909, 344, 42 };
inline constexpr Place inputClip { 458, 917, 26, 26 };
inline constexpr Place inputGain { 509, 900, 80, 68 };
inline constexpr Place versionToggle { 846, 886, 133, 75 };
inline constexpr Place versionLabel { 966, 870, 100, 100 };
inline constexpr Place outputGain { 1258, 900, 80, 68 };
inline constexpr Place outputMeter { 1347, 909, 344, 42 };
inline constexpr Place outputClip { 1712, 917, 26, 26 };

// The step names printed round the Time and Plate selectors, in step order,
// and the centre line of the selectors' names printed under them.
inline juce::StringArray timeLegends()
{
    juce::StringArray legends;
    for (const auto& decay : catalogue::decayTimes)
        legends.add (juce::String (decay.label) + "s");
    return legends;
}

inline juce::StringArray plateLegends()
{
    juce::StringArray legends;
    for (const auto* name : catalogue::plateNames)
        legends.add (name);
    return legends;
}

constexpr float selectorHeadingY = 712.0f;

// The preset overlays' centred panel and what sits on it.
inline constexpr Place dialogPanel { (canvasWidth - 1023) / 2, (canvasHeight - 628) / 2, 1023, 628 };
inline constexpr Place nameEditor { 648, 465, 530, 67 };
inline constexpr Place presetNameLabel { dialogPanel.x, 472, dialogPanel.w, 75 };
inline constexpr Place saveFailureLine { dialogPanel.x, 536, dialogPanel.w, 42 };
inline constexpr Place deleteFailureLine { dialogPanel.x, 542, dialogPanel.w, 38 };
inline constexpr Place confirmButton { 665, 581, 227, 68 };
inline constexpr Place cancelButton { 934, 581, 227, 68 };

// The level meter: two bars cut from a filmstrip whose first frame is dark and
// whose last is fully lit, covering meterFloorDb .. 0 dB; the right channel's
// bar sits meterRightBarY below the left's.
constexpr int meterFrames = 147;
constexpr int meterBarHeight = 18;
constexpr int meterRightBarY = 26;
constexpr int meterSegmentPitch = 8; // 43 segments across the bar
constexpr int meterSegmentGap = 2;
constexpr float meterFloorDb = -20.0f;
} // namespace orvex::geometry
