#include "editor/BlockTextLayout.h"

#include <cmath>

namespace BlockTextLayout
{
namespace
{
const juce::String ellipsis { juce::CharPointer_UTF8 ("\xe2\x80\xa6") };

// A name cut shorter than this says too little to be worth the number's room.
constexpr int minCharactersBesideNumber = 3;

Placed placed (const juce::String& text, const juce::Font& font, int x, juce::Range<int> rows)
{
    if (text.isEmpty())
        return {};

    return { text, { x, rows.getStart(), widthOf (text, font), rows.getLength() } };
}
} // namespace

int widthOf (const juce::String& text, const juce::Font& font)
{
    return static_cast<int> (std::ceil (font.getStringWidthFloat (text)));
}

juce::String shortened (const juce::String& text, const juce::Font& font, int width, int minCharacters)
{
    if (widthOf (text, font) <= width)
        return text;

    const auto candidate = [&] (int characters) { return text.substring (0, characters).trimEnd() + ellipsis; };

    // The prefixes' widths grow with their length: the longest that fits is
    // found by halving.
    auto low = juce::jmax (1, minCharacters), high = text.length() - 1;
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
        const auto minCharacters = juce::jmin (minCharactersBesideNumber, name.length());
        shownName = shortened (name, nameFont, width - numberWidth - gap, minCharacters);
        showNumber = shownName.isNotEmpty() || name.isEmpty();
    }

    if (! showNumber)
    {
        shownName = shortened (name, nameFont, width);
        showNumber = shownName.isEmpty() && numberFits;
    }

    result.name = placed (shownName, nameFont, area.getX(), rows);

    if (showNumber)
        result.number = placed (number, numberFont, area.getRight() - numberWidth, rows);

    return result;
}
} // namespace BlockTextLayout
