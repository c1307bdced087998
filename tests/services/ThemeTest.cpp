// SPDX-License-Identifier: GPL-3.0-or-later
#include "services/Theme.h"
#include "support/VarText.h"

#include <gtest/gtest.h>

#include <limits>
#include <map>
#include <ostream>

namespace juce
{
// Failures then show colours as AARRGGBB.
inline void PrintTo (const Colour& colour, std::ostream* os)
{
    *os << colour.toDisplayString (true);
}
} // namespace juce

namespace
{
using namespace Colors;

/** Every slot of the Normal theme, as the colour table of the look and feel reads. */
const std::vector<juce::Colour>& normalSlots()
{
    // Thirty-one entries, indexed by slot; expectTable compares each with both the colour and the
    // baseColour of the table's slot.
    static const std::vector<juce::Colour> slots {
        vl_navy,                                  // 0
        vl_navy,                                  // 1
        vl_navy.withAlpha ((juce::uint8) 0xB2),   // 2
        vl_white,                                 // 3
        black,                                    // 4
        black.withAlpha ((juce::uint8) 0x40),     // 5
        vl_white,                                 // 6
        vl_yellow,                                // 7
        vl_orange,                                // 8
        vl_navy,                                  // 9
        vl_yellow,                                // 10
        vl_white,                                 // 11
        vl_white,                                 // 12
        vl_pale_blue,                             // 13
        vl_navy,                                  // 14
        vl_navy.withMultipliedBrightness (0.75f), // 15
        red.withMultipliedBrightness (0.85f),     // 16
        vl_white,                                 // 17
        vl_white,                                 // 18 as 17
        vl_pale_blue,                             // 19 as 13
        vl_navy,                                  // 20 as 14
        vl_yellow,                                // 21
        vl_yellow,                                // 22
        vl_pale_blue.withMultipliedBrightness (1.35f), // 23
        black,                                    // 24
        vl_yellow,                                // 25
        vl_blue,                                  // 26
        juce::Colour (0xFFFF1E1E),                // 27
        vl_blue,                                  // 28
        vl_orange.withBrightness (1.0f),          // 29
        vl_red,                                   // 30
    };

    return slots;
}

/** Modern's light blue: its button frames and boxes. */
const juce::Colour modernBlue = vl_pale_blue.withMultipliedBrightness (1.7f);

/** The slots Modern changes in its working table. */
const std::map<int, juce::Colour>& modernChanges()
{
    // Only these nine slots differ from Normal's; Modern's baseColours table stays equal to
    // Normal's, as ModernChangesOnlyItsWorkingTable checks.
    static const std::map<int, juce::Colour> changes {
        { 11, vl_white },
        { 12, modernBlue },
        { 13, vl_navy },
        { 14, vl_navy.withMultipliedBrightness (0.75f) },
        { 15, vl_navy.withMultipliedBrightness (0.5f) },
        { 17, modernBlue },
        { 18, modernBlue },                               // as 17
        { 19, vl_navy },                                  // as 13
        { 20, vl_navy.withMultipliedBrightness (0.75f) }, // as 14
    };

    return changes;
}

/** Checks every slot's colours, with hueShift set on shiftedSlot alone (-1: none). */
void expectTable (const std::vector<ThemeColor>& table, const std::vector<juce::Colour>& expected,
                  int shiftedSlot = 8)
{
    // The size check aborts the helper first, so the loop below never indexes expected past its
    // end.
    ASSERT_EQ (table.size(), expected.size());

    for (size_t i = 0; i < table.size(); ++i)
    {
        SCOPED_TRACE (i);
        EXPECT_EQ (table[i].colour, expected[i]);
        EXPECT_EQ (table[i].baseColour, expected[i]);
        // Exactly one slot is hue-shifted by default, slot 8; passing -1 makes every slot expect
        // false, since no index equals -1.
        EXPECT_EQ (table[i].hueShift, static_cast<int> (i) == shiftedSlot);
    }
}

juce::ValueTree throughXml (const juce::ValueTree& tree)
{
    // Reads back only what the tree's single-line XML text keeps, so anything that lives only in
    // memory fails the tests that use this.
    return juce::ValueTree::fromXml (tree.toXmlString (juce::XmlElement::TextFormat().singleLine()));
}

/** A "theme" tree with one child "Color0" holding the given properties. */
juce::ValueTree oneSlotTree (const juce::var& r, const juce::var& g, const juce::var& b, const juce::var& a,
                             const juce::var& dynamic = false)
{
    juce::ValueTree child ("Color0");
    // The properties are set in the order r, g, b, a, dynamic, the same order themeToTree writes.
    child.setProperty ("r", r, nullptr)
        .setProperty ("g", g, nullptr)
        .setProperty ("b", b, nullptr)
        .setProperty ("a", a, nullptr)
        .setProperty ("dynamic", dynamic, nullptr);

    juce::ValueTree tree ("theme");
    tree.appendChild (child, nullptr);
    return tree;
}
} // namespace

