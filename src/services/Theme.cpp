// SPDX-License-Identifier: GPL-3.0-or-later
#include "services/Theme.h"

#include "model/Finite.h"

#include <cmath>
#include <cstdlib>
#include <limits>

namespace
{
void setSlot (std::vector<ThemeColor>& table, int slot, juce::Colour colour, bool hueShift = false)
{
    table[static_cast<size_t> (slot)] = { hueShift, colour, colour };
}

void copySlot (std::vector<ThemeColor>& table, int slot, int from)
{
    table[static_cast<size_t> (slot)] = table[static_cast<size_t> (from)];
}

const juce::Identifier rId { "r" };
const juce::Identifier gId { "g" };
const juce::Identifier bId { "b" };
const juce::Identifier aId { "a" };
const juce::Identifier dynamicId { "dynamic" };

juce::String slotName (size_t slot)
{
    return "Color" + juce::String (slot);
}

/** A saved colour component (0..1) as a byte: nearest, halves to even, limited to 0..255.
    Written out rather than left to the rounding mode, which a host may have changed. */
juce::uint8 componentToByte (const juce::var& value)
{
    const auto limited = juce::jlimit (0.0, 255.0, finiteOr (static_cast<double> (value) * 255.0, 0.0));
    auto whole = std::floor (limited);
    const auto fraction = limited - whole;

    if (fraction > 0.5 || (fraction == 0.5 && std::fmod (whole, 2.0) != 0.0))
        whole += 1.0;

    return static_cast<juce::uint8> (whole);
}

/** How many slots of two tables differ in colour or in following the hue. */
int differingSlots (const std::vector<ThemeColor>& a, const std::vector<ThemeColor>& b)
{
    auto count = std::abs (static_cast<int> (a.size()) - static_cast<int> (b.size()));

    for (size_t i = 0; i < a.size() && i < b.size(); ++i)
        if (a[i].baseColour != b[i].baseColour || a[i].hueShift != b[i].hueShift)
            ++count;

    return count;
}

/** A built-in theme as earlier versions saved it in projects: the warning
    red was brighter, slot 23 was white and unused, and Modern's light blue was
    the pale blue of the palette. */
Theme asEarlierVersionsSavedIt (Theme theme)
{
    using namespace Colors;

    setSlot (theme.colours, 16, red);
    setSlot (theme.colours, 23, vl_white);

    if (theme.name == "Modern")
    {
        setSlot (theme.colours, 12, vl_pale_blue);
        setSlot (theme.colours, 17, vl_pale_blue);
        copySlot (theme.colours, 18, 17);
    }

    return theme;
}

/** A byte as the chunk stores it: divided in single precision. */
double byteToComponent (juce::uint8 byte)
{
    return static_cast<double> (static_cast<float> (byte) / 255.0f);
}
} // namespace

//==============================================================================
Theme::Theme()
    : colours (numSlots), baseColours (numSlots)
{
}

juce::Colour Theme::getColour (int slot) const
{
    const auto& table = useBaseColours ? baseColours : colours;

    if (! juce::isPositiveAndBelow (slot, table.size()))
    {
        jassertfalse; // painters name slots 0..30 only
        return {};
    }

    return table[static_cast<size_t> (slot)].colour;
}

void Theme::applyHue (float hue)
{
    // Always from the base colour, so that rotations never accumulate rounding.
    for (auto& slot : colours)
        if (slot.hueShift)
            slot.colour = slot.baseColour.withRotatedHue (hue);
}

