// SPDX-License-Identifier: GPL-3.0-or-later
#include "editor/MuteCurtain.h"

#include "MouseEvents.h"
#include "services/Callbacks.h"

#include "support/StateFixture.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace
{
/** A curtain of 400 x 100 pixels over a song of 40 bars: ten pixels a bar.
    Its handles hang 24 pixels from the top edge, their tips 12 pixels inside. */
class MuteCurtainTest : public StateFixture
{
protected:
    // Each test starts from a 40-bar song. On the 400-pixel curtain that gives ten pixels a bar,
    // which every pixel position below relies on.
    void SetUp() override
    {
        StateFixture::SetUp();
        loadSong (40);
    }

    /** A song of bars bars (even, at most 64) that reaches every open editor. */
    void loadSong (int bars)
    {
        // Every block is a two-bar verse, so bars / 2 blocks make bars bars. For example, 40 gives
        // 20 verses. An odd count loses a bar to the integer division, and the assertion below
        // then fails.
        const std::vector<Block::Type> types (static_cast<size_t> (bars / 2), Block::Type::Verse);
        const std::vector<Length> lengths (Block::numTypes, Length::Two);
        state->global->fromKey (Arrangement ("Test", Genre::PopRockDisco, types, lengths).encryptRAW ({}));
        ASSERT_EQ (state->global->current.totalBars(), bars);
        // Curtains that already exist only learn the new length through this callback. The shrink
        // and grow cases build the curtain before reloading the song.
        state->global->callbacks.trigger (Callbacks::Global::arrangement);
    }

    void setMask (const MuteMask& mask)
    {
        // The mask is stored first and announced after. Any curtain reacting to the callback then
        // reads the new value.
        state->local.bigMuteMask.store (mask);
        state->local.callbacks.trigger (Callbacks::Local::muteCurtain);
    }

    std::unique_ptr<Components::MuteCurtain> makeCurtain()
    {
        auto curtain = std::make_unique<Components::MuteCurtain> (*state);
        // The 400 × 100 size sets the scale of ten pixels a bar for the 40-bar song. It also puts
        // the veil checks at y 80 below the handles.
        curtain->setSize (400, 100);
        return curtain;
    }

    /** A point on a handle, near its upright side. */
    static juce::Point<float> on (const Components::MuteHandle& handle)
    {
        // Both points sit 3 pixels in from the handle's upright side. The begin triangle has its
        // upright on the left and the end triangle on the right. For a mask of 10 to 30, the begin
        // bounds start at 100, giving 103. The end bounds span 288 to 300, giving 288 + 9 = 297.
        return handle.path.getBounds().getCentre().withX (handle.path.getBounds().getX() + (handle.isBegin ? 3.0f : 9.0f));
    }

    /** Grabs a handle and drags it to x. */
    static void drag (Components::MuteCurtain& curtain, Components::MuteHandle& handle, float x)
    {
        const auto start = on (handle);
        // The pointer moves onto the handle before the press, as a real mouse would. The
        // ADragGoesOn test shows that a press away from any handle moves nothing.
        curtain.mouseMove (mouseEventAt (curtain, start, Mouse::none));
        curtain.mouseDown (mouseEventAt (curtain, start, Mouse::left));
        curtain.mouseDrag (mouseEventAt (curtain, { x, start.y }, Mouse::left));
        // The release carries no buttons and ends the drag. Later drag events then change nothing.
        curtain.mouseUp (mouseEventAt (curtain, { x, start.y }, Mouse::none));
    }

    static juce::Image render (Components::MuteCurtain& curtain)
    {
        // The image starts fully transparent and only the curtain's own paint goes on it. Any
        // pixel the curtain leaves alone therefore equals clear.
        juce::Image image (juce::Image::ARGB, curtain.getWidth(), curtain.getHeight(), true);
        juce::Graphics g (image);
        curtain.paint (g);
        return image;
    }

    /** The pixel shows the colour (to rounding). */
    static bool shows (const juce::Image& image, int x, int y, juce::Colour colour)
    {
        const auto pixel = image.getPixelAt (x, y);
        // Each channel, alpha included, may differ by up to 2. This absorbs rounding from
        // premultiplied alpha and antialiasing.
        auto near = [] (int a, int b) { return std::abs (a - b) <= 2; };

        return near (pixel.getAlpha(), colour.getAlpha()) && near (pixel.getRed(), colour.getRed())
            && near (pixel.getGreen(), colour.getGreen()) && near (pixel.getBlue(), colour.getBlue());
    }

    // A default juce::Colour is transparent black, the colour of an untouched pixel in render's
    // image.
    const juce::Colour clear {};
};
} // namespace

