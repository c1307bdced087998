// SPDX-License-Identifier: GPL-3.0-or-later
#include "editor/FocusedCaret.h"
#include "editor/Fonts.h"
#include "editor/LookAndFeel.h"
#include "editor/Paths.h"

#include "services/CacheFile.h"

#include "support/ColourChecks.h"
#include "support/Eventually.h"
#include "support/StateFixture.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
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
// Reference colour for "nothing drawn here". Both `canvas` and `hasInk` default to it, so `hasInk`
// is only meaningful on images that started black.
const juce::Colour background = juce::Colours::black;

// Builds a cleared ARGB software image and then fills it completely, so every pixel starts as
// exactly `fill`. Drawing and `getPixelAt` then work on the same in-memory pixels.
juce::Image canvas (int width, int height, juce::Colour fill = background)
{
    juce::Image image (juce::Image::ARGB, width, height, true, juce::SoftwareImageType());
    juce::Graphics (image).fillAll (fill);
    return image;
}

/** True when some pixel of the area differs from the background. */
bool hasInk (const juce::Image& image, juce::Rectangle<int> area)
{
    // Scans row by row and returns at the first pixel that differs from black. An empty area never
    // enters the loops and yields false.
    for (auto y = area.getY(); y < area.getBottom(); ++y)
        for (auto x = area.getX(); x < area.getRight(); ++x)
            if (image.getPixelAt (x, y) != background)
                return true;

    return false;
}

// Gives each test a fresh `LookAndFeel` built on the state that `StateFixture` provides.
class LookAndFeelTest : public StateFixture
{
protected:
    void SetUp() override
    {
        StateFixture::SetUp();
        // Created only after the base `SetUp`, because the constructor takes `*state`, which must
        // exist by then.
        lookAndFeel = std::make_unique<LookAndFeel> (*state);
    }

    void TearDown() override
    {
        // Released before the base teardown, since this object was built from the state the base
        // tears down.
        lookAndFeel.reset();
        StateFixture::TearDown();
    }

    // Writes straight into the local theme's colour table. Drawing calls made afterwards show the
    // new colour; framework colour ids additionally need `updateColours` (see
    // `ThemeChangesReachTheFrameworkColours`).
    void setSlot (int index, juce::Colour c) { state->local.theme.colours[(size_t) index].colour = c; }

    // A 200 × 40 item: its icon column is 29 pixels wide from x = 6, centred on (20.5, 20).
    static constexpr int itemWidth = 200, itemHeight = 40;

    // Renders one popup item onto a black canvas with the item's rectangle at the origin. The
    // separator flag is false, and the last `nullptr` means no text colour is passed in. Shortcut,
    // icon and submenu are all off unless given.
    juce::Image draw (const juce::String& text, bool active = true, bool highlighted = false, bool ticked = false,
                      const juce::String& shortcut = {}, const juce::Drawable* icon = nullptr, bool hasSubMenu = false)
    {
        auto image = canvas (itemWidth, itemHeight);
        juce::Graphics g (image);
        lookAndFeel->drawPopupMenuItem (g, { itemWidth, itemHeight }, false, active, highlighted, ticked,
                                        hasSubMenu, text, shortcut, icon, nullptr);
        return image;
    }

    // Owned here so that `TearDown` controls when it dies relative to the state.
    std::unique_ptr<LookAndFeel> lookAndFeel;
};

/** The caret somewhere among a text field's components. */
const FocusedCaret* findCaret (const juce::Component& c)
{
    // Depth-first search: the component itself is tested first, then each child subtree in order.
    // The first `FocusedCaret` found wins, and nullptr comes back when none exists.
    if (auto* caret = dynamic_cast<const FocusedCaret*> (&c))
        return caret;

    for (auto* child : c.getChildren())
        if (auto* caret = findCaret (*child))
            return caret;

    return nullptr;
}

// Inside the item's 1-pixel border, left of the icon column: only the highlight reaches it.
const juce::Point<int> highlightProbe { 3, 20 };
// A pixel at the icon column's centre, where a tick dot or an icon is expected.
const juce::Point<int> iconCentre { 20, 19 };
} // namespace

