// SPDX-License-Identifier: GPL-3.0-or-later
#include "editor/Button.h"

#include "MouseEvents.h"
#include "state/State.h"

#include <gtest/gtest.h>

namespace
{
// Counts per action, so each case can check that one gesture ran exactly the expected action and
// none of the others.
struct Clicks
{
    int click = 0, right = 0, shift = 0;
};

// A button with the given actions set, each counting into clicks.
void wire (Components::Button& button, Clicks& clicks, bool withClick, bool withRight, bool withShift)
{
    // Only the actions asked for are set and the rest stay empty, so a case can check what the
    // button does when, for example, a right click has no handler of its own.
    if (withClick)  button.onClick = [&clicks] { ++clicks.click; };
    if (withRight)  button.onRightClick = [&clicks] { ++clicks.right; };
    if (withShift)  button.onShiftClick = [&clicks] { ++clicks.shift; };
}

// Drives a whole gesture by calling the handlers directly, in the order the desktop would send
// them: enter, press, an optional leave, then release.
void press (Components::Button& button, juce::ModifierKeys mods, bool leaveBeforeRelease = false)
{
    button.mouseEnter (mouseEventOn (button, Mouse::none));
    button.mouseDown (mouseEventOn (button, mods));

    if (leaveBeforeRelease)
        button.mouseExit (mouseEventOn (button, Mouse::none));

    // The release carries the same modifier keys without the mouse buttons, as a real mouse-up
    // does, so shift is still held when the button decides what the release means.
    button.mouseUp (mouseEventOn (button, mods.withoutMouseButtons()));
}
} // namespace

TEST (Button, EachGestureRunsOneAction)
{
    struct Case
    {
        const char* what;
        bool onDown, withClick, withRight, withShift;
        juce::ModifierKeys mods;
        bool leave;
        int click, right, shift;
    };

    // Each row gives triggerOnDown, which actions exist, the modifiers, whether the pointer leaves
    // before release, and the expected counts. A shift click falls back to onClick when no shift
    // action is set. Leaving before release cancels a plain click but not a shift click. With
    // triggerOnDown the action runs on the press, so leaving afterwards changes nothing.
    const Case cases[] = {
        { "plain click", false, true, true, true, Mouse::left, false, 1, 0, 0 },
        { "right click", false, true, true, true, Mouse::right, false, 0, 1, 0 },
        { "shift click", false, true, true, true, Mouse::shiftLeft, false, 0, 0, 1 },
        { "only onClick ignores a right click", false, true, false, false, Mouse::right, false, 0, 0, 0 },
        { "only onRightClick ignores a plain click", false, false, true, false, Mouse::left, false, 0, 0, 0 },
        { "shift click without a shift action clicks", false, true, false, false, Mouse::shiftLeft, false, 1, 0, 0 },
        { "release after leaving runs nothing", false, true, true, false, Mouse::left, true, 0, 0, 0 },
        { "but a shift click still counts", false, true, true, true, Mouse::shiftLeft, true, 0, 0, 1 },
        { "on press: plain", true, true, true, true, Mouse::left, false, 1, 0, 0 },
        { "on press: right", true, true, true, false, Mouse::right, false, 0, 1, 0 },
        { "on press: right without onClick", true, false, true, false, Mouse::right, false, 0, 1, 0 },
        { "on press: right with only onClick", true, true, false, false, Mouse::right, false, 0, 0, 0 },
        { "on press, leaving changes nothing", true, true, false, false, Mouse::left, true, 1, 0, 0 },
    };

    for (const auto& c : cases)
    {
        // A fresh button for each case, so no press state or handler carries over from the case
        // before.
        Components::Button button;
        button.setBounds (0, 0, 40, 20);
        button.triggerOnDown = c.onDown;
        Clicks clicks;
        wire (button, clicks, c.withClick, c.withRight, c.withShift);

        press (button, c.mods, c.leave);

        EXPECT_EQ (clicks.click, c.click) << c.what;
        EXPECT_EQ (clicks.right, c.right) << c.what;
        EXPECT_EQ (clicks.shift, c.shift) << c.what;
    }
}

TEST (Button, PaintsTheLookOfItsState)
{
    Components::Button button;
    button.setBounds (0, 0, 10, 10);
    juce::String painted;

    button.paintNormal = [&] (juce::Graphics&, Components::Button&) { painted << "n"; };
    button.paintPressed = [&] (juce::Graphics&, Components::Button&) { painted << "p"; };

    juce::Image image (juce::Image::ARGB, 10, 10, true);
    juce::Graphics g (image);

    // States 0 to 3 are painted in turn: 0 and 1 with the normal painter, 2 and 3 with the pressed
    // one, which gives "nnpp".
    for (auto state : { 0, 1, 2, 3 })
    {
        button.buttonState = state;
        button.paint (g);
    }

    EXPECT_EQ (painted, "nnpp"); // no hover painter: the normal look stands in

    // Once a hover painter is set, state 1 uses it, which marks state 1 as the hover state.
    button.paintHover = [&] (juce::Graphics&, Components::Button&) { painted << "h"; };
    button.buttonState = 1;
    button.paint (g);
    EXPECT_EQ (painted, "nnpph");
}

TEST (Button, TheIconPainterStrokesItsPathInTheButtonTextColour)
{
    // The cache directory is removed before and after, so the State built below starts without
    // files from an earlier run and leaves none behind. The inner scope destroys that State and
    // the button before the second removal.
    Cache::getDirectory().deleteRecursively();

    {
        State state;
        Components::Button button;
        button.setBounds (0, 0, 40, 40);

        // A two-unit horizontal line around the origin; paintBtn scales it and centres it in the
        // button, as the centre pixels checked below show.
        juce::Path line;
        line.startNewSubPath (-1.0f, 0.0f);
        line.lineTo (1.0f, 0.0f);

        juce::Image image (juce::Image::ARGB, 40, 40, true);
        juce::Graphics g (image);
        // Colour 13 is passed as the face the button is filled with, and the border is expected in
        // colour 12.
        Components::paintBtn (g, button, state.local.theme.getColour (13), line, state);

        EXPECT_EQ (image.getPixelAt (0, 0), state.local.theme.getColour (12));   // border
        EXPECT_EQ (image.getPixelAt (5, 5), state.local.theme.getColour (13));   // face
        // The icon, centred: its 1.5-pixel stroke covers three quarters of the rows on either side of the centre.
        EXPECT_GT (image.getPixelAt (20, 20).getBrightness(), 0.75f);
        EXPECT_GT (image.getPixelAt (20, 19).getBrightness(), 0.75f);
        EXPECT_EQ (image.getPixelAt (5, 20), state.local.theme.getColour (13));  // 0.22 x h: it ends short of the border
    }

    Cache::getDirectory().deleteRecursively();
}
