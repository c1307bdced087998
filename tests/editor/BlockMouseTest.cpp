// SPDX-License-Identifier: GPL-3.0-or-later
#include "BlockFixture.h"

#include <functional>

using namespace BlockPoints;

namespace
{
// An empty subclass, so these mouse tests get their own suite name while reusing the fixture's row
// of Verse, Chorus, Verse and Outro components, each 200 × 140.
class BlockComponentMouseTest : public BlockFixture
{
};
} // namespace

//==============================================================================
TEST_F (BlockComponentMouseTest, DraggingAnEdgeSnapsKeepsItsDistanceAndMovesOnEveryBlockOfTheType)
{
    // One edge drag: the Verse mask to start from, the snap resolution, which handle is grabbed,
    // the bar the pointer ends on, and the begin and end that must come out after snapping and
    // clamping.
    struct Case
    {
        const char* what;
        double resolution;
        MuteMask start;
        bool beginHandle;
        // Turned into a column with columnOf over the 4 Verse bars, so 5.0 lands at column 250,
        // past the 200-pixel component, and -1.0 at column -50.
        double toBar;
        double begin, end;
    };

    // Verse blocks are 4 bars long.
    const Case cases[] = {
        { "begin past the right end stops at bars - 1", 1.0, { false, 0, 4, 4 }, true, 5.0, 3.0, 4.0 },
        { "begin snaps to whole bars", 1.0, { false, 0, 4, 4 }, true, 1.4, 1.0, 4.0 },
        { "begin snaps to halves", 0.5, { false, 0, 4, 4 }, true, 1.3, 1.5, 4.0 },
        { "begin left of the start stops at 0", 1.0, { false, 2, 4, 4 }, true, -1.0, 0.0, 4.0 },
        { "free: begin also stops at bars - 1", 0.001, { false, 0, 4, 4 }, true, 5.0, 3.0, 4.0 },
        { "free: an end closer than a quarter bar is pushed", 0.001, { false, 0, 3.1, 4 }, true, 3.0, 3.0, 3.25 },
        { "end left onto begin pushes begin a whole step", 1.0, { false, 2, 4, 4 }, false, 2.0, 1.0, 2.0 },
        { "at 1/2 the begin follows half a bar away", 0.5, { false, 2, 4, 4 }, false, 2.0, 1.5, 2.0 },
        { "end cannot pass bar 1", 0.25, { false, 0.9, 4, 4 }, false, 0.0, 0.75, 1.0 },
        { "end past the block stops at its end", 1.0, { false, 1, 2, 4 }, false, 9.0, 1.0, 4.0 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        // The resolution alone is not seen by the components; the beatResolution event below makes
        // them read it again, and setMask's reloadBlocks event makes them read the new mask.
        state->local.beatResolution = c.resolution;
        setMask (T::Verse, c.start);
        state->local.callbacks.trigger (Callbacks::Local::beatResolution);

        auto& b = block (0);
        // Three pixels inside the upright side of the triangle: the begin handle has its upright
        // side on the begin column with its tip to the right, the end handle the reverse. For a
        // start begin of 2 the grip is at column 100 + 3 = 103, row 90, just above the floor at
        // row 100.
        const auto grip = c.beginHandle ? juce::Point<float> (columnOf (c.start.begin, 4) + 3.0f, 90.0f)
                                        : juce::Point<float> (columnOf (c.start.end, 4) - 3.0f, 90.0f);

        // The press acts on what the last handled move found under the pointer, so the move must
        // come first. The assertion stops the case if the grip missed the handle, rather than
        // testing a drag that never started.
        move (b, grip.x, grip.y);
        ASSERT_TRUE (c.beginHandle ? marks (T::Verse).hoverBegin : marks (T::Verse).hoverEnd);
        press (b, grip.x, grip.y);
        // For "begin snaps to halves" the pointer ends at column 65, which is bar 1.3. At a
        // resolution of 0.5 that rounds to 1.5, the nearer half, while at 1.0 bar 1.4 rounds down
        // to 1.0.
        drag (b, columnOf (c.toBar, 4), 90.0f);

        // While the drag goes on, the other Verse block already shows the new edges.
        EXPECT_DOUBLE_EQ (block (2).getBeginHandle().value, c.begin);
        EXPECT_DOUBLE_EQ (block (2).getEndHandle().value, c.end);

        release (b, columnOf (c.toBar, 4), 90.0f);

        const auto m = mask (T::Verse);
        EXPECT_FALSE (m.muted);
        EXPECT_DOUBLE_EQ (m.begin, c.begin);
        EXPECT_DOUBLE_EQ (m.end, c.end);
        // The length stays the Verse length of 4 whatever the edges do.
        EXPECT_DOUBLE_EQ (m.length, 4.0);
        EXPECT_FALSE (marks (T::Verse).hoverBegin || marks (T::Verse).hoverEnd) << "the release ends the hover of the handle";
    }

    // Load gave every type an audible mask over its whole length, and the Outro is 4 bars long.
    EXPECT_EQ (mask (T::Outro), (MuteMask { false, 0, 4, 4 })) << "other types keep their masks";
    EXPECT_FALSE (song().modified) << "masks are the instance's own, not the song's";
}

TEST_F (BlockComponentMouseTest, WhereTheTwoHandlesOverlapTheEndHandleWins)
{
    // Bar 1 is column 50 and bar 1.25 is column 62.5.
    setMask (T::Verse, { false, 1, 1.25, 4 }); // the stretch is 12 pixels wide, the triangles 12

    auto& b = block (0);
    // Column 56 lies inside both triangles: the begin one covers columns 50 to 62, the end one
    // 50.5 to 62.5.
    move (b, columnOf (1.0, 4) + 6.0f, 90.0f);

    EXPECT_TRUE (marks (T::Verse).hoverEnd);
    EXPECT_FALSE (marks (T::Verse).hoverBegin);
    EXPECT_TRUE (marks (T::Verse).hoverBlock);
}

//==============================================================================
TEST_F (BlockComponentMouseTest, APressActsOnWhatLiesUnderIt)
{
    // Prepare, when set, runs after the fresh load and before the move and press. Check then reads
    // the state that the press left behind.
    struct Case
    {
        const char* what;
        std::function<void()> prepare;
        juce::Point<float> where;
        juce::ModifierKeys mods;
        std::function<void()> check;
    };

    // What load leaves: the four blocks, a Verse audible over all 4 bars, and an unmodified song.
    const auto unchanged = [this]
    {
        EXPECT_EQ (types(), (std::vector<T> { T::Verse, T::Chorus, T::Verse, T::Outro }));
        EXPECT_EQ (mask (T::Verse), (MuteMask { false, 0, 4, 4 }));
        EXPECT_FALSE (song().modified);
    };

    const Case cases[] = {
        { "a plain click on the bright part mutes the whole type", {}, inBuilding, Mouse::left,
          [this]
          {
              EXPECT_TRUE (mask (T::Verse).muted);
              EXPECT_TRUE (block (2).getInfo().muted) << "on every block of the type";
              EXPECT_FALSE (mask (T::Chorus).muted);
              EXPECT_FALSE (song().modified);
          } },
        { "a click on a muted building unmutes it with the whole block audible",
          [this] { setMask (T::Verse, { true, 1, 2, 4 }); }, { 190.0f, 85.0f }, Mouse::left,
          [this]
          {
              EXPECT_EQ (mask (T::Verse), (MuteMask { false, 0, 4, 4 }));
              EXPECT_FALSE (block (2).getInfo().muted);
          } },
        { "edges that crossed show as muted, and a click makes the block audible",
          [this] { setMask (T::Verse, { false, 7, 16, 16 }); }, inBuilding, Mouse::left,
          [this] { EXPECT_EQ (mask (T::Verse), (MuteMask { false, 0, 4, 4 })); } },
        { "a click on the building beside the stretch does nothing",
          [this] { setMask (T::Verse, { false, 2, 4, 4 }); }, { 50.0f, 85.0f }, Mouse::left,
          [this] { EXPECT_EQ (mask (T::Verse), (MuteMask { false, 2, 4, 4 })); } },
        { "command-click inserts a block of the same type after it", {}, inBuilding,
          juce::ModifierKeys (juce::ModifierKeys::leftButtonModifier | juce::ModifierKeys::commandModifier),
          [this]
          {
              EXPECT_EQ (types(), (std::vector<T> { T::Verse, T::Verse, T::Chorus, T::Verse, T::Outro }));
              EXPECT_EQ (song().blocks[1].height, Block::defaultHeight (T::Verse));
              EXPECT_TRUE (song().modified);
              EXPECT_FALSE (mask (T::Verse).muted);
          } },
        { "shift-click deletes the block", {}, inBuilding, Mouse::shiftLeft,
          [this]
          {
              EXPECT_EQ (types(), (std::vector<T> { T::Chorus, T::Verse, T::Outro }));
              EXPECT_TRUE (song().modified);
              EXPECT_EQ (block (0).getInfo().type, (int) T::Chorus) << "it shows the block that moved into its place";
          } },
        { "shift-click above the building mutes every type", {}, inSky, Mouse::shiftLeft,
          [this]
          {
              for (int type = 0; type < Block::numTypes; ++type)
                  EXPECT_TRUE (mask (T (type)).muted) << type;

              EXPECT_TRUE (block (1).getInfo().muted) << "every block reloads";
          } },
        { "command-click above the building unmutes every type, edges fitted to the lengths",
          [this]
          {
              for (int type = 0; type < Block::numTypes; ++type)
                  setMask (T (type), { true, 0, 1, 1 });
          },
          inSky, juce::ModifierKeys (juce::ModifierKeys::leftButtonModifier | juce::ModifierKeys::commandModifier),
          [this]
          {
              EXPECT_EQ (mask (T::Verse), (MuteMask { false, 0, 4, 4 }));
              EXPECT_EQ (mask (T::Chorus), (MuteMask { false, 0, 8, 8 }));
              EXPECT_EQ (mask (T::Break), (MuteMask { false, 0, 16, 16 }));
              EXPECT_FALSE (block (1).getInfo().muted);
          } },
        { "a plain click above the building does nothing", {}, inSky, Mouse::left, unchanged },
        { "collapsed, nothing is handled", [this] { state->local.collapsed = true; }, inBuilding, Mouse::shiftLeft,
          unchanged },
        { "while a popup is open a press only closes it", [this] { state->local.popupOpen = true; }, inBuilding,
          Mouse::shiftLeft,
          [this, unchanged]
          {
              unchanged();
              EXPECT_FALSE (state->local.popupOpen);
          } },
    };

    // Each case loads the song again, so an insert, a delete or a mask from the case before cannot
    // leak in. Load also clears the hover marks and the popup and collapsed flags that some
    // prepares set.
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        load ({ T::Verse, T::Chorus, T::Verse, T::Outro });

        if (c.prepare)
            c.prepare();

        auto& b = block (0);
        // Done by hand instead of with move so that the press sees the case's own point without
        // buttons, with moveReady set so the move is not dropped as too soon.
        b.moveReady = true;
        b.mouseMove (mouseEventAt (b, c.where, Mouse::none));
        press (b, c.where.x, c.where.y, c.mods);

        // A delete or an insert rebuilds the row in the editor; here the
        // component stays and must show the state of the song.
        c.check();
    }
}