//==============================================================================
TEST_F (LookAndFeelTest, HighlightIsRedOnlyForDeleteAndNeverForLabels)
{
    // One popup item and the colour expected at `highlightProbe`.
    struct Case
    {
        const char* text;
        bool highlighted;
        int expectedSlot; // -1: nothing drawn
    };

    // Only the exact text "Delete" gets slot 16; "Delete All" is not an exact match and gets slot
    // 23 like "Rename". Items without highlight draw nothing there. Label items starting with '@'
    // are never highlighted, not even "@Delete".
    const Case cases[] {
        { "Delete", true, 16 },
        { "Rename", true, 23 },
        { "Delete All", true, 23 },
        { "Delete", false, -1 },
        { "@Delete", true, -1 },
        { "@Section", true, -1 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.text);
        const auto image = draw (c.text, true, c.highlighted);
        // A slot of -1 maps to black, i.e. the probe must be untouched.
        const auto expected = c.expectedSlot < 0 ? background : slot (c.expectedSlot);

        EXPECT_EQ (image.getPixelAt (highlightProbe.x, highlightProbe.y), expected);
        // Column 0 is the border, so even a highlighted item must leave it black.
        EXPECT_EQ (image.getPixelAt (0, 20), background) << "the highlight stays inside the 1-pixel border";
    }
}

// The label "@Opt@ions" must produce the same glyphs as "Options", so both '@' characters
// disappear from the drawn text, not just the leading one.
TEST_F (LookAndFeelTest, LabelItemsAreDrawnWithoutTheMarkerAndDimmed)
{
    const auto plain = draw ("Options");
    const auto label = draw ("@Opt@ions");

    // Same glyphs in the same places, at 0.65 of the text alpha: on black, every
    // channel of the label is 0.65 of the plain item's.
    auto brightest = 0;

    // Compares every pixel, so any shift in glyph placement between the two images fails here.
    for (int y = 0; y < itemHeight; ++y)
    {
        for (int x = 0; x < itemWidth; ++x)
        {
            // Only green is compared. On black, a colour drawn at alpha 0.65 scales each channel
            // by 0.65, so a plain 255 must read about 166 in the label; the tolerance of 2 absorbs
            // rounding.
            const auto p = plain.getPixelAt (x, y).getGreen();
            const auto l = label.getPixelAt (x, y).getGreen();
            brightest = juce::jmax (brightest, (int) p);
            ASSERT_NEAR (l, p * 0.65, 2.0) << "at " << x << ", " << y;
        }
    }

    // Guards the comparison above: an image with no bright text at all would pass the 0.65 check
    // trivially.
    EXPECT_EQ (brightest, 255) << "the plain item is drawn in slot 3 at full alpha";
}

TEST_F (LookAndFeelTest, TextUsesSlot3)
{
    // Pure green has no red. If any red shows up anywhere, something other than slot 3 was drawn
    // for a plain, unhighlighted, unticked item.
    setSlot (3, juce::Colour (0xFF00FF00));
    const auto image = draw ("Options");

    for (int y = 0; y < itemHeight; ++y)
        for (int x = 0; x < itemWidth; ++x)
            ASSERT_EQ (image.getPixelAt (x, y).getRed(), 0) << "at " << x << ", " << y;

    // Columns 30 to 129, right of the icon column, must carry the text.
    EXPECT_TRUE (hasInk (image, { 30, 0, 100, itemHeight }));
}

TEST_F (LookAndFeelTest, TicksAreDotsAndIconsReplaceThem)
{
    juce::DrawablePath icon;
    juce::Path square;
    square.addRectangle (0.0f, 0.0f, 10.0f, 10.0f);
    icon.setPath (square);
    icon.setFill (juce::Colours::lime);
    // Made distinct so the tick dot cannot be confused with another slot.
    setSlot (22, juce::Colours::orange); // yellow in Normal, like other slots

    struct Case
    {
        const char* text;
        bool ticked;
        bool withIcon;
        juce::Colour expected;
    };

    // A tick alone draws a slot-22 dot. An icon replaces the dot even when the item is ticked.
    // Label items show neither the dot nor the icon.
    const Case cases[] {
        { "Item", true, false, slot (22) },
        { "Item", false, false, background },
        { "Item", false, true, juce::Colours::lime },
        { "Item", true, true, juce::Colours::lime },
        { "@Label", true, false, background },
        { "@Label", false, true, background },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.text) + (c.ticked ? " ticked" : "") + (c.withIcon ? " with icon" : ""));
        const auto image = draw (c.text, true, false, c.ticked, {}, c.withIcon ? &icon : nullptr);
        EXPECT_EQ (image.getPixelAt (iconCentre.x, iconCentre.y), c.expected);
    }
}