//==============================================================================
TEST (Theme, PaletteHoldsItsFixedColours)
{
    EXPECT_EQ (vl_yellow.getARGB(), 0xFFFFD91Cu);
    EXPECT_EQ (vl_blue.getARGB(), 0xFF009BF5u);
    EXPECT_EQ (vl_red.getARGB(), 0xFFF51414u);
    EXPECT_EQ (vl_navy.getARGB(), 0xFF152330u);
    EXPECT_EQ (vl_pale_blue.getARGB(), 0xFF40576Fu);
    EXPECT_EQ (vl_white.getARGB(), 0xFFFFFFFFu);
    EXPECT_EQ (black.getARGB(), 0xFF000000u);
    EXPECT_EQ (red.getARGB(), 0xFFFF0000u);

    // The orange is the brown 0xAF5E2C made a quarter more saturated: same hue
    // and brightness, so red stays 0xAF while green and blue fall.
    const juce::Colour brown (0xFFAF5E2C);
    EXPECT_EQ (vl_orange, brown.withMultipliedSaturation (1.25f));
    EXPECT_EQ (vl_orange.getRed(), 0xAF);
    EXPECT_LT (vl_orange.getGreen(), brown.getGreen());
    EXPECT_LT (vl_orange.getBlue(), brown.getBlue());
    EXPECT_NEAR (vl_orange.getSaturation(), brown.getSaturation() * 1.25f, 0.01f);
    EXPECT_NEAR (vl_orange.getHue(), brown.getHue(), 0.01f);
}

TEST (Theme, NormalFillsAll31SlotsAndKeepsACopyAsItsBase)
{
    const Themes::Normal normal;

    EXPECT_EQ (normal.name, "Normal");
    EXPECT_FALSE (normal.useBaseColours);
    expectTable (normal.colours, normalSlots());
    expectTable (normal.baseColours, normalSlots());

    // The darkened navy of slot 15 really is darker.
    EXPECT_LT (normal.colours[15].colour.getBrightness(), vl_navy.getBrightness());
    // withBrightness (1.0f) puts slot 29 at brightness exactly 1, so exact equality holds here.
    EXPECT_EQ (normal.colours[29].colour.getBrightness(), 1.0f);
}

TEST (Theme, ModernChangesOnlyItsWorkingTable)
{
    const Themes::Modern modern;

    auto expected = normalSlots();

    for (const auto& [slot, colour] : modernChanges())
        expected[static_cast<size_t> (slot)] = colour;

    EXPECT_EQ (modern.name, "Modern");
    EXPECT_FALSE (modern.useBaseColours);
    expectTable (modern.colours, expected);
    expectTable (modern.baseColours, normalSlots());

    // Deriving from Theme, a Modern can stand wherever a Theme is copied.
    const Theme copy = modern;
    EXPECT_EQ (copy.name, "Modern");
    EXPECT_EQ (copy.getColour (12), modernBlue);
}