TEST_F (MuteCurtainTest, TheHandlesShowTheMaskOnTheCurrentSong)
{
    struct Case
    {
        const char* what;
        MuteMask mask;
        int songBars;
        double begin, end;
    };

    // The begin is kept and the end keeps its distance from the song's end, within these bounds:
    // begin stays below the bar count, and end at least one bar above begin. Shrunk from 40 to 20
    // bars, 10 to 30 becomes 10 to 11. Grown to 60, the end moves from 30 to 60 − 10 = 50. On 10
    // bars, begin 19 is pulled to 9 and end 20 to 10.
    const Case cases[] = {
        { "a fresh mask: the whole song", {}, 40, 0, 40 },
        { "drawn on this song", { false, 10, 30, 40 }, 40, 10, 30 },
        { "the song shrank: one bar stays audible", { false, 10, 30, 40 }, 20, 10, 11 },
        { "the song grew: the end keeps its distance from the end", { false, 10, 30, 40 }, 60, 10, 50 },
        { "a begin beyond the shrunk song stays inside it", { false, 19, 20, 40 }, 10, 9, 10 },
        { "muted or not, the edges are the same", { true, 4, 8, 40 }, 40, 4, 8 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        // Each case draws its mask against a 40-bar song. Only afterwards does the song take the
        // case's length.
        loadSong (40);
        auto curtain = makeCurtain();
        setMask (c.mask);
        loadSong (c.songBars); // as when another editor changed a length

        // Handle values are whole bars, so exact comparison of the doubles holds.
        EXPECT_EQ (curtain->beginHandle.value, c.begin);
        EXPECT_EQ (curtain->endHandle.value, c.end);

        // Showing the mask never rewrites it.
        EXPECT_EQ (state->local.bigMuteMask.load(), c.mask);
    }
}

TEST_F (MuteCurtainTest, TheSongOutsideTheHandlesIsVeiled)
{
    auto curtain = makeCurtain();
    // The veil, resting handle and hovered handle use colour slots 2, 3 and 10.
    const auto veil = slot (2), rest = slot (3), hovered = slot (10);

    // A fresh mask: nothing veiled, the handles at the two ends.
    auto image = render (*curtain);
    // At y 80 only the veils and the hover line can appear. The handle tips lie at y 12, so a
    // fresh mask puts the triangles at x 3 and x 396.
    EXPECT_TRUE (shows (image, 1, 80, clear));
    EXPECT_TRUE (shows (image, 200, 80, clear));
    EXPECT_TRUE (shows (image, 398, 80, clear));
    EXPECT_TRUE (shows (image, 3, 12, rest));
    EXPECT_TRUE (shows (image, 396, 12, rest));

    setMask ({ false, 10, 30, 40 });
    image = render (*curtain);

    // The begin edge is at bar 10, pixel 100. Pixels 99 and 100 are skipped, since antialiasing
    // may blend them.
    for (auto x : { 0, 50, 98 })
        EXPECT_TRUE (shows (image, x, 80, veil)) << x;

    for (auto x : { 101, 200, 298 })
        EXPECT_TRUE (shows (image, x, 80, clear)) << x;

    // The end edge is at bar 30, pixel 300, so the veil starts just after it.
    for (auto x : { 301, 350, 399 })
        EXPECT_TRUE (shows (image, x, 80, veil)) << x;

    // Each triangle hangs inside the audible part, upright side on its edge.
    EXPECT_TRUE (shows (image, 103, 12, rest));
    EXPECT_TRUE (shows (image, 297, 12, rest));
    // A triangle is 12 pixels wide, from 100 to 112 and from 288 to 300. Pixels 115 and 285
    // therefore fall between the two triangles.
    EXPECT_TRUE (shows (image, 115, 12, clear));
    EXPECT_TRUE (shows (image, 285, 12, clear));

    // The handle under the mouse lights up, with a line down the whole curtain.
    curtain->mouseMove (mouseEventAt (*curtain, on (curtain->beginHandle), Mouse::none));
    image = render (*curtain);
    EXPECT_TRUE (shows (image, 103, 12, hovered));
    // The hover line runs the full height at the begin edge, x 100. The end handle stays at rest
    // and draws no line at x 300.
    EXPECT_TRUE (shows (image, 100, 80, hovered));
    EXPECT_TRUE (shows (image, 297, 12, rest));
    EXPECT_FALSE (shows (image, 300, 80, hovered));

    // Collapsed: the veils stay, the handles go.
    state->local.collapsed = true;
    // No callback follows the change to collapsed, so the curtain must read the flag when it
    // paints.
    image = render (*curtain);
    EXPECT_TRUE (shows (image, 50, 80, veil));
    EXPECT_TRUE (shows (image, 350, 80, veil));
    EXPECT_TRUE (shows (image, 103, 12, clear));
    EXPECT_TRUE (shows (image, 297, 12, clear));
    EXPECT_TRUE (shows (image, 100, 80, clear));
}

TEST_F (MuteCurtainTest, DraggingAHandleWritesWholeBarsOfThisInstancesMask)
{
    struct Case
    {
        const char* what;
        MuteMask before;
        bool beginHandle;
        float x;
        MuteMask after;
    };

    // Ten pixels a bar; the pointer goes to the nearest whole bar.
    const Case cases[] = {
        { "begin to the nearest bar", { false, 10, 30, 40 }, true, 154.0f, { false, 15, 30, 40 } },
        { "half way rounds up", { false, 10, 30, 40 }, true, 125.0f, { false, 13, 30, 40 } },
        { "begin past the left edge", { false, 10, 30, 40 }, true, -50.0f, { false, 0, 30, 40 } },
        { "begin past the right edge stops at 39 and pushes the end", {}, true, 450.0f, { false, 39, 40, 40 } },
        { "begin onto the end pushes the end", { false, 10, 30, 40 }, true, 350.0f, { false, 35, 36, 40 } },
        { "end onto the begin pushes the begin", { false, 10, 30, 40 }, false, 100.0f, { false, 9, 10, 40 } },
        { "end past the left edge stops at 1", { false, 10, 30, 40 }, false, -50.0f, { false, 0, 1, 40 } },
        { "end past the right edge", { false, 10, 30, 40 }, false, 450.0f, { false, 10, 40, 40 } },
        { "a muted mask stays muted", { true, 10, 30, 40 }, false, 250.0f, { true, 10, 25, 40 } },
        { "a mask drawn on another song is written on this one", { false, 10, 30, 20 }, true, 200.0f, { false, 20, 40, 40 } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        // Every case uses a fresh curtain. The mask is set after construction, as in the showing
        // test.
        auto curtain = makeCurtain();
        setMask (c.before);

        int heard = 0;
        Taskel::ScopeTrackedFunctions::FunctionScope<void()> scope;
        // The counter proves one drag announces the mask exactly once, though it has a press, a
        // step and a release.
        state->local.callbacks.add (Callbacks::Local::muteCurtain, &scope, [&heard] { ++heard; });

        drag (*curtain, c.beginHandle ? curtain->beginHandle : curtain->endHandle, c.x);

        EXPECT_EQ (state->local.bigMuteMask.load(), c.after);
        // The dragging curtain's handles must agree with what it wrote to the shared mask.
        EXPECT_EQ (curtain->beginHandle.value, c.after.begin);
        EXPECT_EQ (curtain->endHandle.value, c.after.end);
        EXPECT_EQ (heard, 1);
    }
}

TEST_F (MuteCurtainTest, ADragStepReachesTheOtherCurtainsOfThisInstanceOnly)
{
    // A second State stands for another plugin instance, with its own local mask.
    State otherInstance;
    const auto otherMask = otherInstance.local.bigMuteMask.load();
    auto curtain = makeCurtain();
    Components::MuteCurtain sameInstance (*state), other (otherInstance);
    sameInstance.setSize (400, 100);
    other.setSize (400, 100);

    const auto start = on (curtain->beginHandle);
    curtain->mouseMove (mouseEventAt (*curtain, start, Mouse::none));
    curtain->mouseDown (mouseEventAt (*curtain, start, Mouse::left));
    // The drag is never released. A single drag step must already reach the other curtain on the
    // same state: x 120 is bar 12.
    curtain->mouseDrag (mouseEventAt (*curtain, { 120.0f, start.y }, Mouse::left));

    EXPECT_EQ (sameInstance.beginHandle.value, 12.0);
    // A fresh mask begins at 0. The other instance's curtain and mask must not move.
    EXPECT_EQ (other.beginHandle.value, 0.0);
    EXPECT_EQ (otherInstance.local.bigMuteMask.load(), otherMask);
}

TEST_F (MuteCurtainTest, ADragGoesOnOutsideTheCurtainAndEndsWithTheRelease)
{
    auto curtain = makeCurtain();
    setMask ({ false, 10, 30, 40 });
    const auto start = on (curtain->endHandle);

    curtain->mouseMove (mouseEventAt (*curtain, start, Mouse::none));
    curtain->mouseDown (mouseEventAt (*curtain, start, Mouse::left));
    // The pointer leaves the curtain downward, at y 150, while the button is held. The drag must
    // survive the exit.
    curtain->mouseExit (mouseEventAt (*curtain, { 200.0f, 150.0f }, Mouse::left));
    curtain->mouseDrag (mouseEventAt (*curtain, { 200.0f, 150.0f }, Mouse::left));
    // Only x counts: x 200 puts the end at bar 20, despite the pointer being below the curtain.
    EXPECT_EQ (curtain->endHandle.value, 20.0);

    curtain->mouseUp (mouseEventAt (*curtain, { 200.0f, 150.0f }, Mouse::none));
    // This drag event after the release finds no handle held, so the end stays at 20.
    curtain->mouseDrag (mouseEventAt (*curtain, { 250.0f, 12.0f }, Mouse::left));
    EXPECT_EQ (curtain->endHandle.value, 20.0);

    // A press anywhere but on a handle moves nothing.
    curtain->mouseMove (mouseEventAt (*curtain, { 150.0f, 80.0f }, Mouse::none));
    curtain->mouseDown (mouseEventAt (*curtain, { 150.0f, 80.0f }, Mouse::left));
    curtain->mouseDrag (mouseEventAt (*curtain, { 50.0f, 80.0f }, Mouse::left));
    // A press in the audible part, away from the handles, leaves the 10 to 20 mask as the released
    // drag wrote it.
    EXPECT_EQ (state->local.bigMuteMask.load(), (MuteMask { false, 10, 20, 40 }));
}

TEST_F (MuteCurtainTest, OnlyTheHandlesTakeTheMouseFromTheBlocksBelow)
{
    // The main window's arrangement: the block row below, the curtain over it.
    juce::Component window, blocks;
    auto curtain = makeCurtain();
    window.setSize (400, 100);
    window.setVisible (true);
    blocks.setBounds (window.getLocalBounds());
    window.addAndMakeVisible (blocks);
    // The curtain is added after the blocks, so it is on top and is asked first when hit-testing.
    window.addAndMakeVisible (*curtain);
    setMask ({ false, 10, 30, 40 });

    struct Case
    {
        const char* what;
        juce::Point<int> point;
        bool collapsed;
        const juce::Component* expected;
    };

    // Only the triangles near the top claim the mouse. Even the handle's column at y 60 lets
    // clicks through. A collapsed curtain claims no point at all.
    const Case cases[] = {
        { "the veil before the begin", { 50, 12 }, false, &blocks },
        { "the veil after the end", { 350, 12 }, false, &blocks },
        { "the audible part", { 200, 12 }, false, &blocks },
        { "below the begin handle", { 103, 60 }, false, &blocks },
        { "the begin handle", { 103, 12 }, false, curtain.get() },
        { "the end handle", { 297, 12 }, false, curtain.get() },
        { "the begin handle, collapsed", { 103, 12 }, true, &blocks },
        { "the end handle, collapsed", { 297, 12 }, true, &blocks },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        state->local.collapsed = c.collapsed;
        // Collapsed is changed without any callback, so the curtain must check it at hit-test
        // time.
        EXPECT_EQ (window.getComponentAt (c.point), c.expected);
    }
}

TEST_F (MuteCurtainTest, TheHandlesExplainThemselvesWhileHelpTextsAreOn)
{
    auto curtain = makeCurtain();
    setMask ({ false, 10, 30, 40 });

    // The tooltip window asks whatever component lies under the mouse.
    auto* client = dynamic_cast<juce::TooltipClient*> (curtain.get());
    // The tooltip window only asks components that are TooltipClients. Without that base class the
    // curtain would never show help.
    ASSERT_NE (client, nullptr);

    const juce::String beginHelp (Components::MuteCurtain::beginHelp), endHelp (Components::MuteCurtain::endHelp);
    EXPECT_TRUE (beginHelp.containsIgnoreCase ("drag"));
    EXPECT_NE (beginHelp, endHelp);

    struct Case
    {
        const char* what;
        juce::Point<float> mouse;
        bool showHelp;
        juce::String expected;
    };

    // Help appears only over a handle and only while the showhelp setting is on. In every other
    // case the tooltip is empty.
    const Case cases[] {
        { "on the begin handle", on (curtain->beginHandle), true, beginHelp },
        { "on the end handle", on (curtain->endHandle), true, endHelp },
        { "between the handles", { 200.0f, 12.0f }, true, {} },
        { "on the begin handle, help texts off", on (curtain->beginHandle), false, {} },
        { "on the end handle, help texts off", on (curtain->endHandle), false, {} },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        state->global->setSetting (state->global->showhelp, c.showHelp);
        // The tooltip depends on which handle the last mouse move found, so the move comes before
        // the question.
        curtain->mouseMove (mouseEventAt (*curtain, c.mouse, Mouse::none));
        EXPECT_EQ (client->getTooltip(), c.expected);
    }
}