TEST_F (LookAndFeelTest, InactiveItemsAreVeiledOverEverything)
{
    // Alpha 0xA6 is 166 of 255. Each probed pixel of the inactive item must equal the active
    // item's pixel with this slot-0 veil laid over it.
    const auto veil = slot (0).withAlpha ((juce::uint8) 0xA6);
    const auto active = draw ("Delete", true, true, true);
    const auto inactive = draw ("Delete", false, true, true);

    // Probes the highlight, the icon, and both corners, so the veil has to cover the border too,
    // not just the content.
    for (const auto& p : { highlightProbe, iconCentre, juce::Point<int> (0, 0), juce::Point<int> (itemWidth - 1, itemHeight - 1) })
        EXPECT_TRUE (near (inactive.getPixelAt (p.x, p.y), active.getPixelAt (p.x, p.y).overlaidWith (veil)))
            << "at " << p.x << ", " << p.y;
}

TEST_F (LookAndFeelTest, ShortcutTextAndSubmenuArrowSitAtTheRightEnd)
{
    // The last 50 columns, x 150 to 199.
    const juce::Rectangle<int> rightEnd { 150, 0, itemWidth - 150, itemHeight };

    // A bare item leaves the right end blank; a shortcut or a submenu arrow must each put ink
    // there.
    EXPECT_FALSE (hasInk (draw ("Go"), rightEnd));
    EXPECT_TRUE (hasInk (draw ("Go", true, false, false, "Ctrl+D"), rightEnd));
    EXPECT_TRUE (hasInk (draw ("Go", true, false, false, {}, nullptr, true), rightEnd));

    // The main text gives way to the shortcut rather than running under it.
    const auto longText = juce::String ("Insert Chorus After"); // fits alone, not beside the shortcut
    const auto withShortcut = draw (longText, true, false, false, "Ctrl+Shift+I");
    const auto withoutShortcut = draw (longText);
    auto differs = false;

    // Looks for any difference in columns 40 to 99. If the text were drawn at full width in both
    // images, these columns would match. A difference shows the text was fitted into the narrower
    // width. The loops stop at the first difference.
    for (int x = 40; x < 100 && ! differs; ++x)
        for (int y = 0; y < itemHeight && ! differs; ++y)
            differs = withShortcut.getPixelAt (x, y) != withoutShortcut.getPixelAt (x, y);

    EXPECT_TRUE (differs) << "a long text is fitted into the width the shortcut leaves";
}

TEST_F (LookAndFeelTest, SeparatorIsOneLineOfSlot23)
{
    struct Case
    {
        int height;
        int row;
    };

    // The line sits on row `height / 2` with integer division: 20 gives row 10, 7 gives row 3, and
    // 1 gives row 0.
    for (const auto& c : { Case { 20, 10 }, Case { 7, 3 }, Case { 1, 0 } })
    {
        SCOPED_TRACE (c.height);
        auto image = canvas (100, c.height);
        {
            juce::Graphics g (image);
            // The third argument marks the item as a separator; text, shortcut and icon are empty.
            lookAndFeel->drawPopupMenuItem (g, { 100, c.height }, true, true, false, false, false, {}, {}, nullptr, nullptr);
        }

        for (int y = 0; y < c.height; ++y)
        {
            // Columns 4 and 95 stay black at every row, while 5 and 94 carry the line. The
            // separator therefore spans x 5 to 94, leaving 5 pixels clear at each end.
            EXPECT_EQ (image.getPixelAt (4, y), background);
            EXPECT_EQ (image.getPixelAt (95, y), background);
            EXPECT_EQ (image.getPixelAt (5, y), y == c.row ? slot (23) : background) << "row " << y;
            EXPECT_EQ (image.getPixelAt (94, y), y == c.row ? slot (23) : background) << "row " << y;
        }
    }
}

