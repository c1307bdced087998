// SPDX-License-Identifier: GPL-3.0-or-later
#include "editor/LookAndFeel.h"

#include "editor/DisplayScale.h"
#include "editor/FocusedCaret.h"
#include "editor/Fonts.h"
#include "editor/Paths.h"
#include "services/Callbacks.h"

#include <cmath>

LookAndFeel::LookAndFeel (State& stateToUse) : state (stateToUse)
{
    // drawPopupMenuBackgroundWithOptions paints the menu, translucent; a
    // transparent colour here lets the menu window be non-opaque.
    setColour (juce::PopupMenu::backgroundColourId, juce::Colours::transparentBlack);
    // The colours are set here as well as on every theme change, so that menus and text fields
    // have them before the first change arrives.
    updateColours();

    // Every theme change ends with this callback.
    state.global->callbacks.add (Callbacks::Global::resize, &callbackScope, [this] { updateColours(); });
}

void LookAndFeel::updateColours()
{
    // A selection looks like a highlighted menu item; the caret has the colour
    // that updateTextEditor gives the text.
    setColour (juce::TextEditor::highlightColourId, colour (13));
    setColour (juce::TextEditor::highlightedTextColourId, colour (3));
    setColour (juce::CaretComponent::caretColourId, colour (0));

    setColour (juce::PopupMenu::textColourId, colour (3));
    setColour (juce::PopupMenu::headerTextColourId, colour (3));
    setColour (juce::PopupMenu::highlightedBackgroundColourId, colour (23));
    setColour (juce::PopupMenu::highlightedTextColourId, colour (3));
}

juce::Colour LookAndFeel::colour (int slot) const
{
    // Read from the instance's local theme, so each open editor paints in its own theme and hue.
    return state.local.theme.getColour (slot);
}

float LookAndFeel::scale() const
{
    return DisplayScale::of (state);
}

//==============================================================================
void LookAndFeel::drawScrollbar (juce::Graphics& g, juce::ScrollBar&, int x, int y, int width, int height,
                                 bool isScrollbarVertical, int thumbStartPosition, int thumbSize, bool, bool)
{
    // Only the thumb is painted, in a fixed white at alpha 0xD9 of 255 whatever the theme; the
    // track stays unpainted and the hover and press flags are ignored.
    g.setColour (juce::Colours::white.withAlpha ((juce::uint8) 0xD9));

    if (isScrollbarVertical)
        g.fillRect (x, thumbStartPosition, width, thumbSize);
    else
        g.fillRect (thumbStartPosition, y, thumbSize, height);
}

void LookAndFeel::drawPopupMenuBackgroundWithOptions (juce::Graphics& g, int width, int height,
                                                      const juce::PopupMenu::Options&)
{
    // Slot 0 at alpha 0xEC of 255, so whatever lies behind the menu shows faintly through it.
    g.setColour (colour (0).withAlpha ((juce::uint8) 0xEC));
    g.fillRect (0, 0, width, height);
}

void LookAndFeel::drawMenuSeparator (juce::Graphics& g, juce::Rectangle<int> area)
{
    const auto h = area.getHeight();
    // The line sits just above the middle of the area: for a height of 9, r is 4 and the line is 1
    // pixel high at y + 4, inset 5 pixels from each side.
    const auto r = juce::jmin (h, juce::roundToInt ((float) h * 0.5f - 0.5f));

    g.setColour (colour (23));
    g.fillRect (area.getX() + 5, area.getY() + r, juce::jmax (0, area.getWidth() - 10), juce::jmin (1, h - r));
}