TEST (Theme, DefaultThemeHas31TransparentSlots)
{
    const Theme theme;

    EXPECT_TRUE (theme.name.isEmpty());
    EXPECT_FALSE (theme.useBaseColours);
    expectTable (theme.colours, std::vector<juce::Colour> (31, juce::Colour()), -1);
    expectTable (theme.baseColours, std::vector<juce::Colour> (31, juce::Colour()), -1);
}

TEST (Theme, LookupReadsTheTableChosenByUseBaseColours)
{
    Themes::Modern theme;
    // Rotating by half a turn moves slot 8, the only hue-shifted slot, away from its base orange.
    theme.applyHue (0.5f);

    ASSERT_NE (theme.colours[8].colour, vl_orange);
    EXPECT_EQ (theme.getColour (8), theme.colours[8].colour);
    EXPECT_EQ (theme.getColour (12), modernBlue);

    theme.useBaseColours = true;

    // The rotation stays in the working table, out of sight until the flag is off again.
    EXPECT_EQ (theme.getColour (8), vl_orange);
    // With the flag set, slot 12 comes from baseColours, which hold Normal's white rather than
    // Modern's blue.
    EXPECT_EQ (theme.getColour (12), vl_white);

    theme.useBaseColours = false;
    EXPECT_EQ (theme.getColour (8), theme.colours[8].colour);
}

//==============================================================================
TEST (Theme, EightHueStepsEitherWayReturnSlot8ToItsBase)
{
    // Eight steps of one eighth make one full turn. Stepping back, the hue runs 0.875, 0.75, ...
    // down to 0; stepping forward it reaches 1.0 and wraps to 0. Eighths are exact in binary, so
    // the hue ends at exactly 0.
    for (const auto step : { 0.125f, -0.125f })
    {
        SCOPED_TRACE (step);
        Themes::Normal theme;
        const Themes::Normal untouched;
        float hue = 0.0f;

        for (int i = 1; i <= 8; ++i)
        {
            SCOPED_TRACE (i);

            // As the palette button steps it: wrapped into 0 <= hue < 1.
            hue += step;
            if (hue < 0.0f)
                hue += 1.0f;
            if (hue >= 1.0f)
                hue -= 1.0f;

            theme.applyHue (hue);

            if (i < 8)
            {
                // Until the eighth step, the rotation must actually move the orange.
                EXPECT_NE (theme.colours[8].colour, vl_orange);
            }

            // applyHue writes only the working colour of hue-shifted slots: each baseColour stays
            // as it was, and so does every other slot and the whole base table.
            for (size_t slot = 0; slot < theme.colours.size(); ++slot)
            {
                EXPECT_EQ (theme.colours[slot].baseColour, untouched.colours[slot].baseColour);

                if (slot != 8)
                {
                    EXPECT_EQ (theme.colours[slot].colour, untouched.colours[slot].colour);
                }
            }

            for (size_t slot = 0; slot < theme.baseColours.size(); ++slot)
                EXPECT_EQ (theme.baseColours[slot].colour, untouched.baseColours[slot].colour);
        }

        EXPECT_EQ (hue, 0.0f);
        // Even a rotation by zero goes through hue, saturation and brightness and
        // back; this orange survives that exactly.
        EXPECT_EQ (theme.colours[8].colour, vl_orange);
    }
}

TEST (Theme, HueIsAppliedToTheBaseColourOfEveryShiftedSlotNotAccumulated)
{
    Themes::Normal theme;
    theme.colours[3].hueShift = true;

    theme.applyHue (0.25f);
    const auto once8 = theme.colours[8].colour;
    const auto once3 = theme.colours[3].colour;
    // Each application starts again from baseColour, so a second 0.25 gives the same colour as the
    // first, not a half turn.
    theme.applyHue (0.25f);

    EXPECT_EQ (theme.colours[8].colour, once8);
    EXPECT_EQ (theme.colours[8].colour, vl_orange.withRotatedHue (0.25f));
    // White has no hue to rotate; a shifted slot that can change does.
    EXPECT_EQ (once3, vl_white);

    theme.colours[5].hueShift = true;
    // applyHue reads the current baseColour, so a base changed after the last application is the
    // one rotated next.
    theme.colours[5].baseColour = vl_blue;
    theme.applyHue (0.5f);
    EXPECT_EQ (theme.colours[5].colour, vl_blue.withRotatedHue (0.5f));
    EXPECT_NE (theme.colours[5].colour, vl_blue);
}