TEST_F (LookAndFeelTest, MenuBackgroundIsTranslucentSlot0)
{
    // The framework's background colour is fully transparent, so the look and feel's own fill is
    // the only thing painted.
    EXPECT_EQ (lookAndFeel->findColour (juce::PopupMenu::backgroundColourId), juce::Colours::transparentBlack);

    // A white canvas makes translucency visible: the fill must be slot 0 at alpha 0xEC blended
    // over white, not opaque.
    auto image = canvas (10, 10, juce::Colours::white);
    {
        juce::Graphics g (image);
        lookAndFeel->drawPopupMenuBackgroundWithOptions (g, 10, 10, {});
    }

    EXPECT_TRUE (near (image.getPixelAt (5, 5), juce::Colours::white.overlaidWith (slot (0).withAlpha ((juce::uint8) 0xEC))));
}

TEST_F (LookAndFeelTest, PopupMenuFontIsRegularAtTheScale)
{
    for (const auto s : { 1.0, 1.5 })
    {
        setScale (s);
        const auto font = lookAndFeel->getPopupMenuFont();
        // 16 pixels times the scale: 16 at 1.0, 24 at 1.5.
        EXPECT_FLOAT_EQ (font.getHeight(), 16.0f * (float) s);
        EXPECT_EQ (font.getTypefaceName(), Fonts::regular().getTypefaceName());
    }
}

//==============================================================================
TEST_F (LookAndFeelTest, TooltipsOpenBesideThePointerAndOnTheScreen)
{
    // Right edge 1700 and bottom 950; both are used to place the edge cases.
    const juce::Rectangle<int> screen { 100, 50, 1600, 900 }; // right 1700, bottom 950
    // Cases are written in terms of these constants, so they track changes to the offset or the
    // gap.
    const auto dx = LookAndFeel::tooltipOffset.x, dy = LookAndFeel::tooltipOffset.y, gap = LookAndFeel::tooltipGap;

    struct Case
    {
        const char* where;
        double scale;
        juce::Point<int> pointer;
        juce::Point<int> topLeft; // the size is 350 x 100 times the scale
    };

    // The tooltip size is 350 by 100 times the scale. Near the right or bottom edge, the tip flips
    // to the other side of the pointer, one `gap` away. For example, in the corner at scale 1.5
    // the tip is 525 by 150 with x = 1690 − gap − 525. A pointer above and left of the screen gets
    // its tip clamped to the screen's top-left, 100, 50. "Just fits" puts the right edge exactly
    // on 1700.
    const Case cases[] = {
        { "room below and right", 1.0, { 400, 300 }, { 400 + dx, 300 + dy } },
        { "larger", 1.5, { 400, 300 }, { 400 + dx, 300 + dy } },
        { "smaller", 0.75, { 400, 300 }, { 400 + dx, 300 + dy } },
        { "at the right edge: left of the pointer", 1.0, { 1500, 300 }, { 1500 - gap - 350, 300 + dy } },
        { "at the bottom: above the pointer", 1.0, { 400, 900 }, { 400 + dx, 900 - gap - 100 } },
        { "in the corner: above and left", 1.5, { 1690, 940 }, { 1690 - gap - 525, 940 - gap - 150 } },
        { "just fits on the right", 1.0, { 1700 - 350 - dx, 300 }, { 1700 - 350, 300 + dy } },
        { "off the screen's left top", 1.0, { 20, 10 }, { 100, 50 } },
    };

    for (const auto& c : cases)
    {
        setScale (c.scale);
        const auto bounds = lookAndFeel->getTooltipBounds ("A tip", c.pointer, screen);

        // The `(int)` casts truncate: at 0.75 the width 262.5 becomes 262 and the height is 75.
        EXPECT_EQ (bounds, juce::Rectangle<int> (c.topLeft.x, c.topLeft.y, (int) (350 * c.scale), (int) (100 * c.scale))) << c.where;
        EXPECT_TRUE (screen.contains (bounds)) << c.where;
        // The tip, grown by `gap − 1`, must still miss the pointer. A pointer off the screen is
        // exempt, since the tip is clamped onto the screen there.
        EXPECT_FALSE (bounds.expanded (gap - 1).contains (c.pointer) && screen.contains (c.pointer)) << c.where << ": covers the pointer";
    }
}

