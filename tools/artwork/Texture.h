#pragma once

#include <juce_graphics/juce_graphics.h>

#include <cstdint>

namespace artwork
{
// Pixel-level surface treatments: brushed metal, matte grain and soft shadows.
namespace texture
{
// Brushed-metal streaks along x over `area` of an RGB or ARGB image, changing
// each channel by up to about `depth` levels.
void brushed (juce::Image& image, juce::Rectangle<int> area, float depth, std::uint64_t seed);

// Fine per-pixel grain over `area`, masked by `shape` (whole area when empty).
void grain (juce::Image& image, juce::Rectangle<int> area, float depth, std::uint64_t seed,
            const juce::Path& shape = {});

// Blurs a single-channel image in place (three box passes, about a Gaussian).
void blur (juce::Image& mask, int radius);

// Fills the blurred silhouette of `shape`, moved by `offset`, in `colour`.
void softShadow (juce::Graphics& g, const juce::Path& shape, juce::Point<float> offset, int radius,
                 juce::Colour colour);

// A blurred glow of `shape` drawn additively brighter: used for lit lamps.
void glow (juce::Graphics& g, const juce::Path& shape, int radius, juce::Colour colour);
} // namespace texture
} // namespace artwork