TEST_F (BlockComponentMouseTest, ShiftClickingTheOnlyBlockRemovesNothingButClearsItsHover)
{
    load ({ T::Chorus });
    auto notified = 0;
    // The scope ties the lifetime of the counting callback to this test. Every arrangement
    // notification from the global state adds one.
    Taskel::ScopeTrackedFunctions::FunctionScope<void()> scope;
    state->global->callbacks.add (Callbacks::Global::arrangement, &scope, [&notified] { ++notified; });

    auto& b = block (0);
    move (b, inBuilding.x, inBuilding.y);
    ASSERT_TRUE (marks (T::Chorus).hoverBlock);

    press (b, inBuilding.x, inBuilding.y, Mouse::shiftLeft);

    // The lone Chorus stays, yet the listeners below are still told once, and the hover is cleared
    // as for a real delete.
    EXPECT_EQ (types(), std::vector<T> { T::Chorus });
    EXPECT_FALSE (song().modified);
    EXPECT_FALSE (marks (T::Chorus).hoverBlock);
    EXPECT_EQ (notified, 1);
}

TEST_F (BlockComponentMouseTest, AFullRowTakesNoBlockFromACommandClick)
{
    // Thirty-two blocks, the count this test treats as a full row, so an insert is refused.
    load (std::vector<T> (32, T::Verse));
    auto notified = 0;
    Taskel::ScopeTrackedFunctions::FunctionScope<void()> scope;
    state->global->callbacks.add (Callbacks::Global::arrangement, &scope, [&notified] { ++notified; });

    move (block (5), inBuilding.x, inBuilding.y);
    press (block (5), inBuilding.x, inBuilding.y, juce::ModifierKeys (juce::ModifierKeys::leftButtonModifier | juce::ModifierKeys::commandModifier));

    EXPECT_EQ (song().blocks.size(), 32u);
    EXPECT_FALSE (song().modified);
    // A refused insert must not notify at all, unlike the refused delete above.
    EXPECT_EQ (notified, 0) << "nothing changed, so no editor rebuilds its row";
    EXPECT_FALSE (mask (T::Verse).muted);
}

