/*
 * Paints the fixed artwork that lies behind the controls into one RGB image and returns it. The
 * work runs from back to front: the metal surface, the recessed panels, then lettering, knob
 * scales, meter scales and the emblem. Drawing goes through a juce::Graphics on the image, while
 * the textures are applied to the image itself, so both act on the same pixels and their order
 * shows in the result. Control positions come from the geometry namespace, and the skewed scales
 * and gain limits from the parameter table, so that marks follow the controls when either changes.
 */
#include "Background.h"

#include "Hardware.h"
#include "Knobs.h"
#include "Meter.h"
#include "Palette.h"
#include "Text.h"
#include "Texture.h"

#include "catalogue/ParameterTable.h"
#include "editor/Geometry.h"

#include <cmath>
#include <vector>

namespace geometry = orvex::geometry;

namespace artwork::background
{
namespace
{
using geometry::Place;
using geometry::polar;

// One tick of a knob's scale. The proportion runs from 0 at the start of the travel to 1 at its
// end, and knobScale turns it into an angle.
struct Mark
{
    float proportion;
    juce::String legend; // empty: tick only
};

// Position of `value` along a control's travel, skewed as the host's range skews it.
float travel (orvex::Parameter p, float value)
{
    // The start of the range gives 0 and its end 1 for any positive skew, which only moves the
    // values between: a quarter of the way along, a skew of 0.5 gives 0.5. The value must not lie
    // below the start, as a negative base with a fractional exponent is not a number.
    const auto& s = orvex::spec (p);
    return std::pow ((value - s.start) / (s.end - s.start), s.skew);
}

// Returned by value, so title and logo can change kerning, weight or colour on their own copy
// without altering the other headings.
Text::Style headingStyle (float height)
{
    Text::Style s;
    s.height = height;
    s.kerning = 0.12f;
    s.colour = palette::legend;
    s.weight = 0.55f;
    s.shadow = 0.7f;
    return s;
}

// The quieter counterpart of headingStyle for figures and small print: tighter kerning, a lower
// weight and the scale colour. Callers adjust their copy in the same way.
Text::Style scaleStyle (float height)
{
    Text::Style s;
    s.height = height;
    s.kerning = 0.02f;
    s.colour = palette::scale;
    s.weight = 0.2f;
    s.shadow = 0.6f;
    return s;
}

void heading (juce::Graphics& g, const juce::String& text, float centreX, float centreY, float height = 22.0f)
{
    // The box is centred on the given point, so a longer text grows evenly to both sides. Its
    // height follows the letters: 22 gives 35.2.
    Text::draw (g, text, juce::Rectangle<float> (400.0f, height * 1.6f).withCentre ({ centreX, centreY }),
                headingStyle (height));
}

void knobScale (juce::Graphics& g, const Place& place, const geometry::Knob& look, const std::vector<Mark>& marks)
{
    // The knob's centre is an offset within its place, so the place's top left corner is added to
    // get canvas coordinates.
    const auto centre = place.bounds().getPosition() + look.centre();
    for (const auto& mark : marks)
    {
        const auto angle = geometry::angleAt (mark.proportion);
        // A legend is what makes a tick major: it is then 1.5 longer, thicker and in the scale
        // colour, and has its text drawn around the knob.
        const auto major = mark.legend.isNotEmpty();
        const auto inner = look.tickInner;
        const auto outer = major ? look.tickOuter + 1.5f : look.tickOuter;
        const juce::Line<float> line (polar (centre, inner, angle), polar (centre, outer, angle));
        // The dark line goes down first and is wider than the coloured one, so it stays visible as
        // an edge: 2.6 under 1.8 leaves 0.4 on each side.
        g.setColour (juce::Colours::black.withAlpha (0.6f));
        g.drawLine (line.withShortenedStart (0.0f), major ? 2.6f : 2.0f);
        g.setColour (major ? palette::scale : palette::tick);
        g.drawLine (line, major ? 1.8f : 1.2f);
        if (major)
            Text::drawAround (g, mark.legend, centre, look.legendRadius, angle, scaleStyle (look.legendHeight));
    }
}

void panelRecess (juce::Image& image, juce::Graphics& g, juce::Rectangle<float> area, std::uint64_t seed)
{
    // The recess comes first and the grain goes on top of its colour. The grain's area is 2
    // smaller on every side, which keeps it off the rim.
    hardware::recess (g, area, 10.0f, palette::panel);
    texture::grain (image, area.reduced (2.0f).getSmallestIntegerContainer(), 2.2f, seed);
}

void faceplateSurface (juce::Image& image, juce::Graphics& g)
{
    const auto bounds = image.getBounds().toFloat();
    // The base colour covers the entire image, so this has to run before anything else is drawn.
    // The brushing, the translucent gradient and the edges then build up on it.
    g.fillAll (palette::faceplate);
    texture::brushed (image, image.getBounds(), 5.0f, 0x5eed0001);

    // Broad lighting: brighter towards the top.
    g.setGradientFill (juce::ColourGradient (juce::Colours::white.withAlpha (0.06f), 0.0f, 0.0f,
                                             juce::Colours::black.withAlpha (0.22f), 0.0f, bounds.getBottom(), false));
    g.fillAll();

    // Edges of the plate.
    g.setColour (juce::Colours::white.withAlpha (0.16f));
    // Light strips along the top and left and dark ones along the bottom and right make the plate
    // look raised and lit from the upper left.
    g.fillRect (0.0f, 0.0f, bounds.getWidth(), 2.0f);
    g.setColour (juce::Colours::white.withAlpha (0.06f));
    g.fillRect (0.0f, 0.0f, 2.0f, bounds.getHeight());
    g.setColour (juce::Colours::black.withAlpha (0.5f));
    g.fillRect (0.0f, bounds.getBottom() - 3.0f, bounds.getWidth(), 3.0f);
    g.fillRect (bounds.getRight() - 2.0f, 0.0f, 2.0f, bounds.getHeight());

    // The four screws sit 26 in from both edges of their corner. Each is turned 0.45 further than
    // the last (0.3, 0.75, 1.2, 1.65), so they do not look like copies.
    const float inset = 26.0f;
    float angle = 0.3f;
    for (const auto& p : { juce::Point<float> (inset, inset), juce::Point<float> (bounds.getRight() - inset, inset),
                           juce::Point<float> (inset, bounds.getBottom() - inset),
                           juce::Point<float> (bounds.getRight() - inset, bounds.getBottom() - inset) })
    {
        hardware::screw (g, p, 9.0f, angle);
        angle += 0.45f;
    }
}

void title (juce::Graphics& g)
{
    const float height = 70.0f;
    const float kerning = 0.05f;
    const juce::String first ("Orvex"), second ("Plate");
    const auto gap = height * 0.26f;
    // The widths are measured with the height and kerning the words are drawn with. If one of
    // these changed only in the style, the pair would no longer be centred nor the gap right.
    const auto w1 = Text::width (first, height, kerning);
    const auto w2 = Text::width (second, height, kerning);
    // The two words and the gap are centred as one unit, so the left edge lies half their total
    // width before the middle of the canvas.
    const auto left = (float) geometry::canvasWidth * 0.5f - (w1 + gap + w2) * 0.5f;
    const float y = 180.0f;

    auto style = headingStyle (height);
    style.kerning = kerning;
    style.weight = 1.1f;
    style.shadow = 0.8f;
    // Left justification makes each word start exactly at its computed x. The extra 20 of box
    // width is then only slack on the right and does not shift the text.
    style.justification = juce::Justification::centredLeft;
    Text::draw (g, first, { left, y, w1 + 20.0f, height }, style);
    style.colour = palette::accent;
    style.weight = 0.3f;
    Text::draw (g, second, { left + w1 + gap, y, w2 + 20.0f, height }, style);

    auto sub = scaleStyle (17.0f);
    sub.kerning = 0.5f;
    sub.colour = palette::scale;
    Text::draw (g, "STEREO PLATE REVERB", { 0.0f, y + 74.0f, (float) geometry::canvasWidth, 24.0f }, sub);

    // The grooves lie just below the middle of the title's box, at 180 + 35 + 2 = 217. They stop
    // 44 short of the words on either side and 60 short of the canvas edges.
    const auto lineY = y + height * 0.5f + 2.0f;
    const auto halfSpan = (w1 + gap + w2) * 0.5f + 44.0f;
    const auto mid = (float) geometry::canvasWidth * 0.5f;
    hardware::groove (g, { 60.0f, lineY, mid - halfSpan, lineY }, 1.5f);
    hardware::groove (g, { mid + halfSpan, lineY, (float) geometry::canvasWidth - 60.0f, lineY }, 1.5f);
}

void selectorLegends (juce::Graphics& g, const Place& place, const juce::StringArray& names, const juce::String& name)
{
    const auto& look = geometry::selectorKnob;
    const auto centre = place.bounds().getPosition() + look.centre();
    auto style = scaleStyle (look.legendHeight);
    style.colour = palette::legend.withMultipliedBrightness (0.9f);
    // Each angle depends on the number of names as well as the index, so adding a name can move
    // the other legends too.
    for (int i = 0; i < names.size(); ++i)
        Text::drawAround (g, names[i], centre, look.legendRadius, geometry::selectorAngle (i, names.size()), style);
    // The heading's height is one constant for both selectors, not derived from the place, which
    // keeps TIME and PLATE level.
    heading (g, name, centre.x, geometry::selectorHeadingY, 28.0f);
}

void meterSection (juce::Graphics& g, const Place& meterPlace, const Place& clipPlace, const Place& gainPlace,
                   orvex::Parameter gain, const juce::String& name)
{
    const auto meterArea = meterPlace.bounds();
    hardware::recess (g, meterArea.expanded (4.0f, 4.0f), 3.0f, palette::well, 0.6f);

    // dB scale under the bars.
    auto style = scaleStyle (15.0f);
    for (const auto db : { -20.0f, -15.0f, -10.0f, -6.0f, -3.0f, 0.0f })
    {
        // Maps the floor to 0 and 0 dB to 1, and relies on the floor being negative. With a floor
        // of -20, for example, -10 dB gives 10 / 20 = 0.5, the middle of the bar.
        const auto proportion = (db - geometry::meterFloorDb) / -geometry::meterFloorDb;
        const auto x = meterArea.getX() + proportion * meterArea.getWidth();
        g.setColour (palette::tick);
        // Half the tick's width of 1.5 is taken off x, so the tick is centred on its level.
        g.fillRect (x - 0.75f, meterArea.getBottom() + 5.0f, 1.5f, 4.0f);
        if (db == geometry::meterFloorDb)
            continue; // the left end needs no figure, and the gain knob sits close by
        // The comparison is strict, so only -3 and 0 take the meter's segment colour at their
        // position, slightly dimmed. The figure at -6 keeps the plain scale colour.
        style.colour = db > -6.0f ? meter::segmentColour (proportion).withMultipliedBrightness (0.85f) : palette::scale;
        Text::draw (g, juce::String ((int) db), juce::Rectangle<float> (40.0f, 18.0f).withCentre ({ x, meterArea.getBottom() + 19.0f }),
                    style);
    }

    // Clip lamp legend.
    auto clip = scaleStyle (13.0f);
    clip.kerning = 0.15f;
    Text::draw (g, "CLIP", juce::Rectangle<float> (60.0f, 16.0f).withCentre ({ clipPlace.centre().x, clipPlace.bounds().getY() - 11.0f }),
                clip);

    // Gain knob: name above, range below.
    const auto gainCentre = gainPlace.bounds().getPosition() + geometry::gainKnob.centre();
    heading (g, name, gainCentre.x, gainPlace.bounds().getY() - 14.0f, 19.0f);
    auto range = scaleStyle (14.0f);
    const auto& s = orvex::spec (gain);
    // The side serves as a sign: -1 places the range's start at the left end of the arc, 1 its end
    // at the right. It also moves each figure 2 towards the knob's middle.
    for (const auto side : { -1.0f, 1.0f })
    {
        const auto p = polar (gainCentre, geometry::gainKnob.arc, side * geometry::endAngle);
        // The upper limit gets its plus sign here, while a negative start brings its own minus.
        // The casts drop any fraction, so the figures are exact only for whole limits.
        Text::draw (g, side < 0 ? juce::String ((int) s.start) : "+" + juce::String ((int) s.end),
                    juce::Rectangle<float> (36.0f, 16.0f).withCentre ({ p.x - side * 2.0f, p.y + 15.0f }), range);
    }
}

void logo (juce::Graphics& g)
{
    // Emblem and name are placed from the version toggle's bounds and share one centre x, so they
    // move together with that control.
    const auto area = geometry::versionToggle.bounds();
    const auto centre = juce::Point<float> (area.getCentreX() - 14.0f, area.getY() + 20.0f);

    // Emblem: a ring with a tail, picked out in the accent colour.
    juce::Path emblem;
    emblem.addCentredArc (centre.x, centre.y, 12.0f, 12.0f, 0.0f, 0.0f, 2.0f * juce::MathConstants<float>::pi, true);
    juce::Path tail;
    // The tail starts inside the ring, about 7 from its centre, and ends about 20 from it, so it
    // crosses the ring's radius of 12.
    tail.startNewSubPath (centre.translated (5.0f, 5.0f));
    tail.lineTo (centre.translated (14.0f, 14.0f));
    // Both shapes are stroked in translucent black one pixel lower first. The accent strokes that
    // follow cover all but the lower edge, which remains as a shadow.
    g.setColour (juce::Colours::black.withAlpha (0.6f));
    g.strokePath (emblem, juce::PathStrokeType (3.2f), juce::AffineTransform::translation (0.0f, 1.0f));
    g.strokePath (tail, juce::PathStrokeType (3.2f, juce::PathStrokeType::curved, juce::PathStrokeType::rounded),
                  juce::AffineTransform::translation (0.0f, 1.0f));
    g.setColour (palette::accent);
    g.strokePath (emblem, juce::PathStrokeType (3.2f));
    g.strokePath (tail, juce::PathStrokeType (3.2f, juce::PathStrokeType::curved, juce::PathStrokeType::rounded));

    auto style = headingStyle (19.0f);
    style.kerning = 0.06f;
    style.weight = 0.35f;
    Text::draw (g, "Quillmar Audio", juce::Rectangle<float> (160.0f, 24.0f).withCentre ({ centre.x, area.getY() + 52.0f }),
                style);
}
} // namespace

juce::Image faceplate()
{
    juce::Image image (juce::Image::RGB, geometry::canvasWidth, geometry::canvasHeight, true);
    juce::Graphics g (image);

    // Has to be the first drawing step, since it fills the whole canvas and would wipe out
    // anything already there.
    faceplateSurface (image, g);

    // Preset and switch strip.
    hardware::recess (g, { 70.0f, 70.0f, 1686.0f, 88.0f }, 10.0f, palette::panel);
    // The same 2 inset as in panelRecess, written out by hand: 70 + 2 = 72 and 1686 - 4 = 1682. It
    // has to be changed together with the recess above. The strip is done here because its grain
    // setting is 2.0, not the panels' 2.2.
    texture::grain (image, { 72, 72, 1682, 84 }, 2.0f, 0x5eed0002);

    title (g);

    // The three control panels.
    panelRecess (image, g, { 40.0f, 318.0f, 580.0f, 538.0f }, 0x5eed0003);
    panelRecess (image, g, { 632.0f, 318.0f, 562.0f, 538.0f }, 0x5eed0004);
    panelRecess (image, g, { 1206.0f, 318.0f, 580.0f, 538.0f }, 0x5eed0005);

    // Input and output strips.
    panelRecess (image, g, { 60.0f, 868.0f, 565.0f, 126.0f }, 0x5eed0006);
    panelRecess (image, g, { 1201.0f, 868.0f, 565.0f, 126.0f }, 0x5eed0007);

    selectorLegends (g, geometry::time, geometry::timeLegends(), "TIME");
    selectorLegends (g, geometry::plate, geometry::plateLegends(), "PLATE");

    // Mix and drive: 0 .. 100 % in tens.
    std::vector<Mark> percent;
    // Only 0, 5 and 10 divide by 5, so 0, 50 and 100 get figures and the other ticks stay bare.
    // The proportions do not pass through travel, so they fit a control without skew.
    for (int i = 0; i <= 10; ++i)
        percent.push_back ({ (float) i / 10.0f, i % 5 == 0 ? juce::String (i * 10) : juce::String() });
    knobScale (g, geometry::mix, geometry::mixKnob, percent);
    knobScale (g, geometry::drive, geometry::driveKnob, percent);

    std::vector<Mark> preDelay;
    // Steps of roughly 1, 2, 5 per decade, placed by travel so that each tick falls where the
    // skewed range puts its value. Four of them have figures, which leaves room between the
    // legends on the small knob.
    for (const auto ms : { 0.0f, 1.0f, 2.0f, 5.0f, 10.0f, 20.0f, 50.0f, 100.0f, 200.0f, 500.0f })
    {
        const auto labelled = ms == 0.0f || ms == 10.0f || ms == 100.0f || ms == 500.0f;
        preDelay.push_back ({ travel (orvex::Parameter::preDelay, ms), labelled ? juce::String ((int) ms) : juce::String() });
    }
    knobScale (g, geometry::preDelay, geometry::smallKnob, preDelay);

    std::vector<Mark> width;
    // Eight steps of 25 with figures at 0, 100 and 200. As with the percent marks, the even
    // spacing holds only for a range without skew.
    for (int i = 0; i <= 8; ++i)
        width.push_back ({ (float) i / 8.0f, i % 4 == 0 ? juce::String (i * 25) : juce::String() });
    knobScale (g, geometry::width, geometry::smallKnob, width);

    // Both filters share the frequencies and differ in their end legends, because each is off at
    // the opposite end: the highpass at 20 Hz, the lowpass at 20 kHz.
    auto filterMarks = [] (orvex::Parameter filter, const juce::String& lowEnd, const juce::String& highEnd)
    {
        std::vector<Mark> marks;
        for (const auto hz : { 20.0f, 50.0f, 100.0f, 200.0f, 500.0f, 1000.0f, 2000.0f, 5000.0f, 10000.0f, 20000.0f })
        {
            juce::String legend;
            // Exact float comparison works here, since the values come unchanged from the same
            // literals in the list above.
            if (hz == 20.0f)
                legend = lowEnd;
            else if (hz == 20000.0f)
                legend = highEnd;
            else if (hz == 1000.0f)
                legend = "1k";
            marks.push_back ({ travel (filter, hz), legend });
        }
        return marks;
    };
    knobScale (g, geometry::highpass, geometry::smallKnob, filterMarks (orvex::Parameter::highpass, "OFF", "20k"));
    knobScale (g, geometry::lowpass, geometry::smallKnob, filterMarks (orvex::Parameter::lowpass, "20", "OFF"));

    // Shared centre heights for the headings, so the three in each row line up although their
    // knobs differ in size.
    constexpr float rowOne = 546.0f, rowTwo = 800.0f;
    heading (g, "PRE DELAY", geometry::preDelay.centre().x, rowOne);
    heading (g, "MIX", geometry::mix.centre().x, rowOne);
    heading (g, "WIDTH", geometry::width.centre().x, rowOne);
    heading (g, "HIGHPASS", geometry::highpass.centre().x, rowTwo);
    heading (g, "DRIVE", geometry::drive.centre().x, rowTwo);
    heading (g, "LOWPASS", geometry::lowpass.centre().x, rowTwo);

    meterSection (g, geometry::inputMeter, geometry::inputClip, geometry::inputGain, orvex::Parameter::inputGain, "INPUT");
    meterSection (g, geometry::outputMeter, geometry::outputClip, geometry::outputGain, orvex::Parameter::outputGain, "OUTPUT");

    logo (g);
    return image;
}
} // namespace artwork::background
