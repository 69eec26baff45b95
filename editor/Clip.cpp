/*
 * Draws one lamp of a two-lamp picture from a pair of shared level atomics. Each vertical blank
 * asks for a repaint, and paint() reads the levels afresh, so nobody has to notify the lamp of a
 * change.
 */
#include "editor/Clip.h"

#include <BinaryData.h>

// Only the addresses of the atomics are kept, so they must outlive the lamp.
Clip::Clip (std::atomic<float>& left, std::atomic<float>& right, const std::atomic<std::uint32_t>* blockCount)
    : clipImage (juce::ImageCache::getFromMemory (BinaryData::clipping_png, BinaryData::clipping_pngSize)),
      levels { &left, &right },
      stall (blockCount),
      vBlank (this, [this] { repaint(); })
{
}

void Clip::paint (juce::Graphics& g)
{
    // 0 dBFS exactly is a full-scale peak, not a clip.
    const bool lit = ! stall.stalled() && (levels[0]->load() > 0.0f || levels[1]->load() > 0.0f);

    const int w = getWidth();
    const int h = getHeight();
    // At 26 x 26 the unlit lamp is rows 0 to 25 and the lit one rows 26 to 51.
    const juce::Rectangle<int> source (0, lit ? h : 0, w, h);
    const auto bounds = getLocalBounds();

    // The chosen frame fills the bounds with its proportions kept, centred.
    const juce::Graphics::ScopedSaveState state (g);
    // Without this clip the other lamp of the picture would be drawn outside the bounds.
    g.reduceClipRegion (bounds);
    g.drawImageTransformed (clipImage,
                            juce::RectanglePlacement (juce::RectanglePlacement::fillDestination)
                                .getTransformToFit (source.toFloat(), bounds.toFloat()),
                            false);
}
