// SPDX-License-Identifier: GPL-3.0-or-later
#include "BlockFixture.h"
#include "editor/Fonts.h"
#include "services/Contrast.h"
#include "support/ColourChecks.h"

#include <cmath>

using namespace BlockPoints;

namespace
{
/** How many pixels of the area are close to colour. */
int count (const juce::Image& image, juce::Rectangle<int> area, juce::Colour colour)
{
    auto n = 0;

    for (auto y = area.getY(); y < area.getBottom(); ++y)
        for (auto x = area.getX(); x < area.getRight(); ++x)
            if (near (image.getPixelAt (x, y), colour, 40))
                ++n;

    return n;
}

class BlockComponentPaintingTest : public BlockFixture
{
protected:
    juce::Image render (Components::BlockComponent& b)
    {
        return b.createComponentSnapshot (b.getLocalBounds(), true, 1.0f);
    }

    /** A colour under the veil, once for being muted and once more as every building is veiled. */
    juce::Colour veiled (juce::Colour c) const { return c.overlaidWith (slot (2)).overlaidWith (slot (2)); }
};

// Sample rows at scale 1: the building's body, and the label strip below its
// text (which ends 4 pixels above the strip's bottom).
constexpr int bodyY = 85, labelY = 137;
} // namespace

//==============================================================================
TEST_F (BlockComponentPaintingTest, TheAudibleStretchShinesAndTheRestIsVeiled)
{
    struct Case
    {
        const char* what;
        MuteMask mask;
        bool bright[4]; // the middle of each bar
    };

    const Case cases[] = {
        { "audible throughout", { false, 0, 4, 4 }, { true, true, true, true } },
        { "audible from bar 1 to bar 3", { false, 1, 3, 4 }, { false, true, true, false } },
        { "audible in the last bar", { false, 3, 4, 4 }, { false, false, false, true } },
        { "muted", { true, 1, 3, 4 }, { false, false, false, false } },
        { "edges crossed", { false, 7, 16, 16 }, { false, false, false, false } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        setMask (T::Verse, c.mask);

        for (int index : { 0, 2 })
        {
            const auto image = render (block (index));

            for (int bar = 0; bar < 4; ++bar)
            {
                SCOPED_TRACE ("block " + juce::String (index) + ", bar " + juce::String (bar));
                const auto x = bar * 50 + 25;
                EXPECT_TRUE (near (image.getPixelAt (x, bodyY), c.bright[bar] ? slot (6) : veiled (slot (6))));
                EXPECT_TRUE (near (image.getPixelAt (x, labelY), c.bright[bar] ? slot (8) : veiled (slot (8))));
            }
        }
    }

    // Above the roof nothing is painted.
    EXPECT_EQ (render (block (0)).getPixelAt (100, 30).getAlpha(), 0);
}

TEST_F (BlockComponentPaintingTest, ColourCodingTintsEachTypeAndTheMainWindowMayOverrideIt)
{
    struct Case
    {
        T type;
        float turn;
    };

    const auto tinted = [this] (float turn) { return slot (6).overlaidWith (Colors::vl_orange.withRotatedHue (turn).withAlpha ((juce::uint8) 0x80)); };

    // Air gets the orange itself, a Chorus the orange a quarter turn on.
    for (const auto& c : { Case { T::Verse, 0.125f }, Case { T::Chorus, 0.25f }, Case { T::Bridge, 0.5f }, Case { T::Air, 0.0f } })
    {
        SCOPED_TRACE ((int) c.type);
        state->global->setSetting (state->global->colorcoded, true);
        load ({ c.type });

        EXPECT_TRUE (near (block (0).blockColour, tinted (c.turn)));
        EXPECT_TRUE (near (render (block (0)).getPixelAt (100, bodyY), tinted (c.turn)));

        state->global->setSetting (state->global->colorcoded, false);
        state->local.callbacks.trigger (Callbacks::Local::reloadBlocks);
        EXPECT_EQ (block (0).blockColour, slot (6));
    }

    // Each of the eight types has a tint of its own.
    state->global->setSetting (state->global->colorcoded, true);
    load ({ T::Verse, T::Chorus, T::Break, T::Bridge, T::PreChorus, T::Intro, T::Outro, T::Air });
    juce::Array<juce::uint32> tints;

    for (const auto& b : blocks)
        tints.addIfNotAlreadyThere (b->blockColour.getARGB());

    EXPECT_EQ (tints.size(), Block::numTypes);

    // The export picture paints every block in plain slot 6, whatever the setting.
    load ({ T::Chorus });
    block (0).blockColour = juce::Colours::red;
    EXPECT_TRUE (near (render (block (0)).getPixelAt (100, bodyY), juce::Colours::red));

    // With the theme's base colours the label takes the block's colour.
    state->local.theme.useBaseColours = true;
    EXPECT_TRUE (near (render (block (0)).getPixelAt (150, labelY), juce::Colours::red));
}

TEST_F (BlockComponentPaintingTest, TheHoverOfOneBlockOutlinesEveryBlockOfItsType)
{
    // The roof of a Verse is at row 65.7; the outline runs 3 pixels inside it.
    const juce::Point<int> underRoof { 100, 67 }, stretchEdge { 51, bodyY }, labelTop { 100, 101 };
    setMask (T::Verse, { false, 1, 3, 4 });

    auto colourAt = [this] (int index, juce::Point<int> p) { return render (block (index)).getPixelAt (p.x, p.y); };

    EXPECT_TRUE (near (colourAt (2, underRoof), slot (6)));
    EXPECT_TRUE (near (colourAt (2, stretchEdge), slot (6)));

    move (block (0), 100.0f, (float) bodyY);
    EXPECT_TRUE (near (colourAt (2, underRoof), slot (7))) << "the other Verse";
    EXPECT_TRUE (near (colourAt (2, stretchEdge), slot (7))) << "the edges of the stretch are marked";
    EXPECT_TRUE (near (colourAt (1, { 100, 30 }), slot (6))) << "a Chorus stays plain";

    move (block (0), onLabel.x, onLabel.y);
    EXPECT_TRUE (near (colourAt (2, underRoof), slot (6)));
    EXPECT_TRUE (near (colourAt (2, labelTop), slot (7))) << "the label's frame";

    // A muted type gets its border inside the whole building.
    setMask (T::Verse, { true, 1, 3, 4 });
    move (block (0), 100.0f, (float) bodyY);
    EXPECT_TRUE (near (colourAt (2, { 10, 67 }), slot (7)));
    EXPECT_TRUE (near (colourAt (2, { 10, bodyY }), veiled (slot (6))));
}

TEST_F (BlockComponentPaintingTest, HoveringALabelMakesEveryBlockShowItsLength)
{
    // The number is bold text in slot 3: the next block's first bar at the
    // bottom right, or the block's length at the bottom centre.
    auto& chorus = block (1); // bars 5 to 12; the next block starts at 13
    const juce::Rectangle<int> bottomRight { 150, 118, 46, 18 }, bottomCentre { 85, 118, 30, 18 };

    auto image = render (chorus);
    EXPECT_GT (count (image, bottomRight, slot (3)), 10);
    EXPECT_EQ (count (image, bottomCentre, slot (3)), 0);

    move (block (3), onLabel.x, onLabel.y); // the Outro's label
    ASSERT_TRUE (state->local.hovering);

    image = render (chorus);
    EXPECT_EQ (count (image, bottomRight, slot (3)), 0);
    EXPECT_GT (count (image, bottomCentre, slot (3)), 10);
}

TEST_F (BlockComponentPaintingTest, CollapsedOnlyTheLabelIsPainted)
{
    state->local.collapsed = true;
    state->local.callbacks.trigger (Callbacks::Local::collapsed);
    const auto image = render (block (0));

    EXPECT_EQ (image.getPixelAt (100, bodyY).getAlpha(), 0);
    EXPECT_TRUE (near (image.getPixelAt (150, labelY), slot (8)));
}

//==============================================================================
// With the pointer: the block inside a row item, in a window of its own, and
// the mouse moved there as the display would.
namespace
{
class BlockComponentPointerTest : public BlockComponentPaintingTest
{
protected:
    void SetUp() override
    {
        BlockComponentPaintingTest::SetUp();

        if (juce::Desktop::getInstance().getDisplays().getPrimaryDisplay() == nullptr)
            GTEST_SKIP() << "no display";

        setMask (T::Verse, { false, 1, 3, 4 });
        item.setBounds (100, 100, width, height);
        item.addAndMakeVisible (block (0));
        item.addToDesktop (0);
        item.setVisible (true);
    }

    void TearDown() override
    {
        item.removeFromDesktop();
        BlockComponentPaintingTest::TearDown();
    }

    /** Puts the pointer at a point of the item: the real pointer, which
        painting reads, and the event the window would receive for it. */
    void pointAt (juce::Point<int> p)
    {
        juce::Desktop::setMousePosition (item.localPointToGlobal (p));
        block (0).moveReady = true;
        item.getPeer()->handleMouseEvent (juce::MouseInputSource::InputSourceType::mouse, p.toFloat(), {},
                                          juce::MouseInputSource::defaultPressure, juce::MouseInputSource::defaultOrientation,
                                          juce::Time::currentTimeMillis());
    }

    juce::Component item;
};
} // namespace

TEST_F (BlockComponentPointerTest, TheDragBandShowsTheGrabLine)
{
    // The line is 3 pixels thick along the label's top edge at row 100.
    auto lineColumns = [this]
    {
        const auto image = render (block (0));
        auto n = 0;

        for (int x = 0; x < width; ++x)
            if (near (image.getPixelAt (x, 99), slot (7), 8) && near (image.getPixelAt (x, 100), slot (7), 8))
                ++n;

        return n;
    };

    struct Case
    {
        const char* what;
        juce::Point<int> pointer;
        bool line;
    };

    for (const auto& c : { Case { "the band above the edge", { 20, 97 }, true }, Case { "the band below the edge", { 180, 102 }, true },
                           Case { "the building", { 20, 94 }, false }, Case { "the label", { 20, 105 }, false },
                           Case { "another item", { 20, -30 }, false } })
    {
        SCOPED_TRACE (c.what);
        pointAt (c.pointer);
        EXPECT_EQ (lineColumns(), c.line ? width : 0);
    }
}

TEST_F (BlockComponentPointerTest, TheHandlesShowWhileThePointerIsOnTheBrightPart)
{
    // The stretch runs from column 50 to 150; the triangles are 12 wide and stand on row 100.
    const juce::Point<int> inBegin { 53, 92 }, inEnd { 146, 92 };

    pointAt ({ 100, bodyY });
    auto image = render (block (0));
    EXPECT_TRUE (near (image.getPixelAt (inBegin.x, inBegin.y), slot (9)));
    EXPECT_TRUE (near (image.getPixelAt (inEnd.x, inEnd.y), slot (9)));

    // Over the begin handle it lights up alone, with its edge.
    pointAt ({ 52, 90 });
    ASSERT_TRUE (marks (T::Verse).hoverBegin);
    image = render (block (0));
    EXPECT_TRUE (near (image.getPixelAt (inBegin.x, inBegin.y), slot (10)));
    EXPECT_TRUE (near (image.getPixelAt (51, 70), slot (10))) << "and the edge";
    EXPECT_TRUE (near (image.getPixelAt (inEnd.x, inEnd.y), slot (6)));

    // Beside the stretch the handles hide.
    pointAt ({ 25, bodyY });
    image = render (block (0));
    EXPECT_TRUE (near (image.getPixelAt (inBegin.x, inBegin.y), slot (6)));
    EXPECT_TRUE (near (image.getPixelAt (inEnd.x, inEnd.y), slot (6)));
}

TEST_F (BlockComponentPointerTest, TheKnobZoneShowsTheKnobs)
{
    // The knobs' visible quarters: inside the component, above the roof.
    const juce::Point<int> leftKnob { 3, 60 }, rightKnob { 196, 60 };

    struct Case
    {
        const char* what;
        juce::Point<int> pointer;
        bool left, right;
    };

    for (const auto& c : { Case { "the zone shows both", { 100, 58 }, true, true }, Case { "the left knob shows alone", { 5, 60 }, true, false },
                           Case { "the right knob shows alone", { 195, 60 }, false, true }, Case { "the sky shows none", { 100, 20 }, false, false } })
    {
        SCOPED_TRACE (c.what);
        pointAt (c.pointer);
        const auto image = render (block (0));
        EXPECT_EQ (near (image.getPixelAt (leftKnob.x, leftKnob.y), slot (10)), c.left);
        EXPECT_EQ (near (image.getPixelAt (rightKnob.x, rightKnob.y), slot (10)), c.right);
    }
}

TEST_F (BlockComponentPointerTest, TheEdgeValueIsLegibleOverEveryPartOfTheBlock)
{
    // "2 / 4" and the like, in 16-pixel text centred on the block: each of its
    // characters must show text pixels (slot 3) on a ground that contrasts
    // with them at least 4.5 to 1, wherever the stretch's edges lie under it.
    struct Place
    {
        const char* what;
        MuteMask mask;
        juce::Point<int> handle; // where the pointer takes the edge
        int dragTo;              // a column to drag it to, or -1
    };

    const Place places[] = {
        { "over the audible part", { false, 1, 3, 4 }, { 52, 90 }, -1 },
        { "over the veil", { false, 0, 1, 4 }, { 48, 90 }, -1 },
        { "half veiled, half audible", { false, 2, 4, 4 }, { 102, 90 }, -1 },
        { "half audible, half veiled", { false, 0, 2, 4 }, { 98, 90 }, -1 },
        { "dragged across the middle", { false, 1, 4, 4 }, { 52, 90 }, 100 },
    };

    struct Look
    {
        const char* what;
        bool modern, baseColours, colourCoded;
    };

    const Look looks[] = {
        { "Normal", false, false, false },
        { "Modern", true, false, false },
        { "colour-coded", false, false, true },
        { "base colours", false, true, false },
        { "Modern, colour-coded, base colours", true, true, true },
    };

    const auto font = Fonts::regular().withHeight (16.0f);

    for (const auto& look : looks)
    {
        if (look.modern)
            state->setTheme (Themes::Modern());
        else
            state->setTheme (Themes::Normal());

        state->local.theme.useBaseColours = look.baseColours;
        state->global->setSetting (state->global->colorcoded, look.colourCoded);

        // The roof high above the value, or cutting through it: part on the
        // block, part on the sky.
        for (const auto roof : { 7, 3 })
        {
            for (const auto& place : places)
            {
                SCOPED_TRACE (juce::String (look.what) + ", roof " + juce::String (roof) + ", " + place.what);
                closeMenus();
                song().blocks[0].height = { roof, roof };
                setMask (T::Verse, place.mask);
                pointAt ({ 100, 30 });
                pointAt (place.handle);

                if (place.dragTo >= 0)
                {
                    press (block (0), (float) place.handle.x, (float) place.handle.y);
                    juce::Desktop::setMousePosition (item.localPointToGlobal (juce::Point<int> (place.dragTo, place.handle.y)));
                    drag (block (0), (float) place.dragTo, (float) place.handle.y);
                }

                const auto& m = marks (T::Verse);
                ASSERT_TRUE (m.hoverBegin || m.hoverEnd);
                const auto& handle = m.hoverBegin ? block (0).getBeginHandle() : block (0).getEndHandle();
                const auto text = Components::BlockComponent::edgeValueText (handle.value, 4);

                // The block as the row shows it: its sky is the editor's background.
                juce::Image image (juce::Image::ARGB, width, height, true);
                {
                    juce::Graphics g (image);
                    g.fillAll (slot (0));
                    g.drawImageAt (render (block (0)), 0, 0);
                }

                // Where each character of the value stands: centred on the block.
                juce::GlyphArrangement glyphs;
                glyphs.addLineOfText (font, text, 0.0f, 0.0f);
                glyphs.justifyGlyphs (0, glyphs.getNumGlyphs(), 0.0f, 0.0f, (float) width, (float) height, juce::Justification::centred);

                for (int i = 0; i < glyphs.getNumGlyphs(); ++i)
                {
                    if (glyphs.getGlyph (i).isWhitespace())
                        continue;

                    SCOPED_TRACE (text.substring (i, i + 1));
                    const auto box = glyphs.getBoundingBox (i, 1, true).getSmallestIntegerContainer();
                    auto ink = 0, ground = 0;

                    for (int y = box.getY(); y < box.getBottom(); ++y)
                    {
                        for (int x = box.getX(); x < box.getRight(); ++x)
                        {
                            const auto pixel = image.getPixelAt (x, y);
                            ink += near (pixel, slot (3), 40) ? 1 : 0;
                            ground += Contrast::ratio (slot (3), pixel) >= Contrast::forText ? 1 : 0;
                        }
                    }

                    EXPECT_GE (ink, 3) << "the character is drawn in the text colour";
                    EXPECT_GE (ground * 2, box.getWidth() * box.getHeight()) << "on a ground that sets it off";
                }

                if (place.dragTo >= 0)
                    release (block (0), (float) place.dragTo, (float) place.handle.y);
            }
        }
    }
}