TEST_F (LookAndFeelTest, TooltipIsSlot21OutlinedInSlot4WithTextInside)
{
    // One line a little too long for the text rectangle: it is squeezed to
    // exactly its width, so the ink shows where the rectangle's sides are.
    const juce::String tip ("Drag the guide track into the host to mark the parts");

    for (const auto s : { 1.0, 1.5 })
    {
        SCOPED_TRACE (s);
        setScale (s);

        // At scale 1.5 this gives w 525, h 150 and inset 21, so the text rectangle is 21, 21, 483
        // by 108.
        const auto w = (int) (350 * s), h = (int) (100 * s), inset = (int) (14 * s);
        const juce::Rectangle<int> textArea (inset, inset, w - 2 * inset, h - 2 * inset);
        // Measured with the regular font at 18 times the scale. The assertion makes sure the line
        // is 5 to 40% too wide; otherwise the side checks below would prove nothing.
        const auto overflow = Fonts::regular().withHeight (18.0f * (float) s).getStringWidthFloat (tip) / (float) textArea.getWidth();
        ASSERT_TRUE (overflow > 1.05f && overflow < 1.4f) << overflow;

        auto image = canvas (w, h);
        {
            juce::Graphics g (image);
            lookAndFeel->drawTooltip (g, tip, w, h);
        }

        // Corners and edge midpoints lie on the outline and must be slot 4.
        for (const auto& p : { juce::Point<int> (0, 0), juce::Point<int> (w - 1, h - 1), juce::Point<int> (0, h / 2), juce::Point<int> (w / 2, 0) })
            EXPECT_EQ (image.getPixelAt (p.x, p.y), slot (4)) << p.toString();

        // Any pixel that is not the slot-21 fill counts as ink.
        const auto inkIn = [&] (juce::Rectangle<int> area)
        {
            for (int y = area.getY(); y < area.getBottom(); ++y)
                for (int x = area.getX(); x < area.getRight(); ++x)
                    if (image.getPixelAt (x, y) != slot (21))
                        return true;

            return false;
        };

        // The interior, just inside the 1-pixel outline.
        const juce::Rectangle<int> inside (1, 1, w - 2, h - 2);
        // The four margins between the outline and the text rectangle stay plain fill.
        EXPECT_FALSE (inkIn (inside.withRight (textArea.getX())));
        EXPECT_FALSE (inkIn (inside.withLeft (textArea.getRight())));
        EXPECT_FALSE (inkIn (inside.withBottom (textArea.getY())));
        EXPECT_FALSE (inkIn (inside.withTop (textArea.getBottom())));
        // Ink in the first and the last 4 columns of the text rectangle shows that the squeezed
        // line spans its whole width.
        EXPECT_TRUE (inkIn (textArea.withWidth (4)));
        EXPECT_TRUE (inkIn (textArea.withTrimmedLeft (textArea.getWidth() - 4)));

        // Centred vertically in the text rectangle.
        auto top = h, bottom = 0;

        // Finds the first and last interior rows with ink. If no row has ink, `top` stays at h and
        // `bottom` at 0.
        for (int y = 1; y < h - 1; ++y)
        {
            if (inkIn (inside.withY (y).withHeight (1)))
            {
                top = juce::jmin (top, y);
                bottom = y;
            }
        }

        // The midpoint of the inked rows must lie within 4 pixels times the scale of the vertical
        // centre.
        EXPECT_NEAR ((top + bottom) / 2.0, h / 2.0, 4.0 * s);

        // The text is drawn in the outline's colour.
        auto darkest = 255;

        // Only red is examined. Some pixel in the text rectangle must have red below 0x20, which
        // the check takes as the dark text colour.
        for (int y = inset; y < h - inset; ++y)
            for (int x = inset; x < w - inset; ++x)
                darkest = juce::jmin (darkest, (int) image.getPixelAt (x, y).getRed());

        EXPECT_LT (darkest, 0x20);
    }
}

