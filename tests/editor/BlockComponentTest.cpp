// SPDX-License-Identifier: GPL-3.0-or-later
#include "BlockFixture.h"

#include "editor/BlockRowFocus.h"
#include "editor/Fonts.h"

#include <cmath>

namespace
{
class BlockComponentTest : public BlockFixture
{
};

/** Path bounds come out of float arithmetic done in another order. */
::testing::AssertionResult near (juce::Rectangle<float> actual, juce::Rectangle<float> expected)
{
    const auto close = [] (float a, float b) { return std::abs (a - b) < 0.001f; };

    if (close (actual.getX(), expected.getX()) && close (actual.getY(), expected.getY())
        && close (actual.getWidth(), expected.getWidth()) && close (actual.getHeight(), expected.getHeight()))
        return ::testing::AssertionSuccess();

    return ::testing::AssertionFailure() << actual.toString() << " is not " << expected.toString();
}
} // namespace

//==============================================================================
TEST_F (BlockComponentTest, LaysOutTheBuildingOnTheLabelForEachScale)
{
    struct Case
    {
        double scale;
        bool snapshotting;
        juce::Rectangle<int> bounds, label, mute;
        int handle, knob; // sizes of the triangles and radius of the knobs
    };

    const Case cases[] = {
        { 1.0, false, { 0, 0, 200, 140 }, { 0, 100, 200, 40 }, { 0, 20, 200, 80 }, 12, 12 },
        { 1.0, true, { 0, 0, 200, 140 }, { 0, 100, 200, 40 }, { 0, 30, 200, 70 }, 12, 12 },
        { 1.5, false, { 0, 0, 300, 200 }, { 0, 140, 300, 60 }, { 0, 20, 300, 120 }, 18, 18 },
        { 0.75, false, { 0, 0, 150, 120 }, { 0, 90, 150, 30 }, { 0, 30, 150, 60 }, 9, 9 },
        { 0.75, true, { 0, 0, 150, 120 }, { 0, 90, 150, 30 }, { 0, 38, 150, 52 }, 9, 9 },
        // Too low for its parts: the label first, the building gets what is left.
        { 1.0, false, { 0, 0, 200, 70 }, { 0, 30, 200, 40 }, { 0, 0, 200, 30 }, 12, 12 },
        { 1.0, false, { 0, 0, 200, 30 }, { 0, 0, 200, 30 }, { 0, 0, 200, 0 }, 12, 12 },
    };

    // A PreChorus (heights 6 and 7) on 4 bars, audible from bar 1 to bar 3.
    load ({ T::PreChorus });
    state->local.setMuteMask (T::PreChorus, { false, 1.0, 3.0, 4.0 });

    for (const auto& c : cases)
    {
        SCOPED_TRACE ("scale " + juce::String (c.scale) + (c.snapshotting ? ", snapshotting" : "") + ", " + c.bounds.toString());
        setScale (c.scale);
        state->local.snapshotting = c.snapshotting;

        Components::BlockComponent b (*state, 0, *confirmationWindow);
        b.setBounds (c.bounds);

        EXPECT_EQ (b.getLabelArea(), c.label);
        EXPECT_EQ (b.getMuteArea(), c.mute);

        const auto w = (float) c.bounds.getWidth();
        const auto floor = (float) c.label.getY();
        const auto roof = [&] (int h) { return floor - (float) h / 7.0f * (float) c.mute.getHeight(); };
        const auto& building = b.getBuilding();
        EXPECT_TRUE (near (building.getBounds(), juce::Rectangle<float> (0.0f, roof (7), w, floor - roof (7))));

        if (! c.mute.isEmpty())
        {
            EXPECT_TRUE (building.contains (1.0f, roof (6) + 1.0f));
            EXPECT_FALSE (building.contains (1.0f, roof (6) - 1.0f)) << "the left wall is 6 high";
        }

        // The audible stretch from bar 1 to bar 3 of 4; a picture of the song shows the whole block open.
        const auto begin = c.snapshotting ? 0.0f : w / 4.0f, end = c.snapshotting ? w : w * 3.0f / 4.0f;
        const auto x0 = (int) begin, x1 = (int) end;
        EXPECT_EQ (b.getMuteMaskBounds(), juce::Rectangle<int> (x0, 0, x1 - x0, c.bounds.getHeight()));

        // The triangles stand on the floor with their upright side on the edges, tips inside.
        const auto m = (float) c.handle;
        const auto top = (float) c.mute.getBottom() - 2.0f * m;
        EXPECT_TRUE (near (b.getBeginHandle().path.getBounds(), juce::Rectangle<float> (begin, top, m, 2.0f * m)));
        EXPECT_TRUE (near (b.getEndHandle().path.getBounds(), juce::Rectangle<float> (end - m, top, m, 2.0f * m)));

        // The knobs sit on the two upper corners, half outside the component.
        const auto r = (float) c.knob;
        EXPECT_TRUE (near (b.getLeftSlider().knob.getBounds(), juce::Rectangle<float> (-r, roof (6) - r, 2 * r, 2 * r)));
        EXPECT_TRUE (near (b.getRightSlider().knob.getBounds(), juce::Rectangle<float> (w - r, roof (7) - r, 2 * r, 2 * r)));

        // The help text covers the name, written at the label's top left, 4 s in.
        const auto s = (float) c.scale;
        const auto inset = (int) (4.0f * s);
        const auto name = b.getLabelLayout().name;
        EXPECT_EQ (name.text, "Pre-Chorus");
        EXPECT_EQ (name.area.getPosition(), c.label.getPosition() + juce::Point<int> (inset, inset));
        EXPECT_EQ (name.area.getWidth(), (int) std::ceil (Fonts::regular().withHeight (16.0f * s).getStringWidthFloat ("Pre-Chorus")));
        EXPECT_EQ (b.description.getBounds(), name.area);
    }
}