void LookAndFeel::drawPopupMenuItem (juce::Graphics& g, const juce::Rectangle<int>& area,
                                     bool isSeparator, bool isActive, bool isHighlighted, bool isTicked, bool hasSubMenu,
                                     const juce::String& text, const juce::String& shortcutKeyText,
                                     const juce::Drawable* icon, const juce::Colour*)
{
    // Items whose text starts with "@" are captions inside a menu: they show
    // without the marker, dimmed, and never look selectable.
    const auto isLabel = text.startsWith ("@");
    // removeCharacters drops every "@" in the text, not only the leading marker.
    const auto shownText = isLabel ? text.removeCharacters ("@") : text;

    if (isSeparator)
    {
        drawMenuSeparator (g, area);
    }
    else
    {
        // One pixel in from each side; jmax keeps the width and height at zero or more for areas
        // smaller than 2 pixels.
        const juce::Rectangle<int> inner (area.getX() + 1, area.getY() + 1,
                                          juce::jmax (0, area.getWidth() - 2), juce::jmax (0, area.getHeight() - 2));

        if (isHighlighted && ! isLabel)
        {
            // Slot 23 stands out from the menu's navy, and white text from it.
            g.setColour (colour (shownText == "Delete" ? 16 : 23));
            g.fillRect (inner);
        }

        // A tenth of the width, at most 5: a 30-pixel-wide item gets 3.
        const auto margin = juce::jmin (area.getWidth() / 10, 5);
        auto r = inner.withTrimmedLeft (margin).withTrimmedRight (margin);
        // Reserved whether or not there is an icon or tick, so all text in the menu starts at the
        // same place: an inner height of 24 gives round (18.46) = 18.
        const auto iconArea = r.removeFromLeft (juce::roundToInt ((float) inner.getHeight() / 1.3f));

        if (icon != nullptr && ! isLabel)
        {
            icon->drawWithin (g, iconArea.toFloat(),
                              juce::RectanglePlacement::centred | juce::RectanglePlacement::onlyReduceInSize, 1.0f);
            // An icon adds a gap of half its area's width before the text: 9 for an 18-pixel area.
            r.removeFromLeft (juce::roundToInt ((float) iconArea.getWidth() * 0.5f));
        }
        else if (isTicked && ! isLabel)
        {
            // The tick is a dot whose diameter is 0.4 × the smaller of the icon area's width and
            // the inner height: 18 and 24 give 7.2.
            const auto d = 0.4f * (float) juce::jmin (iconArea.getWidth(), inner.getHeight());
            g.setColour (colour (22));
            g.fillEllipse (juce::Rectangle<float> (d, d).withCentre (iconArea.toFloat().getCentre()));
        }

        const auto textColour = colour (3).withMultipliedAlpha (isLabel ? 0.65f : 1.0f);
        g.setColour (textColour);

        if (hasSubMenu)
        {
            // The arrow is sized from the menu font's ascent and its width is taken off the right
            // of r, so the text is clipped before it.
            const auto a = 0.6f * getPopupMenuFont().getAscent();
            const auto ax = (float) r.removeFromRight ((int) a).getX();
            const auto cy = (float) (inner.getY() + inner.getHeight() / 2);

            juce::Path arrow;
            arrow.startNewSubPath (ax, cy - a * 0.5f);
            arrow.lineTo (ax + a * 0.6f, cy);
            arrow.lineTo (ax, cy + a * 0.5f);
            g.strokePath (arrow, juce::PathStrokeType (2.0f));
        }

        if (shortcutKeyText.isNotEmpty())
        {
            // Three quarters of the menu text height, light and slightly narrowed; its measured
            // width is then taken off r so the item text cannot run into the shortcut.
            const auto font = Fonts::light().withHeight (16.0f * scale() * 0.75f).withHorizontalScale (0.95f);
            g.setFont (font);
            g.drawText (shortcutKeyText, r, juce::Justification::centredRight, true);
            r.removeFromRight ((int) std::ceil (font.getStringWidthFloat (shortcutKeyText)));
        }

        // A 3-pixel gap between the item text and what is drawn at its right.
        r.removeFromRight (3);
        g.setFont (getPopupMenuFont());
        g.drawFittedText (shownText, r, juce::Justification::centredLeft, 1);
    }

    // Disabled items are drawn in full and then veiled, so that they keep their layout.
    if (! isActive)
    {
        // Slot 0 at alpha 0xA6 over the whole area, separators included.
        g.setColour (colour (0).withAlpha ((juce::uint8) 0xA6));
        g.fillRect (area);
    }
}

juce::CaretComponent* LookAndFeel::createCaretComponent (juce::Component* keyFocusOwner)
{
    // The text editor that asks for a caret owns the one returned.
    return new FocusedCaret (keyFocusOwner);
}

juce::Font LookAndFeel::getPopupMenuFont()
{
    return Fonts::regular().withHeight (16.0f * scale());
}