TEST_F (LookAndFeelTest, CornerResizerIsFourLinesInSlot23OrSlot12UnderTheMouse)
{
    struct Case
    {
        bool over, dragging;
        int expectedSlot;
    };

    for (const auto& c : { Case { false, false, 23 }, Case { true, false, 12 }, Case { false, true, 12 }, Case { true, true, 12 } })
    {
        SCOPED_TRACE (juce::String (c.over ? "over " : "") + (c.dragging ? "dragging" : ""));
        // Set inside the loop, before each drawing. Only the idle case expects slot 23; hovering,
        // dragging or both expect slot 12.
        setSlot (12, juce::Colours::orange); // slot 12 is white in Normal, like nothing else here

        auto image = canvas (40, 40);
        {
            juce::Graphics g (image);
            lookAndFeel->drawCornerResizer (g, 40, 40, c.over, c.dragging);
        }

        // 4 pixels thick, along x + y = 41, 53, 65 and 77.
        for (const auto& p : { juce::Point<int> (20, 20), juce::Point<int> (26, 26), juce::Point<int> (32, 32), juce::Point<int> (38, 38) })
            EXPECT_EQ (image.getPixelAt (p.x, p.y), slot (c.expectedSlot)) << p.toString();

        // Centre sums 11, 31, 47, 59 and 71 fall outside or midway between the 4-pixel lines, so
        // these must stay black.
        for (const auto& p : { juce::Point<int> (5, 5), juce::Point<int> (15, 15), juce::Point<int> (23, 23), juce::Point<int> (29, 29), juce::Point<int> (35, 35) })
            EXPECT_EQ (image.getPixelAt (p.x, p.y), background) << p.toString();
    }
}

TEST_F (LookAndFeelTest, ScrollbarDrawsOnlyASquareThumb)
{
    juce::ScrollBar bar (true);
    // The thumb is white at alpha 0xD9, and on black it must read as that blend. The expected
    // colour is the same for every mouse state.
    const auto thumb = juce::Colours::white.withAlpha ((juce::uint8) 0xD9);
    const auto onBlack = background.overlaidWith (thumb);

    for (const auto vertical : { true, false })
    {
        for (const auto mouse : { 0, 1, 2 }) // away, over, down
        {
            SCOPED_TRACE (juce::String (vertical ? "vertical " : "horizontal ") + juce::String (mouse));
            const auto w = vertical ? 20 : 100, h = vertical ? 100 : 20;
            auto image = canvas (w, h);
            {
                juce::Graphics g (image);
                // Thumb start 30 and size 40 put the thumb on positions 30 to 69 along the bar.
                lookAndFeel->drawScrollbar (g, bar, 0, 0, w, h, vertical, 30, 40, mouse > 0, mouse > 1);
            }

            // Along the bar: the track before the thumb, the thumb with square ends, the track after it.
            const auto at = [&] (int along, int across) { return vertical ? image.getPixelAt (across, along) : image.getPixelAt (along, across); };

            // Checking the first and last columns across at positions 30 and 69 shows the thumb's
            // ends are square, not rounded. Positions 29, 70, 5 and 95 show that no track is
            // drawn.
            for (const auto across : { 0, 10, 19 })
            {
                EXPECT_EQ (at (29, across), background);
                EXPECT_TRUE (near (at (30, across), onBlack));
                EXPECT_TRUE (near (at (50, across), onBlack));
                EXPECT_TRUE (near (at (69, across), onBlack));
                EXPECT_EQ (at (70, across), background);
                EXPECT_EQ (at (5, across), background);
                EXPECT_EQ (at (95, across), background);
            }
        }
    }
}

