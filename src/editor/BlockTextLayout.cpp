// SPDX-License-Identifier: GPL-3.0-or-later
#include "editor/BlockTextLayout.h"

#include <cmath>

namespace BlockTextLayout
{
namespace
{
// Appended to every prefix that shortened makes; its width is measured together with the prefix,
// so the prefix and the mark fit together.
const juce::String ellipsis { juce::CharPointer_UTF8 ("\xe2\x80\xa6") };

// A name cut shorter than this says too little to be worth the number's room.
constexpr int minCharactersBesideNumber = 3;

// Empty text gives a default Placed, whose isShown is false, so callers can place both texts
// without checking. rows give the top and height; the width is the text's own.
Placed placed (const juce::String& text, const juce::Font& font, int x, juce::Range<int> rows)
{
    if (text.isEmpty())
        return {};

    return { text, { x, rows.getStart(), widthOf (text, font), rows.getLength() } };
}
} // namespace

int widthOf (const juce::String& text, const juce::Font& font)
{
    // Rounded up, so a text measuring 20.1 pixels claims 21 and is never clipped by a rectangle as
    // wide as it.
    return static_cast<int> (std::ceil (font.getStringWidthFloat (text)));
}

juce::String shortened (const juce::String& text, const juce::Font& font, int width, int minCharacters)
{
    if (widthOf (text, font) <= width)
        return text;

    // Trailing spaces are dropped before the mark, so a cut at a word gap leaves no gap before it.
    const auto candidate = [&] (int characters) { return text.substring (0, characters).trimEnd() + ellipsis; };

    // The prefixes' widths grow with their length: the longest that fits is
    // found by halving.
    auto low = juce::jmax (1, minCharacters), high = text.length() - 1;
    // Stays empty when no prefix of at least minCharacters fits, or when minCharacters exceeds
    // length - 1 and the loop never runs. For "Build" with minCharacters 3, only 3 and 4
    // characters are tried, the whole text having failed above.
    juce::String best;

    while (low <= high)
    {
        const auto middle = (low + high) / 2;
        const auto c = candidate (middle);

        if (widthOf (c, font) <= width)
        {
            best = c;
            low = middle + 1;
        }
        else
        {
            high = middle - 1;
        }
    }

    return best;
}

Label label (juce::Rectangle<int> area, const juce::String& name, const juce::Font& nameFont,
             const juce::String& number, const juce::Font& numberFont, NumberPlace place, int gap)
{
    const auto width = area.getWidth();
    const auto numberWidth = widthOf (number, numberFont);
    const auto numberFits = number.isNotEmpty() && numberWidth <= width;
    Label result;

    // A pixel of slack: the strip is laid out in whole pixels of a scaled size.
    if (static_cast<float> (area.getHeight() + 1) >= nameFont.getHeight() + numberFont.getHeight())
    {
        // Reached when the height plus one pixel holds both fonts: with both 12 high, a 23-pixel
        // area passes (24 >= 24) and is split at top + 11.
        const auto top = area.getY(), middle = top + area.getHeight() / 2;
        result.name = placed (shortened (name, nameFont, width), nameFont, area.getX(), { top, middle });

        if (numberFits)
        {
            const auto x = place == NumberPlace::bottomRight ? area.getRight() - numberWidth
                                                             : area.getX() + (width - numberWidth) / 2;
            result.number = placed (number, numberFont, x, { middle, area.getBottom() });
        }

        return result;
    }

    // One line for both.
    const juce::Range<int> rows { area.getY(), area.getBottom() };
    juce::String shownName;
    auto showNumber = false;

    if (numberFits)
    {
        // A name shorter than three characters needs only its own length, so "A1" beside a number
        // is kept whole or given up, never cut to one character.
        const auto minCharacters = juce::jmin (minCharactersBesideNumber, name.length());
        shownName = shortened (name, nameFont, width - numberWidth - gap, minCharacters);
        // An empty name leaves the number alone on the line; a name that cannot keep its minimum
        // gives the number up below.
        showNumber = shownName.isNotEmpty() || name.isEmpty();
    }

    if (! showNumber)
    {
        // Second try at full width with one character minimum: the number shows only if even this
        // is empty.
        shownName = shortened (name, nameFont, width);
        showNumber = shownName.isEmpty() && numberFits;
    }

    result.name = placed (shownName, nameFont, area.getX(), rows);

    if (showNumber)
        result.number = placed (number, numberFont, area.getRight() - numberWidth, rows);

    return result;
}

EdgeValue edgeValue (juce::Rectangle<int> area, const juce::String& value, int bars, const juce::Font& font,
                     juce::Point<int> padding)
{
    const auto room = area.getWidth() - 2 * padding.x;
    const auto lineHeight = static_cast<int> (std::ceil (font.getHeight()));
    // Whole lines only: with 40 pixels of height, padding 4 and a 13.2-pixel font, lineHeight is
    // 14 and maxLines is (40 - 8) / 14 = 2.
    const auto maxLines = (area.getHeight() - 2 * padding.y) / lineHeight;
    const auto fits = [&] (const juce::String& text) { return widthOf (text, font) <= room; };

    const auto ofBars = "/ " + juce::String (bars);
    const auto whole = value + " " + ofBars;

    EdgeValue result;
    result.lineHeight = lineHeight;

    if (maxLines < 1 || ! fits (value))
        return result;

    if (fits (whole))
        result.lines.add (whole);
    else if (maxLines >= 2 && fits (ofBars))
        result.lines.addArray ({ value, ofBars });
    else
        result.lines.add (value);

    auto widest = 0;

    for (const auto& line : result.lines)
        widest = juce::jmax (widest, widthOf (line, font));

    const auto w = widest + 2 * padding.x;
    const auto h = result.lines.size() * lineHeight + 2 * padding.y;
    // Since widest fits room and the lines fit maxLines, the box is no larger than area.
    result.box = juce::Rectangle<int> (w, h).withCentre (area.getCentre()).constrainedWithin (area);
    return result;
}
} // namespace BlockTextLayout