//==============================================================================
void LookAndFeel::drawComboBox (juce::Graphics& g, int width, int height, bool, int, int, int, int,
                                juce::ComboBox& box)
{
    // Hover is worked out from the pointer at paint time rather than from the hover flag, so it
    // changes only when the box is repainted.
    const auto hover = box.getLocalBounds().contains (box.getMouseXYRelative());
    // Slots 17 and 19 at rest, 18 and 20 under the pointer.
    const auto background = colour (hover ? 18 : 17);
    const auto foreground = colour (hover ? 20 : 19);
    const auto bounds = juce::Rectangle<int> (width, height).toFloat();

    g.setColour (background);
    g.fillRect (bounds);

    // Inset by 7.5% of the height: a 40-pixel box is inset by 3.
    auto inner = bounds.reduced (0.075f * (float) height);
    // A square as large as the inner area's smaller side, at its right end.
    const auto arrowBox = inner.removeFromRight (juce::jmin (inner.getHeight(), inner.getWidth()));

    g.setColour (foreground);
    g.setFont (Fonts::regular().withHeight (16.0f * scale()));
    g.drawText (box.getText(), inner, juce::Justification::centredLeft, true);
    // The arrow box is filled in the foreground colour and the arrow drawn in the background
    // colour, so the arrow shows cut out of it.
    g.fillRect (arrowBox);

    auto arrow = Paths::down_arrow();
    // Scaled to 0.2 × the box height, then moved so that its centre is the arrow box's centre.
    arrow.applyTransform (juce::AffineTransform::scale (0.2f * (float) height));
    arrow.applyTransform (juce::AffineTransform::translation (arrowBox.getCentre() - arrow.getBounds().getCentre()));
    g.setColour (background);
    g.fillPath (arrow);
}

void LookAndFeel::positionComboBoxText (juce::ComboBox&, juce::Label& label)
{
    label.setBounds ({});
}

juce::PopupMenu::Options LookAndFeel::getOptionsForComboBoxPopupMenu (juce::ComboBox& box, juce::Label& label)
{
    // Items 20 pixels high at the display scale.
    return LookAndFeel_V4::getOptionsForComboBoxPopupMenu (box, label).withStandardItemHeight (DisplayScale::pixels (20.0, scale()));
}

//==============================================================================
juce::Rectangle<int> LookAndFeel::getTooltipBounds (const juce::String&, juce::Point<int> screenPos, juce::Rectangle<int> parentArea)
{
    // A tip under the pointer would take the hover from the component it
    // explains and close at once, so it opens beside the pointer, clear of the
    // cursor's arrow (below and right), and turns to the other side of the
    // pointer where the screen ends.
    const auto s = scale();
    // The tip has a fixed size at the display scale, whatever its text.
    const auto width = DisplayScale::pixels (350.0, s);
    const auto height = DisplayScale::pixels (100.0, s);

    auto x = screenPos.x + tooltipOffset.x;
    auto y = screenPos.y + tooltipOffset.y;

    // With the pointer at (1000, 500), a right edge at 1200 and scale 1: x would be 1012, and 1012
    // + 350 passes 1200, so x becomes 1000 - 4 - 350 = 646.
    if (x + width > parentArea.getRight())
        x = screenPos.x - tooltipGap - width;

    if (y + height > parentArea.getBottom())
        y = screenPos.y - tooltipGap - height;

    // A screen too small for the tip on either side gets it at its edge.
    x = juce::jmax (parentArea.getX(), x);
    // Only the left and top edges are enforced; a tip larger than the screen still runs past its
    // right or bottom.
    y = juce::jmax (parentArea.getY(), y);

    return { x, y, width, height };
}

void LookAndFeel::drawTooltip (juce::Graphics& g, const juce::String& text, int width, int height)
{
    const auto s = scale();
    const auto bounds = juce::Rectangle<int> (width, height);

    g.setColour (colour (21));
    g.fillRect (bounds);

    // The outline colour is also the text colour.
    g.setColour (colour (4));
    g.drawRect (bounds.toFloat(), 1.0f);

    g.setFont (Fonts::regular().withHeight (18.0f * s));
    // The text is inset by 14 × the scale on every side and may use up to a tenth of the height in
    // lines: 10 for a 100-pixel tip.
    g.drawFittedText (text,
                      { (int) (14.0f * s), (int) (14.0f * s), (int) ((float) width - 28.0f * s), (int) ((float) height - 28.0f * s) },
                      juce::Justification::centred, height / 10);
}

void LookAndFeel::drawCornerResizer (juce::Graphics& g, int w, int h, bool isMouseOver, bool isMouseDragging)
{
    // Slot 12 while the pointer is over the resizer or dragging it, slot 23 otherwise.
    g.setColour (colour (isMouseOver || isMouseDragging ? 12 : 23));

    const auto fw = (float) w;
    const auto fh = (float) h;
    // The stroke is 10% of the smaller side.
    const auto thickness = 0.1f * juce::jmin (fw, fh);

    // Four diagonals run from the bottom edge to the right edge, the first corner to corner and
    // each later one shorter and nearer the bottom-right corner; the ends one pixel past the edges
    // keep the strokes' ends out of sight.
    for (const auto f : { 0.0f, 0.3f, 0.6f, 0.9f })
        g.drawLine (f * fw, fh + 1.0f, fw + 1.0f, f * fh, thickness);
}