TEST_F (LookAndFeelTest, ComboBoxDrawsItsTextAndArrowBoxInTheTheme)
{
    // Slots that the Normal theme shares are made distinct, so that a mix-up shows.
    setSlot (18, juce::Colours::lime);
    setSlot (20, juce::Colours::magenta);

    juce::ComboBox box;
    box.addItem ("Pop", 1);
    box.setSelectedId (1, juce::dontSendNotification);

    // Read once. The second case places the box so that this pointer position falls at its centre,
    // (100, 20); the first case is far from any pointer.
    const auto mouse = juce::Desktop::getMousePosition();

    struct Case
    {
        juce::Point<int> topLeft;
        int backgroundSlot, textSlot;
    };

    // Far from any pointer, then right under it.
    for (const auto& c : { Case { { -100000, -100000 }, 17, 19 }, Case { mouse - juce::Point<int> (100, 20), 18, 20 } })
    {
        SCOPED_TRACE (c.backgroundSlot);
        box.setBounds (c.topLeft.x, c.topLeft.y, 200, 40);

        auto image = canvas (200, 40);
        {
            juce::Graphics g (image);
            // The button area starts at x 160 and is 40 by 40; the button is not pressed.
            lookAndFeel->drawComboBox (g, 200, 40, false, 160, 0, 40, 40, box);
        }

        // A 3-pixel margin, then the text area, then a 34-pixel arrow box at the right end.
        EXPECT_EQ (image.getPixelAt (1, 1), slot (c.backgroundSlot));
        EXPECT_EQ (image.getPixelAt (198, 38), slot (c.backgroundSlot));
        EXPECT_EQ (image.getPixelAt (165, 5), slot (c.textSlot));
        EXPECT_EQ (image.getPixelAt (195, 35), slot (c.textSlot));
        EXPECT_EQ (image.getPixelAt (179, 17), slot (c.backgroundSlot)) << "the arrow";

        auto textPixels = 0;

        // Counts text-slot pixels in the text area, x 3 to 159, so the item "Pop" must actually be
        // drawn in that slot.
        for (int y = 3; y < 37; ++y)
            for (int x = 3; x < 160; ++x)
                textPixels += image.getPixelAt (x, y) == slot (c.textSlot) ? 1 : 0;

        EXPECT_GT (textPixels, 0);
    }
}

TEST_F (LookAndFeelTest, ComboBoxKeepsTheFrameworkLabelOutOfSight)
{
    juce::ComboBox box;
    box.setLookAndFeel (lookAndFeel.get());
    box.setBounds (0, 0, 200, 40);

    // The framework gives the box a single child, its label. This look and feel must lay it out
    // with empty bounds.
    ASSERT_EQ (box.getNumChildComponents(), 1);
    EXPECT_TRUE (box.getChildComponent (0)->getBounds().isEmpty());

    // Detached before the box is destroyed at the end of the test.
    box.setLookAndFeel (nullptr);
}

TEST_F (LookAndFeelTest, ThemeChangesReachTheFrameworkColours)
{
    // Framework colour ids mirror theme slots: text highlight is slot 13 and caret is slot 0.
    EXPECT_EQ (lookAndFeel->findColour (juce::TextEditor::highlightColourId), slot (13));
    EXPECT_EQ (lookAndFeel->findColour (juce::CaretComponent::caretColourId), slot (0));

    // Switching themes updates the framework colours by itself. The assertion makes sure the
    // Modern theme's slot 13 really differs from Normal's, so the check is meaningful.
    state->setTheme (Themes::Modern());
    ASSERT_NE (slot (13), Themes::Normal().getColour (13));
    EXPECT_EQ (lookAndFeel->findColour (juce::TextEditor::highlightColourId), slot (13));

    setSlot (23, juce::Colours::orange);
    // Editing one slot directly does not reach the framework colours until `updateColours` is
    // called.
    lookAndFeel->updateColours();
    EXPECT_EQ (lookAndFeel->findColour (juce::PopupMenu::highlightedBackgroundColourId), slot (23));
}

//==============================================================================
TEST_F (LookAndFeelTest, OnlyTheFocusedTextFieldsCaretBlinks)
{
    juce::Component window;
    juce::TextEditor first, second;
    window.setLookAndFeel (lookAndFeel.get());
    window.setSize (200, 60);
    first.setBounds (0, 0, 200, 30);
    second.setBounds (0, 30, 200, 30);
    window.addAndMakeVisible (first);
    window.addAndMakeVisible (second);
    // Placed on the desktop so that the text fields can take keyboard focus. Focus arrives
    // asynchronously, hence the `eventually` waits below.
    window.addToDesktop (0);
    window.setVisible (true);

    const auto caretOf = [] (juce::TextEditor& field) { return findCaret (field); };

    ASSERT_NE (caretOf (first), nullptr);
    ASSERT_NE (caretOf (second), nullptr);
    EXPECT_FALSE (caretOf (first)->isBlinking());
    EXPECT_FALSE (caretOf (second)->isBlinking());

    first.grabKeyboardFocus();
    ASSERT_TRUE (eventually ([&] { return first.hasKeyboardFocus (false); }));
    EXPECT_TRUE (caretOf (first)->isBlinking());
    EXPECT_FALSE (caretOf (second)->isBlinking());

    second.grabKeyboardFocus();
    ASSERT_TRUE (eventually ([&] { return second.hasKeyboardFocus (false); }));
    // Waits for two blink periods. After that, the caret that lost focus must have stopped
    // blinking and be hidden.
    pump (2 * FocusedCaret::blinkMs);
    EXPECT_FALSE (caretOf (first)->isBlinking());
    EXPECT_FALSE (caretOf (first)->isVisible());
    EXPECT_TRUE (caretOf (second)->isBlinking());

    // Taken off the desktop and detached from the look and feel before these locals are destroyed.
    window.removeFromDesktop();
    window.setLookAndFeel (nullptr);
}