//==============================================================================
TEST (Theme, TreeHoldsTheBaseColourOfEverySlotInSinglePrecision)
{
    Themes::Modern theme;
    // Rotating first makes the working colours differ from the bases, so the tree is shown to hold
    // the bases.
    theme.applyHue (0.375f);

    const auto tree = themeToTree (theme);

    EXPECT_EQ (tree.getType().toString(), "theme");
    // Everything sits in the children; the root "theme" node carries no properties of its own.
    EXPECT_EQ (tree.getNumProperties(), 0);
    ASSERT_EQ (tree.getNumChildren(), 31);

    for (int i = 0; i < 31; ++i)
    {
        SCOPED_TRACE (i);
        const auto child = tree.getChild (i);
        const auto& slot = theme.colours[static_cast<size_t> (i)];
        const auto base = slot.baseColour;

        EXPECT_EQ (child.getType().toString(), "Color" + juce::String (i));
        ASSERT_EQ (child.getNumProperties(), 5);

        const char* const names[] { "r", "g", "b", "a", "dynamic" };
        const juce::uint8 bytes[] { base.getRed(), base.getGreen(), base.getBlue(), base.getAlpha() };

        for (int p = 0; p < 4; ++p)
        {
            EXPECT_EQ (child.getPropertyName (p).toString(), names[p]);
            EXPECT_TRUE (child[names[p]].isDouble());
            // Each component is stored as a double equal to byte / 255 worked out in float and
            // then widened; byte 255 gives exactly 1.0.
            EXPECT_EQ (static_cast<double> (child[names[p]]), static_cast<double> (bytes[p] / 255.0f));
        }

        EXPECT_EQ (child.getPropertyName (4).toString(), "dynamic");
        EXPECT_TRUE (child["dynamic"].isBool());
        EXPECT_EQ (static_cast<bool> (child["dynamic"]), slot.hueShift);
    }

    // Slot 27 is 0xFFFF1E1E: green 30 / 255 in single precision, not in double.
    ASSERT_NE (static_cast<double> (30.0f / 255.0f), 30.0 / 255.0);
    EXPECT_EQ (static_cast<double> (tree.getChild (27)["g"]), static_cast<double> (30.0f / 255.0f));
    EXPECT_EQ (static_cast<double> (tree.getChild (27)["r"]), 1.0);
}

/** A built-in theme's working table as the versions before the contrast
    changes saved it in projects. */
std::vector<ThemeColor> savedByEarlierVersions (Theme theme)
{
    // Each replaced slot is unshifted, with the same colour in both its working and base fields.
    auto set = [&theme] (size_t slot, juce::Colour colour) { theme.colours[slot] = { false, colour, colour }; };

    set (16, red);
    set (23, vl_white);

    // Modern's saved tables also differed in slots 12, 17 and 18.
    if (theme.name == "Modern")
        for (const size_t slot : { 12u, 17u, 18u })
            set (slot, vl_pale_blue);

    return theme.colours;
}