TEST_F (BlockComponentMouseTest, DeletingABlockClearsTheHoverOfItsTypeOnTheOtherBlocks)
{
    // Block 0 is the first Verse. After the delete, the remaining Verse at index 1 must lose the
    // outline that the shared marks gave it.
    auto& b = block (0);
    move (b, inBuilding.x, inBuilding.y);
    ASSERT_TRUE (marks (T::Verse).hoverBlock);

    press (b, inBuilding.x, inBuilding.y, Mouse::shiftLeft);

    EXPECT_EQ (types(), (std::vector<T> { T::Chorus, T::Verse, T::Outro }));
    EXPECT_FALSE (marks (T::Verse).hoverBlock) << "the remaining Verse would stay outlined";
    EXPECT_FALSE (marks (T::Chorus).hoverBlock);
}

//==============================================================================
TEST_F (BlockComponentMouseTest, HoverFlagsAreSharedByEveryBlockOfTheType)
{
    struct Case
    {
        const char* what;
        juce::Point<float> where;
        BlockMarks expected;
        bool hovering;
    };

    // Builds the expected marks by setting each listed member flag through a pointer to member. It
    // relies on a default BlockMarks having every flag cleared, as the sky case and the checks
    // after mouseExit do too.
    auto flags = [] (std::initializer_list<bool BlockMarks::*> set)
    {
        BlockMarks m;

        for (auto flag : set)
            m.*flag = true;

        return m;
    };

    const Case cases[] = {
        { "the audible building", inBuilding, flags ({ &BlockMarks::hoverBlock }), false },
        { "the begin handle", onBeginHandle, flags ({ &BlockMarks::hoverBlock, &BlockMarks::hoverBegin }), false },
        { "the end handle", onEndHandle, flags ({ &BlockMarks::hoverBlock, &BlockMarks::hoverEnd }), false },
        { "the label", onLabel, flags ({ &BlockMarks::hoverLabel }), true },
        { "the knob zone", inKnobZone, flags ({ &BlockMarks::hoverSliders }), false },
        { "the left knob", onLeftKnob, flags ({ &BlockMarks::hoverSliders, &BlockMarks::hoverLeftKnob }), false },
        { "the right knob", onRightKnob, flags ({ &BlockMarks::hoverSliders, &BlockMarks::hoverRightKnob }), false },
        { "the sky", inSky, {}, false },
    };

    // Compares just these seven hover flags.
    auto same = [] (const BlockMarks& a, const BlockMarks& b)
    {
        return a.hoverBlock == b.hoverBlock && a.hoverEnd == b.hoverEnd && a.hoverBegin == b.hoverBegin && a.hoverLabel == b.hoverLabel
            && a.hoverSliders == b.hoverSliders && a.hoverLeftKnob == b.hoverLeftKnob && a.hoverRightKnob == b.hoverRightKnob;
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        // The move is made on the second Verse, and block 0 is then checked, so a pass shows that
        // the marks belong to the type rather than to the component.
        move (block (2), c.where.x, c.where.y);

        EXPECT_TRUE (same (marks (T::Verse), c.expected));
        EXPECT_TRUE (same (block (0).getInfo().marks, c.expected)) << "the other Verse block shows it too";
        EXPECT_TRUE (same (block (1).getInfo().marks, {})) << "a Chorus does not";
        // Only the label sets the instance-wide hovering flag.
        EXPECT_EQ (state->local.hovering, c.hovering);

        // Leaving the component must clear every flag of the type and the hovering flag, whatever
        // part was under the pointer.
        block (2).mouseExit (mouseEventAt (block (2), c.where, Mouse::none));
        EXPECT_TRUE (same (marks (T::Verse), {}));
        EXPECT_FALSE (state->local.hovering);
    }
}