TEST (PathsTest, IconsHaveTheirUnitShapes)
{
    struct Case
    {
        const char* name;
        const juce::Path& path;
        juce::Rectangle<float> bounds;
    };

    // Shared extents of the chevron-shaped paths.
    const auto chevronX = 0.8660359f, chevronTop = -0.5000362f;

    // Each rectangle is given as x, y, width, height, with widths written so that the edges come
    // out exactly. For example, for `down_carrot` the right edge is −0.8660045 + 0.8660045 +
    // chevronX = 0.8660359, and the bottom is chevronTop + 0.85 − chevronTop = 0.85. `minus` has
    // zero height: a horizontal line from −1 to 1.
    const Case cases[] {
        { "left_arrow_control", Paths::left_arrow_control(), { -1.0f, -1.0f, 1.0f, 2.0f } },
        { "right_arrow_control", Paths::right_arrow_control(), { 0.0f, -1.0f, 1.0f, 2.0f } },
        { "down_carrot", Paths::down_carrot(), { -0.8660045f, chevronTop, 0.8660045f + chevronX, 0.85f - chevronTop } },
        { "left_carrot", Paths::left_carrot(), { -0.85f, -0.8660045f, 0.85f - chevronTop, 0.8660045f + chevronX } },
        { "right_carrot", Paths::right_carrot(), { chevronTop, -chevronX, 0.85f - chevronTop, 0.8660045f + chevronX } },
        { "down_arrow", Paths::down_arrow(), { -0.8660045f, chevronTop, 0.8660045f + chevronX, 0.85f - chevronTop } },
        { "left_arrow", Paths::left_arrow(), { -0.85f, -0.8660045f, 0.85f - chevronTop, 0.8660045f + chevronX } },
        { "right_arrow", Paths::right_arrow(), { chevronTop, -chevronX, 0.85f - chevronTop, 0.8660045f + chevronX } },
        { "minus", Paths::minus(), { -1.0f, 0.0f, 2.0f, 0.0f } },
        { "plus", Paths::plus(), { -1.0f, -1.0f, 2.0f, 2.0f } },
        { "search", Paths::search(), { -1.1313709f, -1.1313709f, 2.2627422f, 2.2627413f } },
        { "diamond", Paths::diamond(), { -1.0f, -1.0f, 2.0f, 2.0f } },
        { "circle", Paths::circle(), { -1.0f, -1.0f, 2.0f, 2.0f } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        const auto b = c.path.getBounds();
        // All four edges are checked to within 1e-5.
        EXPECT_NEAR (b.getX(), c.bounds.getX(), 1e-5f);
        EXPECT_NEAR (b.getY(), c.bounds.getY(), 1e-5f);
        EXPECT_NEAR (b.getRight(), c.bounds.getRight(), 1e-5f);
        EXPECT_NEAR (b.getBottom(), c.bounds.getBottom(), 1e-5f);
    }

    // The arrows point where their names say: the tip is the far end of the shape.
    EXPECT_TRUE (Paths::down_arrow().contains (0.0f, 0.8f));
    EXPECT_TRUE (Paths::left_arrow().contains (-0.8f, 0.0f));
    EXPECT_TRUE (Paths::right_arrow().contains (0.8f, 0.0f));
    EXPECT_TRUE (Paths::left_arrow_control().contains (-0.5f, 0.0f));
    EXPECT_TRUE (Paths::right_arrow_control().contains (0.5f, 0.0f));
    // The control arrows cover only their own half: the left one lies at x ≤ 0, the right one at x
    // ≥ 0.
    EXPECT_FALSE (Paths::left_arrow_control().contains (0.5f, 0.0f));
    EXPECT_FALSE (Paths::right_arrow_control().contains (-0.5f, 0.0f));
}
