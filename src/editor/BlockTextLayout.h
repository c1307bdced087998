// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <juce_graphics/juce_graphics.h>

/**
    Where a block component writes its texts, worked out before anything is
    drawn so that a narrow block never shows a misleading fragment.

    A number is shown whole or not at all: a cut "19" that reads "1" names
    another bar. A name that does not fit is shortened to a prefix ending in
    an ellipsis ("Buil…"), so that it cannot pass for another type's name
    ("Build" is one). Texts never overlap.
*/
namespace BlockTextLayout
{
/** A text and the rectangle it is drawn in, left-aligned and vertically
    centred; the rectangle is as wide as the text. An empty text is not drawn. */
struct Placed
{
    juce::String text;
    juce::Rectangle<int> area;

    bool isShown() const noexcept { return text.isNotEmpty(); }
};

/** Where the label strip's number stands on a line of its own. */
enum class NumberPlace
{
    bottomRight,  // the bar at which the next block starts
    bottomCentre  // the block's length, while a label is hovered
};

struct Label
{
    Placed name, number;
};

/** The name and the number of a label whose text area is area.

    When area holds two lines, the name takes the top one and the number the
    bottom one. On a single line (the collapsed row) both share it, vertically
    centred, the name on the left and the number on the right, gap apart: the
    name is shortened to leave room for the number, but keeps at least its
    first three characters; below that the number gives way, since muting and
    editing go by the type the name tells. Only when not even one character of
    the name fits does the number stand alone. */
Label label (juce::Rectangle<int> area, const juce::String& name, const juce::Font& nameFont,
             const juce::String& number, const juce::Font& numberFont, NumberPlace place, int gap);

/** The value shown while an edge is hovered or dragged, on a backdrop of its
    own: "2.5 / 4" on one line, or the value over "/ 4" where one line is too
    wide, or the value alone; nothing where not even that fits. Each line is
    centred in box, and box is centred in area and lies inside it. */
struct EdgeValue
{
    juce::StringArray lines;
    juce::Rectangle<int> box;
    int lineHeight = 0;

    bool isShown() const noexcept { return ! lines.isEmpty(); }
};

EdgeValue edgeValue (juce::Rectangle<int> area, const juce::String& value, int bars, const juce::Font& font,
                     juce::Point<int> padding);

/** text whole when it fits in width, else its longest prefix of at least
    minCharacters characters followed by an ellipsis that fits, else empty. */
juce::String shortened (const juce::String& text, const juce::Font& font, int width, int minCharacters = 1);

/** The whole pixels text takes in font. */
int widthOf (const juce::String& text, const juce::Font& font);
} // namespace BlockTextLayout