TEST (Theme, RestoredThemeTakesNameAndBaseTableFromTheBuiltInThemeItWasMadeFrom)
{
    const Themes::Normal normal;
    const Themes::Modern modern;

    auto customised = [] (Theme theme)
    {
        // A hue-shifted semi-transparent colour that neither built-in theme has in slot 3 is
        // enough to count as a theme of its own.
        theme.colours[3] = { true, juce::Colour (0xC03366CCu), juce::Colour (0xC03366CCu) };
        return theme.colours;
    };

    struct Case
    {
        const char* what;
        std::vector<ThemeColor> saved;
        const Theme& builtIn;
        bool keepsSavedColours;
    };

    // When keepsSavedColours is false, the saved table is expected to be replaced by the built-in
    // theme's working colours.
    const Case cases[] {
        { "Normal", normal.colours, normal, true },
        { "Modern", modern.colours, modern, true },
        // A project of an earlier version comes back in today's colours.
        { "Normal as saved before", savedByEarlierVersions (normal), normal, false },
        { "Modern as saved before", savedByEarlierVersions (modern), modern, false },
        // Colours of its own are kept, on the base table of the nearest theme.
        { "Modern with a colour of its own", customised (modern), modern, true },
        { "Normal with a colour of its own", customised (normal), normal, true },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        Theme saved;
        saved.colours = c.saved;

        // The saved Theme has no name and holds only the working table, so the name and base table
        // must come from matching those colours against the built-in themes.
        const auto restored = themeFromTree (throughXml (themeToTree (saved)));
        ASSERT_NE (restored, nullptr);

        EXPECT_EQ (restored->name, c.builtIn.name);
        EXPECT_FALSE (restored->useBaseColours);
        ASSERT_EQ (restored->colours.size(), 31u);
        ASSERT_EQ (restored->baseColours.size(), 31u);

        for (size_t i = 0; i < 31; ++i)
        {
            SCOPED_TRACE (i);
            const auto& expected = c.keepsSavedColours ? c.saved[i] : c.builtIn.colours[i];
            EXPECT_EQ (restored->colours[i].colour, expected.baseColour);
            EXPECT_EQ (restored->colours[i].baseColour, expected.baseColour);
            EXPECT_EQ (restored->colours[i].hueShift, expected.hueShift);
            // Whatever colours are kept, the base table is always the chosen built-in theme's.
            EXPECT_EQ (restored->baseColours[i].colour, c.builtIn.baseColours[i].colour);
        }
    }
}

TEST (Theme, EveryByteSurvivesTheTextForm)
{
    for (int byte = 0; byte < 256; ++byte)
    {
        SCOPED_TRACE (byte);
        const auto b = static_cast<juce::uint8> (byte);
        // The complementary byte keeps the channels apart, so a swap of red and green, or of blue
        // and alpha, would show. Alternating hueShift checks the flag alongside.
        const auto other = static_cast<juce::uint8> (255 - byte);

        Theme theme;
        theme.colours[30].baseColour = juce::Colour (b, other, b, other);
        theme.colours[30].hueShift = (byte % 2) == 1;

        const auto restored = themeFromTree (throughXml (themeToTree (theme)));

        EXPECT_EQ (restored->colours[30].colour, theme.colours[30].baseColour);
        EXPECT_EQ (restored->colours[30].hueShift, theme.colours[30].hueShift);
    }
}