TEST_F (BlockComponentMouseTest, OnAMutedTypeOnlyTheBuildingLightsUp)
{
    setMask (T::Verse, { true, 0, 4, 4 });
    auto& b = block (0);

    // A muted type has no handles to grab: on their places only the building outline lights up.
    for (const auto& p : { onBeginHandle, onEndHandle, inBuilding })
    {
        move (b, p.x, p.y);
        EXPECT_TRUE (marks (T::Verse).hoverBlock);
        EXPECT_FALSE (marks (T::Verse).hoverBegin || marks (T::Verse).hoverEnd);
    }

    move (b, inSky.x, inSky.y);
    EXPECT_FALSE (marks (T::Verse).hoverBlock);

    // A press on a handle's place unmutes instead of starting a drag.
    move (b, onBeginHandle.x, onBeginHandle.y);
    press (b, onBeginHandle.x, onBeginHandle.y);
    EXPECT_EQ (mask (T::Verse), (MuteMask { false, 0, 4, 4 }));
}

TEST_F (BlockComponentMouseTest, EdgesThatCrossedOnAShortenedTypeComeBackWhenItGrowsAgain)
{
    // Drawn on 16 bars from bar 7 to the end; on 4 bars the begin lies past the end.
    setMask (T::Verse, { false, 7, 16, 16 });
    // A begin of bar 7 lies past the end of the 4-bar Verse, so the component shows the type as
    // muted although the stored mask says audible.
    ASSERT_TRUE (block (0).getInfo().muted);

    // Hovering shows the type as muted but must not store it so.
    move (block (0), inBuilding.x, inBuilding.y);
    move (block (0), onLabel.x, onLabel.y);
    block (0).mouseExit (mouseEventAt (block (0), inSky, Mouse::none));
    // The stored edges survive the hover, so they can come back when the length grows.
    EXPECT_EQ (mask (T::Verse), (MuteMask { false, 7, 16, 16 }));

    // A new length needs a rebuilt row, as the editor makes, before the components show it.
    state->setLength (T::Verse, Length::Sixteen);
    makeRow();
    EXPECT_FALSE (block (0).getInfo().muted);
    EXPECT_EQ (block (0).getBeginHandle().value, 7.0);
    EXPECT_EQ (block (0).getEndHandle().value, 16.0);
}