//==============================================================================
namespace Themes
{
Normal::Normal()
{
    using namespace Colors;

    name = "Normal";

    setSlot (colours, 0, vl_navy);
    setSlot (colours, 1, vl_navy);
    setSlot (colours, 2, vl_navy.withAlpha (static_cast<juce::uint8> (0xB2)));
    setSlot (colours, 3, vl_white);
    setSlot (colours, 4, black);
    setSlot (colours, 5, black.withAlpha (static_cast<juce::uint8> (0x40)));
    setSlot (colours, 6, vl_white);
    setSlot (colours, 7, vl_yellow);
    setSlot (colours, 8, vl_orange, true);
    setSlot (colours, 9, vl_navy);
    setSlot (colours, 10, vl_yellow);
    setSlot (colours, 11, vl_white);
    setSlot (colours, 12, vl_white);
    setSlot (colours, 13, vl_pale_blue);
    setSlot (colours, 14, vl_navy);
    setSlot (colours, 15, vl_navy.withMultipliedBrightness (0.75f));
    // Dark enough for white text on it, and for itself as text on white.
    setSlot (colours, 16, red.withMultipliedBrightness (0.85f));
    setSlot (colours, 17, vl_white);
    copySlot (colours, 18, 17);
    copySlot (colours, 19, 13);
    copySlot (colours, 20, 14);
    setSlot (colours, 21, vl_yellow);
    setSlot (colours, 22, vl_yellow);
    // Between navy and white, so that it stands out from both: icons at rest,
    // menu highlights and separators on the navy background.
    setSlot (colours, 23, vl_pale_blue.withMultipliedBrightness (1.35f));
    setSlot (colours, 24, black);
    setSlot (colours, 25, vl_yellow);
    setSlot (colours, 26, vl_blue);
    setSlot (colours, 27, juce::Colour (0xFFFF1E1E));
    setSlot (colours, 28, vl_blue);
    setSlot (colours, 29, vl_orange.withBrightness (1.0f));
    setSlot (colours, 30, vl_red);

    baseColours = colours;
}

// Only the working table changes: the base table keeps the Normal colours.
Modern::Modern()
    : Theme (Normal())
{
    using namespace Colors;

    name = "Modern";

    // Navy buttons framed in a light blue, and boxes of that blue with navy text:
    // light enough for the navy text on it and against the navy around it.
    const auto lightBlue = vl_pale_blue.withMultipliedBrightness (1.7f);

    setSlot (colours, 11, vl_white);
    setSlot (colours, 12, lightBlue);
    setSlot (colours, 13, vl_navy);
    setSlot (colours, 14, vl_navy.withMultipliedBrightness (0.75f));
    setSlot (colours, 15, vl_navy.withMultipliedBrightness (0.5f));
    setSlot (colours, 17, lightBlue);
    copySlot (colours, 18, 17);
    copySlot (colours, 19, 13);
    copySlot (colours, 20, 14);
}

Theme restore (const std::vector<ThemeColor>& saved)
{
    const Theme builtIn[] { Normal(), Modern() };
    const Theme* closest = &builtIn[0];
    auto fewest = std::numeric_limits<int>::max();

    for (const auto& theme : builtIn)
    {
        const auto differences = juce::jmin (differingSlots (saved, theme.colours),
                                             differingSlots (saved, asEarlierVersionsSavedIt (theme).colours));

        if (differences == 0)
            return theme;

        if (differences < fewest)
        {
            fewest = differences;
            closest = &theme;
        }
    }

    Theme restored = *closest;
    restored.colours = saved;
    return restored;
}
} // namespace Themes

//==============================================================================
juce::ValueTree themeToTree (const Theme& theme)
{
    juce::ValueTree tree ("theme");

    for (size_t i = 0; i < theme.colours.size(); ++i)
    {
        const auto& slot = theme.colours[i];
        const auto colour = slot.baseColour;

        juce::ValueTree child (slotName (i));
        child.setProperty (rId, byteToComponent (colour.getRed()), nullptr);
        child.setProperty (gId, byteToComponent (colour.getGreen()), nullptr);
        child.setProperty (bId, byteToComponent (colour.getBlue()), nullptr);
        child.setProperty (aId, byteToComponent (colour.getAlpha()), nullptr);
        child.setProperty (dynamicId, slot.hueShift, nullptr);
        tree.appendChild (child, nullptr);
    }

    return tree;
}

std::unique_ptr<Theme> themeFromTree (const juce::ValueTree& tree)
{
    // The chunk keeps only the working table's base colours: the name and the
    // base table come from the built-in theme they were made from.
    std::vector<ThemeColor> saved (Theme::numSlots);

    for (size_t i = 0; i < saved.size(); ++i)
    {
        // A missing child is an invalid tree, whose properties all read as 0.
        const auto child = tree.getChildWithName (slotName (i));
        const auto colour = juce::Colour (componentToByte (child[rId]),
                                          componentToByte (child[gId]),
                                          componentToByte (child[bId]),
                                          componentToByte (child[aId]));

        saved[i] = { static_cast<bool> (child[dynamicId]), colour, colour };
    }

    return std::make_unique<Theme> (Themes::restore (saved));
}
