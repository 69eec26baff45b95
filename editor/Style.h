/*
 * Draws the editor's controls from one picture and one embedded typeface, both held by each
 * object. Sliders turn their position into a frame number and pass it to drawFrame, while toggle
 * buttons and the combo box draw the picture whole and show their state by its opacity. The popup
 * menu methods depend on one another: the background sets the colours that the items look up, and
 * the combo box's label height sets the row height. Tooltips are measured and drawn through the
 * same layout. A component must drop its reference to a style before that style is destroyed.
 */
#pragma once

#include <BinaryData.h>
#include <juce_gui_basics/juce_gui_basics.h>

// The editor's look-and-feel. Each object carries one picture: for rotary
// controls a filmstrip of N equally tall frames (minimum at the top, maximum at
// the bottom), for the preset box the single picture of the closed box. Besides
// slicing the picture it fixes the skin typeface and the colours and geometry
// of popup menus, value bubbles, text fields and tooltips.
template <int N>
class Style : public juce::LookAndFeel_V4
{
public:
    // drawFrame divides by N, so zero has to be ruled out at compile time.
    static_assert (N >= 1, "a picture has at least one frame");

    // The picture may be left out by users that need only the font and colours, as the save
    // overlay does.
    explicit Style (juce::Image picture = {})
        : filmstrip (std::move (picture)),
          font (juce::Font (juce::Typeface::createSystemTypefaceFor (BinaryData::LiberationSansRegular_ttf,
                                                                      static_cast<size_t> (BinaryData::LiberationSansRegular_ttfSize)))
                    .withHeight (32.0f))
    {
    }

    const juce::Font& getFont() const noexcept { return font; }
    const juce::Image& getPicture() const noexcept { return filmstrip; }

    // Buttons and text fields -------------------------------------------------

    void drawButtonBackground (juce::Graphics& g, juce::Button& button, const juce::Colour&, bool, bool) override
    {
        const auto bounds = button.getLocalBounds();
        g.setColour (juce::Colour (0xff1e1e1e));
        g.fillRect (bounds);
        g.setColour (juce::Colour (0xff51504b));
        g.drawRect (bounds, 2);
    }

    void drawButtonText (juce::Graphics& g, juce::TextButton& button, bool, bool) override
    {
        // This font only sizes the side indent; the text itself is drawn at 33.
        const auto buttonFont = getTextButtonFont (button, button.getHeight());
        g.setFont (buttonFont.withHeight (33.0f));
        g.setColour (juce::Colours::white);

        // The indents shrink with small buttons: a height of 10 gives 3 above and below, while 40
        // would give 12 and is held to 4.
        const int yIndent = juce::jmin (4, button.proportionOfHeight (0.3f));
        const int indent = juce::jmin (juce::roundToInt (buttonFont.getHeight() * 0.6f), 2);
        const int textWidth = button.getWidth() - 2 * indent;

        // A button no wider than its two indents has no room for text.
        if (textWidth > 0)
            g.drawFittedText (button.getButtonText(), indent, yIndent, textWidth, button.getHeight() - 2 * yIndent,
                              juce::Justification::centred, 2);
    }

    // The whole picture at natural size; the opacity shows the state.
    void drawToggleButton (juce::Graphics& g, juce::ToggleButton& button, bool, bool) override
    {
        const bool on = button.getToggleState();
        const bool pressed = button.isDown();
        const bool over = button.isOver();

        // The pressed state is tested first because a button that is down also counts as hovered.
        float opacity;
        if (on)
            opacity = pressed ? 0.25f : (over ? 0.75f : 1.0f);
        else
            opacity = pressed ? 0.75f : (over ? 0.25f : 0.5f);

        g.setOpacity (opacity);
        g.drawImageAt (filmstrip, 0, 0);
    }

    juce::Font getAlertWindowMessageFont() override { return font.withHeight (100.0f); }
    juce::Font getAlertWindowFont() override { return font.withHeight (100.0f); }

    void fillTextEditorBackground (juce::Graphics& g, int, int, juce::TextEditor&) override
    {
        g.fillAll (juce::Colour::fromString ("#ffffffff"));
    }

    // Value bubble: a dark rounded box with a white outline and no arrow.
    void drawBubble (juce::Graphics& g, juce::BubbleComponent&, const juce::Point<float>&,
                     const juce::Rectangle<float>& body) override
    {
        g.setColour (juce::Colour::fromRGB (20, 20, 20));
        g.fillRoundedRectangle (body, 5.0f);
        g.setColour (juce::Colours::white);
        g.drawRoundedRectangle (body, 5.0f, 1.5f);
    }

