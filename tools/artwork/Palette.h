/*
 * Holds the colours shared by the drawing code, written as alpha, red, green, blue; each is fully
 * opaque, so a caller that needs translucency derives it with withAlpha.
 */
#pragma once

#include <juce_graphics/juce_graphics.h>

// The skin's colours. Light falls from above, slightly from the left.
namespace artwork::palette
{
inline const juce::Colour faceplate { 0xff2c2e32 };
inline const juce::Colour panel { 0xff222326 };
inline const juce::Colour well { 0xff0d0e10 };
inline const juce::Colour legend { 0xffd9d8d2 };
inline const juce::Colour scale { 0xff9a9c9f };
inline const juce::Colour tick { 0xff7c7e82 };
inline const juce::Colour accent { 0xffffa63a };
inline const juce::Colour accentDim { 0xff4a3218 };
// Used for both the top meter segments and the clip lamp, so a change here alters the two
// together.
inline const juce::Colour red { 0xffff3b2f };
inline const juce::Colour green { 0xff5fe04a };
inline const juce::Colour yellow { 0xfff2d43a };
inline const juce::Colour knobTop { 0xff3c3d42 };
inline const juce::Colour knobBottom { 0xff141416 };
inline const juce::Colour capDark { 0xff5f6166 };
inline const juce::Colour capLight { 0xffdedfe2 };
inline const juce::Colour pointer { 0xfff4f2ec };
} // namespace artwork::palette