TEST (Theme, ComponentsRoundToNearestWithHalvesToEvenWithinTheByteRange)
{
    constexpr auto inf = std::numeric_limits<double>::infinity();
    constexpr auto nan = std::numeric_limits<double>::quiet_NaN();

    // n + 0.5 over 255, chosen so that times 255 it is exactly the half again.
    const auto half = [] (int n)
    {
        const auto value = (n + 0.5) / 255.0;
        EXPECT_EQ (value * 255.0, n + 0.5) << n;
        return value;
    };

    struct Case
    {
        juce::var value;
        int byte;
    };

    // Each value goes through value * 255 rounded half to even, then clamped to 0..255. So 0.25
    // gives 63.75 and then 64, 0.75 gives 191.25 and then 191, and 0.999 gives 254.745 and then
    // 255. half (1) is 1.5, which goes to 2, and half (2) is 2.5, which also goes to 2. half (254)
    // stays at 254. Values past either end clamp. Every non-finite value, unparsable text and a
    // void var give 0, even positive infinity, while true reads as 1.
    const std::vector<Case> cases {
        { 1.0, 255 }, { 0.5, 128 }, { 0.0, 0 }, { 0.25, 64 }, { 0.75, 191 },
        { half (0), 0 }, { half (1), 2 }, { half (2), 2 }, { half (125), 126 }, { half (126), 126 },
        { half (254), 254 },
        { 0.999, 255 }, { 1.0005, 255 }, { 1.5, 255 }, { 1.0e300, 255 }, { -0.001, 0 }, { -1.0e300, 0 },
        { inf, 0 }, { -inf, 0 }, { nan, 0 },
        { "0.5", 128 }, { "inf", 0 }, { "nan", 0 }, { "abc", 0 }, { juce::var(), 0 },
        { true, 255 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (describe (c.value));
        // All four channels get the same value, so each channel's conversion is checked alike.
        const auto restored = themeFromTree (oneSlotTree (c.value, c.value, c.value, c.value));
        const auto colour = restored->colours[0].colour;

        EXPECT_EQ (colour.getRed(), c.byte);
        EXPECT_EQ (colour.getGreen(), c.byte);
        EXPECT_EQ (colour.getBlue(), c.byte);
        EXPECT_EQ (colour.getAlpha(), c.byte);
    }

    // The documented case, one value per channel.
    const auto mixed = themeFromTree (throughXml (oneSlotTree (1.0, 0.5, 0.0, 1.0, true)));
    // Green 0.5 is 127.5 after scaling, and halves go to even, so it becomes 128.
    EXPECT_EQ (mixed->colours[0].colour, juce::Colour ((juce::uint8) 255, (juce::uint8) 128, (juce::uint8) 0, (juce::uint8) 255));
    EXPECT_EQ (mixed->colours[0].baseColour, mixed->colours[0].colour);
    EXPECT_TRUE (mixed->colours[0].hueShift);
}

TEST (Theme, MissingSlotsAndPropertiesReadAsZero)
{
    auto tree = oneSlotTree (1.0, 1.0, 1.0, 1.0, true);
    tree.getChild (0).removeProperty ("g", nullptr);
    // Color5 has only an alpha, so it reads as opaque black. Color31 names a slot past the last,
    // index 30, and is expected to leave all 31 slots as they were.
    tree.appendChild (juce::ValueTree ("Color5").setProperty ("a", 1.0, nullptr), nullptr);
    tree.appendChild (juce::ValueTree ("Color31").setProperty ("r", 1.0, nullptr), nullptr);

    // Besides the edited tree, an invalid tree and an empty "theme" tree are expected to give 31
    // transparent, unshifted slots.
    for (const auto& source : { tree, juce::ValueTree(), juce::ValueTree ("theme") })
    {
        const auto restored = themeFromTree (source);
        ASSERT_EQ (restored->colours.size(), 31u);

        for (size_t i = 0; i < 31; ++i)
        {
            SCOPED_TRACE (i);
            auto expected = juce::Colour();
            auto dynamic = false;

            // ValueTree equality compares the shared data, and the list's copy of tree shares
            // tree's data, so only that source matches here.
            if (source == tree && i == 0)
            {
                // The removed "g" reads as 0, so slot 0 becomes opaque magenta, with red, blue and
                // alpha at 255.
                expected = juce::Colour ((juce::uint8) 255, (juce::uint8) 0, (juce::uint8) 255, (juce::uint8) 255);
                dynamic = true;
            }
            else if (source == tree && i == 5)
            {
                expected = juce::Colour ((juce::uint8) 0, (juce::uint8) 0, (juce::uint8) 0, (juce::uint8) 255);
            }

            EXPECT_EQ (restored->colours[i].colour, expected);
            EXPECT_EQ (restored->colours[i].baseColour, expected);
            EXPECT_EQ (restored->colours[i].hueShift, dynamic);
        }
    }
}