    // Popup menus -------------------------------------------------------------

    void drawPopupMenuBackground (juce::Graphics& g, int width, int height) override
    {
        g.fillAll (juce::Colour (0xff1d1d1d));
        g.setColour (juce::Colour (0xff323232));
        g.drawRect (0, 0, width, height, 1);

        // drawPopupMenuItem finds these colours through findColour, so they must be set before the
        // items are painted. The background is painted first, which ensures it.
        setColour (juce::PopupMenu::highlightedBackgroundColourId, juce::Colour (0xff4e4e4e));
        setColour (juce::PopupMenu::textColourId, juce::Colour (0xff939393));
        setColour (juce::PopupMenu::highlightedTextColourId, juce::Colour (0xffffffff));
    }

    void drawPopupMenuItem (juce::Graphics& g, const juce::Rectangle<int>& area, bool isSeparator, bool isActive,
                            bool isHighlighted, bool /*isTicked*/, bool hasSubMenu, const juce::String& text,
                            const juce::String& shortcutKeyText, const juce::Drawable* icon,
                            const juce::Colour* textColour) override
    {
        if (isSeparator)
        {
            // The line is what remains after trimming: a row 50 tall loses 23 above and 12 below,
            // leaving 15, and the reduction by 7 on each side leaves 1. The jmin calls keep a
            // short row from going negative.
            auto r = area.withHeight (juce::jmax (0, area.getHeight()));
            r.removeFromTop (juce::jmin (23, r.getHeight()));
            r.removeFromBottom (juce::jmin (12, r.getHeight()));
            g.setColour (juce::Colour (0xff939393));
            g.fillRect (r.reduced (38, 7));
            return;
        }

        // An item's own colour replaces the menu's text colour, but highlighting overrides both.
        auto colour = textColour != nullptr ? *textColour : findColour (juce::PopupMenu::textColourId);

        if (isHighlighted)
        {
            g.setColour (findColour (juce::PopupMenu::highlightedBackgroundColourId));
            g.fillRect (area.reduced (25, 2));
            colour = findColour (juce::PopupMenu::highlightedTextColourId);
        }

        g.setColour (colour);
        // This must follow setColour, which would set the opacity again. It fades both the text
        // and the submenu arrow.
        if (! isActive)
            g.setOpacity (0.3f);

        const auto popupFont = getPopupMenuFont();
        auto itemFont = popupFont;
        // The text is held to the row height over 1.3: a row 39 tall allows 30, so the font of 32
        // is reduced, while taller rows of 42 or more leave it alone.
        const float maxFontHeight = static_cast<float> (area.getHeight()) / 1.3f;
        if (itemFont.getHeight() > maxFontHeight)
            itemFont.setHeight (maxFontHeight);
        g.setFont (itemFont);

        // The icon column is kept free even without an icon, so that the texts of all rows start
        // at the same place.
        const int iconWidth = juce::jmin (area.getWidth(), 40);
        if (icon != nullptr)
            icon->drawWithin (g, juce::Rectangle<int> (area.getX(), area.getY(), iconWidth, area.getHeight()).toFloat(),
                              juce::RectanglePlacement::centred | juce::RectanglePlacement::onlyReduceInSize, 1.0f);

        int rest = area.getWidth() - iconWidth;

        if (hasSubMenu)
        {
            // The arrow is sized from the full popup font, not the reduced one, so it stays the
            // same size in low rows. Its point lies 0.6 of its height to the right of its upright
            // edge.
            const float a = 0.6f * popupFont.getAscent();
            const int arrowWidth = juce::jmin (rest, 50);
            const auto ax = static_cast<float> (area.getRight() - arrowWidth);
            const auto cy = static_cast<float> (area.getY() + area.getHeight() / 2);

            juce::Path arrow;
            arrow.addTriangle (ax, cy - a / 2.0f, ax, cy + a / 2.0f, ax + 0.6f * a, cy);
            g.fillPath (arrow);
            rest -= arrowWidth;
        }

        // In a row 400 wide the icon column leaves 360, a submenu arrow takes 50 and the right
        // margin 31, so the text gets 279. Without an arrow it gets 329. The jmin calls keep the
        // width from falling below zero in narrow rows.
        const juce::Rectangle<int> textArea (area.getX() + iconWidth, area.getY(), rest - juce::jmin (rest, 31),
                                             area.getHeight());
        g.drawText (text, textArea, juce::Justification::centredLeft, true);

        if (shortcutKeyText.isNotEmpty())
        {
            // The shortcut is set smaller and narrower than the item's text and shares its area,
            // aligned to the right.
            auto shortcutFont = itemFont;
            shortcutFont.setHeight (shortcutFont.getHeight() * 0.75f);
            shortcutFont.setHorizontalScale (0.95f);
            g.setFont (shortcutFont);
            g.drawText (shortcutKeyText, textArea, juce::Justification::centredRight, true);
        }
    }