TEST_F (BlockComponentMouseTest, MovesAreHandledAtMostEvery8MsAndNotWhileAPopupIsOpenOrCollapsed)
{
    auto& b = block (0);
    // Static, so that the captureless lambda handed to clock can read it, and the test moves time
    // by hand.
    static double now = 1000.0;
    b.clock = [] { return now; };

    // Handled at a time of 1000, which is the time the next moves are measured from.
    move (b, inSky.x, inSky.y);
    // With no tick pending, mouseMove must decide by the clock alone.
    b.moveReady = false;
    now += 7.0;
    b.mouseMove (mouseEventAt (b, inBuilding, Mouse::none));
    EXPECT_FALSE (marks (T::Verse).hoverBlock) << "less than 8 ms since the last move";

    now += 1.0;
    b.mouseMove (mouseEventAt (b, inBuilding, Mouse::none));
    EXPECT_TRUE (marks (T::Verse).hoverBlock) << "8 ms later";

    // The move helper sets moveReady, so this move is handled whatever the clock says, and using
    // the tick clears it again.
    move (b, inBuilding.x, inBuilding.y);
    EXPECT_TRUE (marks (T::Verse).hoverBlock);
    EXPECT_FALSE (b.moveReady) << "the move used the tick";

    state->local.popupOpen = true;
    // A move to the sky would clear hoverBlock if it were handled; the flag staying set shows that
    // it was dropped.
    move (b, inSky.x, inSky.y);
    EXPECT_TRUE (marks (T::Verse).hoverBlock);
    state->local.popupOpen = false;

    state->local.collapsed = true;
    move (b, inSky.x, inSky.y);
    EXPECT_TRUE (marks (T::Verse).hoverBlock);
}

