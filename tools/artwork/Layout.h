#pragma once

#include <juce_graphics/juce_graphics.h>

// Where the editor puts each control on the 1826 x 1018 canvas, and the
// geometry of each knob inside its filmstrip frame. The background prints its
// legends from the same numbers the knobs are drawn with.
namespace artwork::layout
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

// Top-left corners of the controls on the canvas.
struct Place
{
    int x, y, w, h;
    juce::Rectangle<float> bounds() const { return { (float) x, (float) y, (float) w, (float) h }; }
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
inline constexpr Place outputGain { 1258, 900, 80, 68 };
inline constexpr Place outputMeter { 1347, 909, 344, 42 };
inline constexpr Place outputClip { 1712, 917, 26, 26 };

// The preset overlays' centred panel.
inline constexpr Place dialogPanel { (canvasWidth - 1023) / 2, (canvasHeight - 628) / 2, 1023, 628 };
inline constexpr Place nameEditor { 648, 465, 530, 67 };
inline constexpr Place presetNameLabel { 401, 472, 1023, 75 };
inline constexpr Place confirmButton { 665, 581, 227, 68 };
inline constexpr Place cancelButton { 934, 581, 227, 68 };

// The meter shows -20 .. 0 dB across its width.
constexpr float meterFloorDb = -20.0f;
} // namespace artwork::layout