    void drawPopupMenuSectionHeader (juce::Graphics& g, const juce::Rectangle<int>& area,
                                     const juce::String& name) override
    {
        g.setFont (getPopupMenuFont().boldened());
        g.setColour (juce::Colour (0xffffffff));
        // The text sits on the bottom of the upper 80 percent of the row: in a header 40 tall it
        // ends at 32, leaving 8 clear above the first item.
        g.drawFittedText (name, area.getX() + 12, area.getY(), area.getWidth() - 16,
                          static_cast<int> (static_cast<float> (area.getHeight()) * 0.8f),
                          juce::Justification::bottomLeft, 1);
    }

    juce::Font getPopupMenuFont() override { return font; }

    void getIdealPopupMenuItemSize (const juce::String& text, bool /*isSeparator*/, int standardHeight,
                                    int& idealWidth, int& idealHeight) override
    {
        auto itemFont = getPopupMenuFont();

        if (standardHeight > 0)
        {
            // A standard height of 30 limits the measured font to about 26 and makes the row 26
            // tall. drawPopupMenuItem may then reduce the font further to fit that row, so the
            // text is not drawn larger than it was measured.
            const float maxFontHeight = static_cast<float> (standardHeight) / 1.15f;
            if (itemFont.getHeight() > maxFontHeight)
                itemFont.setHeight (maxFontHeight);
            idealHeight = static_cast<int> (static_cast<double> (standardHeight) / 1.15);
        }
        else
        {
            // Without a standard height the row follows the font: 32 times 1.15 is 36.8, rounded
            // to 37.
            idealHeight = juce::roundToInt (itemFont.getHeight() * 1.15f);
        }

        // The extra width grows with the row: a row 37 tall adds 74 to the text's width.
        idealWidth = itemFont.getStringWidth (text) + 2 * idealHeight;
    }

    int getPopupMenuBorderSize() override { return 22; }

    // Combo box (the preset box) ----------------------------------------------

    void drawComboBox (juce::Graphics& g, int, int, bool, int, int, int, int, juce::ComboBox& box) override
    {
        float opacity = 1.0f;
        if (box.isMouseOver (false))
            opacity = 0.5f;
        else if (box.isMouseButtonDown (false))
            opacity = 0.25f;

        g.setOpacity (opacity);
        g.drawImageAt (filmstrip, 0, 0);
    }

    juce::Font getComboBoxFont (juce::ComboBox&) override { return font; }

    juce::Label* createComboBoxTextBox (juce::ComboBox&) override
    {
        auto* label = new juce::Label();
        // The pointer passes through the label to the box. drawComboBox asks about the box alone,
        // without its children, so a label that took the mouse would stop the hover look over the
        // text.
        label->setInterceptsMouseClicks (false, false);
        // The combo box takes ownership of the label and deletes it.
        return label;
    }

    void positionComboBoxText (juce::ComboBox& box, juce::Label& label) override
    {
        // This leaves 7 free on the left and 39 on the right. The label's height, 2 less than the
        // box's, also becomes the menu's standard item height below.
        label.setBounds (7, 1, box.getWidth() - 46, box.getHeight() - 2);
        label.setFont (getComboBoxFont (box));
    }

    juce::PopupMenu::Options getOptionsForComboBoxPopupMenu (juce::ComboBox& box, juce::Label& label) override
    {
        // Given a parent component, the menu opens inside the box's parent instead of in a desktop
        // window, so it follows any scaling applied to that parent. The selected item is scrolled
        // into view, and the menu is at least as wide as the box.
        return juce::PopupMenu::Options()
            .withTargetComponent (&box)
            .withItemThatMustBeVisible (box.getSelectedId())
            .withInitiallySelectedItem (box.getSelectedId())
            .withMinimumWidth (box.getWidth())
            .withMaximumNumColumns (1)
            .withStandardItemHeight (label.getHeight())
            .withParentComponent (box.getParentComponent());
    }