TEST_F (BlockComponentMouseTest, AHandleLeftBehindDoesNotTakeThePressAfterTheMouseReturns)
{
    auto& b = block (0);
    move (b, onBeginHandle.x, onBeginHandle.y);
    // The exit at column -5 happens while the begin handle is hovered.
    b.mouseExit (mouseEventAt (b, { -5.0f, 90.0f }, Mouse::none));

    // Back in at the label, pressed before any move was handled.
    b.mouseDown (mouseEventAt (b, onLabel, Mouse::left));
    EXPECT_TRUE (b.isLengthPopupOpen());
    b.mouseUp (mouseEventAt (b, onLabel, Mouse::none));
    // Dismisses the popup and runs the message loop so that it is gone before TearDown.
    closeMenus();
}

//==============================================================================
TEST_F (BlockComponentMouseTest, DraggingTheRoofSetsTheHeightsAsOneUndoStep)
{
    // Where the pointer takes hold: one of the two knobs, or the zone between them that moves the
    // whole roof.
    enum Grip { leftKnob, rightKnob, zone };

    struct Case
    {
        const char* what;
        Block::Height start;
        Grip grip;
        float dragToY;
        Block::Height expected;
    };

    // v(y) = int ((1 - (y + 5 - 20) / 80) * 7 + 0.5): row 38 is 5, row 0 is 8, row 100 is 0.
    const Case cases[] = {
        { "the left knob alone", { 3, 3 }, leftKnob, 38.0f, { 5, 3 } },
        { "the right knob alone", { 3, 3 }, rightKnob, 38.0f, { 3, 5 } },
        { "a knob stops at 7", { 3, 3 }, leftKnob, 0.0f, { 7, 3 } },
        { "a knob stops at 1", { 3, 3 }, rightKnob, 130.0f, { 3, 1 } },
        { "the zone moves a flat roof", { 3, 3 }, zone, 38.0f, { 5, 5 } },
        { "the zone keeps a rising slope", { 6, 7 }, zone, 38.0f, { 5, 6 } },
        { "the zone keeps a falling slope", { 3, 2 }, zone, 38.0f, { 5, 4 } },
        { "a steep roof is centred on the pointer", { 2, 6 }, zone, 38.0f, { 3, 7 } },
        { "a steep falling roof too", { 6, 2 }, zone, 38.0f, { 7, 3 } },
        { "each wall stops at 1", { 2, 6 }, zone, 100.0f, { 1, 2 } },
        { "each wall stops at 7", { 6, 7 }, zone, 0.0f, { 7, 7 } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        load ({ T::Verse, T::Chorus, T::Verse });
        song().blocks[0].height = c.start;
        makeRow();

        // Just above the roof: on a knob, or in the zone between them.
        const auto roofAt = [] (float h) { return 100.0f - h / 7.0f * 80.0f; };
        // Knob grips sit 5 pixels in from each side and 6 rows above that wall's roof. The zone
        // grip is mid-width, 8 rows above the mean roof. For heights 3 and 3 the roof is at row
        // 100 - 3 / 7 × 80 = 65.7, so a knob grip is at row 59.7.
        const auto grip = c.grip == leftKnob    ? juce::Point<float> (5.0f, roofAt ((float) c.start.left) - 6.0f)
                          : c.grip == rightKnob ? juce::Point<float> (195.0f, roofAt ((float) c.start.right) - 6.0f)
                                                : juce::Point<float> (100.0f, roofAt ((float) (c.start.left + c.start.right) / 2.0f) - 8.0f);
        auto& b = block (0);

        move (b, grip.x, grip.y);
        ASSERT_TRUE (marks (T::Verse).hoverSliders);
        ASSERT_EQ (marks (T::Verse).hoverLeftKnob, c.grip == leftKnob);
        ASSERT_EQ (marks (T::Verse).hoverRightKnob, c.grip == rightKnob);
        press (b, grip.x, grip.y);
        // Dragging in two steps writes the heights more than once during one gesture, so the undo
        // checks show that the steps still merge into one.
        drag (b, grip.x, (grip.y + c.dragToY) / 2.0f);
        // By the formula above, row 130 gives int ((1 - 115 / 80) × 7 + 0.5) = int (-2.56) = -2,
        // which the knob clamps to 1. Row 0 gives 8, which is clamped to 7.
        drag (b, grip.x, c.dragToY);

        // Written into the song while the mouse is still down, but not yet a step of the history.
        EXPECT_EQ (song().blocks[0].height, c.expected);
        EXPECT_EQ (song().blocks[2].height, Block::defaultHeight (T::Verse)) << "only this block";
        EXPECT_TRUE (song().modified);
        // While the button is held, the change sits in the song with no history step yet.
        EXPECT_FALSE (state->canUndo());
        EXPECT_EQ (b.getLeftSlider().value, c.expected.left);
        EXPECT_EQ (b.getRightSlider().value, c.expected.right);

        release (b, grip.x, c.dragToY);
        // The release records the whole drag as a single step.
        EXPECT_EQ (state->getUndoDescription(), "Change Shape");

        // After the undo there is no earlier step, so nothing else was pushed during the drag.
        state->undo();
        EXPECT_EQ (song().blocks[0].height, c.start) << "one undo takes back the whole drag";
        EXPECT_FALSE (state->canUndo());

        state->redo();
        EXPECT_EQ (song().blocks[0].height, c.expected);
    }
}

// With no drag between press and release, the heights are never written, so neither the history
// nor the modified flag changes.
TEST_F (BlockComponentMouseTest, APressAndReleaseOnAKnobWithoutMovingLeavesNoStep)
{
    auto& b = block (0);
    move (b, onLeftKnob.x, onLeftKnob.y);
    press (b, onLeftKnob.x, onLeftKnob.y);
    release (b, onLeftKnob.x, onLeftKnob.y);

    EXPECT_FALSE (state->canUndo());
    EXPECT_FALSE (song().modified);
}
