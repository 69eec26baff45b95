/*
 * Adds noise textures to images and draws blurred shadows. brushed and grain change pixels
 * directly through shade, driven by a seeded generator, so equal input gives an equal pattern.
 * Shadows take another path: a shape is rendered into a single-channel mask, blurred along rows
 * and then columns, and used as a stencil for a colour. glow is the same shadow without an offset.
 */
#include "Texture.h"

#include "Random.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace artwork::texture
{
namespace
{
juce::uint8 clampLevel (float v)
{
    return (juce::uint8) juce::jlimit (0, 255, (int) std::lround (v));
}

// Adds `delta` (in levels) to the pixel, keeping premultiplied alpha valid.
void shade (juce::uint8* pixel, const juce::Image::BitmapData& data, float delta)
{
    // Any format other than RGB is treated as ARGB below, so single-channel masks must not be
    // passed in.
    if (data.pixelFormat == juce::Image::RGB)
    {
        auto* p = reinterpret_cast<juce::PixelRGB*> (pixel);
        p->setARGB (255, clampLevel (p->getRed() + delta), clampLevel (p->getGreen() + delta),
                    clampLevel (p->getBlue() + delta));
        return;
    }

    auto* p = reinterpret_cast<juce::PixelARGB*> (pixel);
    const auto a = p->getAlpha();
    if (a == 0)
        return;
    // Stored channels are already multiplied by alpha, so the change is scaled alike and no
    // channel may exceed alpha. With alpha 128, a delta of 10 becomes about 5, and a red of 126
    // stops at 128.
    const auto scaled = delta * (float) a / 255.0f;
    const auto limit = [a] (float v) { return (juce::uint8) juce::jlimit (0, (int) a, (int) std::lround (v)); };
    p->setARGB (a, limit (p->getRed() + scaled), limit (p->getGreen() + scaled), limit (p->getBlue() + scaled));
}

// One running mean over the line. Prefix sums make each output a single subtraction, so the cost
// does not grow with the radius. Both vectors need the same length, because they are swapped at
// the end and the result is left in line.
void boxPass (std::vector<float>& line, std::vector<float>& scratch, int radius)
{
    const auto n = (int) line.size();
    std::vector<double> prefix ((size_t) n + 1, 0.0);
    for (int i = 0; i < n; ++i)
        prefix[(size_t) i + 1] = prefix[(size_t) i] + line[(size_t) i];
    for (int i = 0; i < n; ++i)
    {
        const auto lo = std::max (0, i - radius);
        const auto hi = std::min (n, i + radius + 1);
        // Outside the image counts as empty, so edges fade like the interior.
        scratch[(size_t) i] = (float) ((prefix[(size_t) hi] - prefix[(size_t) lo]) / (2 * radius + 1));
    }
    line.swap (scratch);
}
} // namespace

void brushed (juce::Image& image, juce::Rectangle<int> area, float depth, std::uint64_t seed)
{
    area = area.getIntersection (image.getBounds());
    if (area.isEmpty())
        return;

    Random random (seed);
    juce::Image::BitmapData data (image, juce::Image::BitmapData::readWrite);
    const auto w = area.getWidth();
    constexpr int streak = 48;
    // The extra 48 samples give the last pixel of the row a full window; the prefix array needs
    // one more entry for its leading zero.
    std::vector<float> raw ((size_t) (w + streak));
    std::vector<float> prefix ((size_t) (w + streak) + 1);

    for (int y = area.getY(); y < area.getBottom(); ++y)
    {
        // Each row: a random offset, long streaks (a running mean of noise) and a
        // little fine grain.
        const auto rowOffset = random.symmetric() * 0.45f;
        for (auto& v : raw)
            v = random.symmetric();
        prefix[0] = 0.0f;
        for (size_t i = 0; i < raw.size(); ++i)
            prefix[i + 1] = prefix[i] + raw[i];

        for (int x = 0; x < w; ++x)
        {
            // The sum is divided by the root of the window length, not the length, because a sum
            // of independent noise grows with that root. Dividing by 48 would leave the streaks
            // about seven times fainter.
            const auto longStreak = (prefix[(size_t) (x + streak)] - prefix[(size_t) x]) / std::sqrt ((float) streak);
            const auto fine = random.symmetric() * 0.35f;
            const auto delta = depth * (rowOffset + 0.55f * longStreak + fine);
            shade (data.getPixelPointer (area.getX() + x, y), data, delta);
        }
    }
}

void grain (juce::Image& image, juce::Rectangle<int> area, float depth, std::uint64_t seed, const juce::Path& shape)
{
    area = area.getIntersection (image.getBounds());
    Random random (seed);
    juce::Image::BitmapData data (image, juce::Image::BitmapData::readWrite);
    // An empty shape means no mask, so the whole area gets grain.
    const auto masked = ! shape.isEmpty();

    for (int y = area.getY(); y < area.getBottom(); ++y)
        for (int x = area.getX(); x < area.getRight(); ++x)
        {
            // Drawn before the mask test so that skipped pixels use up a number too, and the noise
            // at a given pixel does not depend on the shape.
            const auto delta = random.symmetric() * depth;
            if (masked && ! shape.contains ((float) x + 0.5f, (float) y + 0.5f))
                continue;
            shade (data.getPixelPointer (x, y), data, delta);
        }
}

// Expects a single-channel image, as it reads and writes one byte per pixel. A radius of zero or
// less leaves the mask unchanged.
void blur (juce::Image& mask, int radius)
{
    if (radius <= 0)
        return;

    juce::Image::BitmapData data (mask, juce::Image::BitmapData::readWrite);
    const auto w = mask.getWidth();
    const auto h = mask.getHeight();
    // Three box passes come close to a Gaussian blur. Each uses half the radius, at least 1, so
    // radius 24 gives passes of 12 and a total reach of 36 pixels.
    const auto passRadius = std::max (1, radius / 2);

    std::vector<float> line, scratch;
    line.resize ((size_t) w);
    scratch.resize ((size_t) w);
    for (int y = 0; y < h; ++y)
    {
        for (int x = 0; x < w; ++x)
            line[(size_t) x] = *data.getPixelPointer (x, y);
        for (int pass = 0; pass < 3; ++pass)
            boxPass (line, scratch, passRadius);
        for (int x = 0; x < w; ++x)
            *data.getPixelPointer (x, y) = clampLevel (line[(size_t) x]);
    }

    // Both buffers change to the column length together, since boxPass swaps them. The columns
    // start from the rows' blurred result.
    line.resize ((size_t) h);
    scratch.resize ((size_t) h);
    for (int x = 0; x < w; ++x)
    {
        for (int y = 0; y < h; ++y)
            line[(size_t) y] = *data.getPixelPointer (x, y);
        for (int pass = 0; pass < 3; ++pass)
            boxPass (line, scratch, passRadius);
        for (int y = 0; y < h; ++y)
            *data.getPixelPointer (x, y) = clampLevel (line[(size_t) y]);
    }
}

namespace
{
// Returns the blurred mask and, through origin, where its top left corner belongs on the target.
// The margin of twice the radius plus 2 holds the whole fade: radius 6 spreads 9 pixels and gets
// 14.
juce::Image blurredMask (const juce::Path& shape, juce::Point<float> offset, int radius, juce::Point<int>& origin)
{
    const auto bounds = shape.getBounds()
                            .translated (offset.x, offset.y)
                            .expanded ((float) radius * 2.0f + 2.0f)
                            .getSmallestIntegerContainer();
    origin = bounds.getPosition();
    juce::Image mask (juce::Image::SingleChannel, bounds.getWidth(), bounds.getHeight(), true);
    {
        // The scope ends the drawing before blur reads the mask's pixels.
        juce::Graphics mg (mask);
        mg.setColour (juce::Colours::white);
        mg.fillPath (shape, juce::AffineTransform::translation (offset.x - (float) bounds.getX(),
                                                                 offset.y - (float) bounds.getY()));
    }
    blur (mask, radius);
    return mask;
}
} // namespace

void softShadow (juce::Graphics& g, const juce::Path& shape, juce::Point<float> offset, int radius, juce::Colour colour)
{
    juce::Point<int> origin;
    auto mask = blurredMask (shape, offset, radius, origin);
    g.setColour (colour);
    // The final true fills the mask's alpha with the current colour instead of drawing it as a
    // picture. The shape's inside is filled too, so callers paint the object itself afterwards.
    g.drawImageAt (mask, origin.x, origin.y, true);
}

void glow (juce::Graphics& g, const juce::Path& shape, int radius, juce::Colour colour)
{
    softShadow (g, shape, {}, radius, colour);
}
} // namespace artwork::texture