    // Sliders: one frame of the filmstrip, at natural size, at the top-left -----

    void drawLinearSlider (juce::Graphics& g, int, int, int width, int, float sliderPos, float, float,
                           juce::Slider::SliderStyle, juce::Slider&) override
    {
        // Position 12 is the start of the strip. With a width of 100 and 10 frames, position 68
        // gives 56 / 112 * 10, which is frame 5; fractions are cut off.
        const auto frame = static_cast<int> ((static_cast<double> (sliderPos) - 12.0)
                                             / (static_cast<double> (width) + 12.0) * N);
        drawFrame (g, frame);
    }

    void drawRotarySlider (juce::Graphics& g, int, int, int, int, float sliderPosProportional, float, float,
                           juce::Slider&) override
    {
        // Positions 0 to 1 map to frames 0 to N - 1. With 101 frames, 0.5 gives frame 50.
        // Fractions are cut off, so the last frame appears only at the very end of the range.
        drawFrame (g, static_cast<int> (sliderPosProportional * static_cast<float> (N - 1)));
    }

    juce::Font getSliderPopupFont (juce::Slider&) override { return font; }

    // Tooltips --------------------------------------------------------------------

    juce::Rectangle<int> getTooltipBounds (const juce::String& text, juce::Point<int>,
                                           juce::Rectangle<int> parentArea) override
    {
        // Only the height is needed here and colour does not affect it, so any colour will do.
        const auto layout = layoutTooltipText (text, juce::Colours::black);
        const auto h = static_cast<int> (layout.getHeight() + 6.0f);
        // The pointer's position is ignored: the tooltip is a strip across the full width of the
        // parent, 29 below its top, and is moved back inside if it would stick out.
        return juce::Rectangle<int> (parentArea.getX(), parentArea.getY() + 29, parentArea.getWidth(), h)
            .constrainedWithin (parentArea);
    }

    void drawTooltip (juce::Graphics& g, const juce::String& text, int width, int height) override
    {
        setColour (juce::TooltipWindow::textColourId, juce::Colour::greyLevel (0.7f));
        g.setFont (font);
        // The layout carries its own font and colour, and its lines break as they did when
        // getTooltipBounds measured them.
        layoutTooltipText (text, findColour (juce::TooltipWindow::textColourId))
            .draw (g, juce::Rectangle<float> (static_cast<float> (width), static_cast<float> (height)));
    }

    juce::TextLayout layoutTooltipText (const juce::String& text, juce::Colour colour) const
    {
        juce::AttributedString string;
        string.setJustification (juce::Justification::centred);
        string.append (text, font.withHeight (14.0f), colour);

        juce::TextLayout layout;
        // Lines wrap at 700 whatever the window's width. Measuring and drawing both come through
        // here, so a change to the font or this width keeps them in agreement.
        layout.createLayout (string, 700.0f);
        return layout;
    }

    void drawResizableFrame (juce::Graphics& g, int width, int height, const juce::BorderSize<int>& border) override
    {
        if (border.isEmpty())
            return;

        const juce::Rectangle<int> full (0, 0, width, height);
        const juce::Graphics::ScopedSaveState state (g);
        // Only the border ring may be painted, so the contents inside it stay untouched. The saved
        // state above restores the clip region on leaving.
        g.excludeClipRegion (border.subtractedFrom (full));
        g.setColour (juce::Colour (0x50000000));
        g.drawRect (full);
        g.setColour (juce::Colour (0x19000000));
        // A fainter second line just inside the first; jmax keeps its size from going negative in
        // a tiny window.
        g.drawRect (1, 1, juce::jmax (0, width - 2), juce::jmax (0, height - 2));
    }

protected:
    void drawFrame (juce::Graphics& g, int frame) const
    {
        const int w = filmstrip.getWidth();
        // The picture's height should be a multiple of N, as integer division ignores the rows
        // left over: 1005 rows in 10 frames gives frames of 100 and leaves 5 unused.
        const int frameHeight = filmstrip.getHeight() / N;
        // Source and target have the same size, so the frame is copied without scaling. The frame
        // number is not limited here; callers must keep it within 0 to N - 1 to stay inside the
        // picture.
        g.drawImage (filmstrip, 0, 0, w, frameHeight, 0, frame * frameHeight, w, frameHeight, false);
    }

private:
    juce::Image filmstrip;
    juce::Font font;
};