TEST_F (BlockComponentTest, TheBandAroundTheLabelsTopEdgeBelongsToTheRow)
{
    // Label from row 100: the band is rows 96 to 103.
    struct Case
    {
        int y;
        bool hit;
    };

    for (const auto& c : { Case { 0, true }, Case { 95, true }, Case { 96, false }, Case { 100, false }, Case { 103, false },
                           Case { 104, true }, Case { 139, true } })
    {
        SCOPED_TRACE (c.y);
        EXPECT_EQ (block (0).hitTest (100, c.y), c.hit);
        EXPECT_EQ (block (0).hitTest (0, c.y), c.hit);
        EXPECT_EQ (block (0).hitTest (199, c.y), c.hit);
    }
}

//==============================================================================
TEST_F (BlockComponentTest, TheDescriptionCarriesTheHelpTextAndForwardsTheMouse)
{
    auto& description = block (1).description;
    EXPECT_EQ (description.getTooltip(), juce::String (genreTooltips[T::Chorus]) + "\n" + Components::BlockRowFocus::keyHelp);
    EXPECT_TRUE (description.isVisible());
    EXPECT_EQ (description.getParentComponent(), &block (1));

    EXPECT_TRUE (description.hitTest (2, 2));
    state->global->setSetting (state->global->showhelp, false);
    EXPECT_FALSE (description.hitTest (2, 2)) << "without help texts it lets the mouse through";

    // A move over the name is a move over the label.
    block (1).moveReady = true;
    description.mouseMove (mouseEventAt (description, { 2.0f, 2.0f }, Mouse::none));
    EXPECT_TRUE (marks (T::Chorus).hoverLabel);
    EXPECT_TRUE (state->local.hovering);

    description.mouseExit (mouseEventAt (description, { 2.0f, 2.0f }, Mouse::none));
    EXPECT_FALSE (marks (T::Chorus).hoverLabel);
}

TEST_F (BlockComponentTest, ReloadsOnTheInstanceEventsItListensTo)
{
    // Changes made behind the components' backs; each event makes them read again.
    const juce::Identifier* events[] = { &Callbacks::Local::collapsed, &Callbacks::Local::reloadBlocks,
                                         &Callbacks::Local::beatResolution, &Callbacks::Local::reloadBlock[T::Verse] };

    for (const auto* event : events)
    {
        SCOPED_TRACE (event->toString());
        const auto resolution = block (0).getInfo().beatResolution == 0.5 ? 0.25 : 0.5;
        state->local.beatResolution = resolution;

        state->local.callbacks.trigger (*event);
        EXPECT_EQ (block (0).getInfo().beatResolution, resolution);
    }

    // A Chorus component does not listen to the Verse event.
    const auto before = block (1).getInfo().beatResolution;
    state->local.beatResolution = before == 0.5 ? 0.25 : 0.5;
    state->local.callbacks.trigger (Callbacks::Local::reloadBlock[T::Verse]);
    EXPECT_EQ (block (1).getInfo().beatResolution, before);
}

TEST_F (BlockComponentTest, ShowsTheNumberedNameOfItsBlock)
{
    EXPECT_EQ (block (0).getInfo().name, "Verse 1");
    EXPECT_EQ (block (1).getInfo().name, "Chorus");
    EXPECT_EQ (block (2).getInfo().name, "Verse 2");
}

TEST_F (BlockComponentTest, EdgeValueText)
{
    struct Case
    {
        double value;
        int bars;
        const char* text;
    };

    for (const auto& c : { Case { 2.5, 4, "2.5 / 4" }, Case { 3.0, 4, "3 / 4" }, Case { 0.0, 16, "0 / 16" },
                           Case { 1.237, 4, "1.23 / 4" }, Case { 1.999, 4, "1.99 / 4" }, Case { 290 * 0.001, 1, "0.29 / 1" },
                           Case { 0.25, 8, "0.25 / 8" }, Case { 12.0, 32, "12 / 32" } })
        EXPECT_EQ (Components::BlockComponent::edgeValueText (c.value, c.bars), c.text);
}
