// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <juce_data_structures/juce_data_structures.h>
#include <juce_graphics/juce_graphics.h>

#include <memory>
#include <vector>

/** The fixed palette the themes are built from. Inline, so that they are set up
    before anything defined after this header in any file that includes it. */
namespace Colors
{
inline const juce::Colour vl_yellow { 0xFFFFD91C };
inline const juce::Colour vl_orange = juce::Colour (0xFFAF5E2C).withMultipliedSaturation (1.25f);
inline const juce::Colour vl_blue { 0xFF009BF5 };
inline const juce::Colour vl_red { 0xFFF51414 };
inline const juce::Colour vl_navy { 0xFF152330 };
inline const juce::Colour vl_pale_blue { 0xFF40576F };
inline const juce::Colour vl_white { 0xFFFFFFFF };
inline const juce::Colour black { 0xFF000000 };
inline const juce::Colour red { 0xFFFF0000 };
} // namespace Colors

/** One colour slot of a theme. */
struct ThemeColor
{
    /** The slot follows the instance's hue rotation. */
    bool hueShift = false;
    /** What painting uses. */
    juce::Colour colour;
    /** The colour before any hue rotation. */
    juce::Colour baseColour;
};

/** A table of numbered colour slots. The process and every instance hold their
    own copy, so that each instance can rotate the hue of its accent colours. */
class Theme
{
public:
    static constexpr int numSlots = 31;

    /** A nameless theme whose slots are all transparent black. */
    Theme();
    virtual ~Theme() = default;

    Theme (const Theme&) = default;
    Theme& operator= (const Theme&) = default;
    Theme (Theme&&) = default;
    Theme& operator= (Theme&&) = default;

    /** The colour of a slot, from the base table when useBaseColours is on. */
    juce::Colour getColour (int slot) const;

    /** Sets every hue-shifted slot of the working table to its base colour rotated by hue (in turns). */
    void applyHue (float hue);

    juce::String name;
    /** Painting reads the base table instead of the working table. */
    bool useBaseColours = false;
    /** The working table; hue rotation is applied here. */
    std::vector<ThemeColor> colours;
    /** The working table as the theme built it; never rotated. */
    std::vector<ThemeColor> baseColours;
};

namespace Themes
{
/** The default theme. */
class Normal : public Theme
{
public:
    Normal();
};

/** Normal with other button and combo-box colours in its working table. */
class Modern : public Theme
{
public:
    Modern();
};

/** The theme a project restores from the working table it saved. A table that
    is a built-in theme, in this version's colours or in those an earlier
    version saved, comes back as that theme as this version draws it. Any other
    table is kept as saved, with the name and the base table of the built-in
    theme it differs from in the fewest slots. */
Theme restore (const std::vector<ThemeColor>& saved);
} // namespace Themes

/** The "theme" tree of the project chunk: "Color0".. with "r", "g", "b", "a" and "dynamic". */
juce::ValueTree themeToTree (const Theme& theme);

/** The theme a project chunk restores (see Themes::restore), from the base colours
    and flags saved; a missing slot or component reads as 0. */
std::unique_ptr<Theme> themeFromTree (const juce::ValueTree& tree);
