// SPDX-License-Identifier: GPL-3.0-or-later
#include "editor/PositionMarker.h"
#include "editor/SideBars.h"

#include "MouseEvents.h"
#include "services/Callbacks.h"

#include "support/StateFixture.h"

#include <gtest/gtest.h>

namespace
{
// Fixture for the side bar tests: StateFixture supplies `state`, and the DawInfo below stands in
// for what the host reports to the bars and the position marker.
class SideBarsTest : public StateFixture
{
protected:
    // Sends a press and then a release to the button, so it sees a whole click; the release drops
    // the mouse-button flags, as a real release event carries no pressed button, while keeping
    // shift.
    void click (Components::Button& button, juce::ModifierKeys mods)
    {
        button.mouseDown (mouseEventOn (button, mods));
        button.mouseUp (mouseEventOn (button, mods.withoutMouseButtons()));
    }

    // The bars and the marker read bpm, meter and position from this object when asked, so a test
    // may change it at any time before it checks.
    DawInfo dawInfo;
};
} // namespace

TEST_F (SideBarsTest, ThePaletteButtonSitsInTheBottomSquare)
{
    Components::LeftBar bar (*state);
    bar.setBounds (0, 0, 40, 180);
    // In a 40 by 180 bar the bottom square is y 140 to 180; a 24 by 24 button centred in it lands
    // at x (40 - 24) / 2 = 8 and y 140 + 8 = 148.
    EXPECT_EQ (bar.paletteButton.getBounds(), juce::Rectangle<int> (8, 148, 24, 24));
    ASSERT_NE (bar.paletteButton.normalDrawable, nullptr);
}

TEST_F (SideBarsTest, ThePaletteRotatesTheHueOfThisInstanceOnly)
{
    // A second State, never touched, shows that the hue change stays in `state` and leaves other
    // instances' colours alone.
    State other;
    Components::LeftBar bar (*state);
    bar.setBounds (0, 0, 40, 180);
    const auto base = state->local.theme.baseColours[8].colour;

    // A left click steps the hue back one eighth and wraps: 0 - 0.125 gives 0.875. Two right
    // clicks step forward, 0.875 to 1.0 (wrapped to 0) to 0.125.
    click (bar.paletteButton, Mouse::left);
    EXPECT_FLOAT_EQ (state->local.hue, 0.875f);
    EXPECT_NE (state->local.theme.colours[8].colour, base);
    EXPECT_EQ (other.local.theme.colours[8].colour, base);

    click (bar.paletteButton, Mouse::right);
    click (bar.paletteButton, Mouse::right);
    EXPECT_FLOAT_EQ (state->local.hue, 0.125f);

    // Seven more forward steps take 0.125 to 1.0, which wraps to 0, so slot 8 is back to its base
    // colour.
    for (int i = 0; i < 7; ++i)
        click (bar.paletteButton, Mouse::right);

    EXPECT_FLOAT_EQ (state->local.hue, 0.0f);
    EXPECT_EQ (state->local.theme.colours[8].colour, base);

    // Shift and left click toggles the use of the base colours instead of rotating the hue.
    click (bar.paletteButton, Mouse::shiftLeft);
    EXPECT_TRUE (state->local.theme.useBaseColours);
    click (bar.paletteButton, Mouse::shiftLeft);
    EXPECT_FALSE (state->local.theme.useBaseColours);
}

TEST_F (SideBarsTest, PlayingTime)
{
    // Four quarter notes a bar by default: 60 bars are 240 beats, at 120 bpm 120 s, "2:00"; at 100
    // bpm 144 s, "2:24"; 104 bars are 416 beats, 208 s; 1 bar is 4 beats, 2 s.
    EXPECT_EQ (Components::RightBar::playingTime (60, 120.0), "2:00");
    EXPECT_EQ (Components::RightBar::playingTime (60, 100.0), "2:24");
    EXPECT_EQ (Components::RightBar::playingTime (104, 120.0), "3:28");
    EXPECT_EQ (Components::RightBar::playingTime (1, 120.0), "0:02");
}

TEST_F (SideBarsTest, PlayingTimeInBarsOfTheHostsMeter)
{
    // The third argument is quarter notes per bar: 60 × 3 = 180 quarters at 120 bpm is 90 s; 60 ×
    // 3.5 = 210 gives 105 s; 60 × 6 = 360 gives 180 s.
    EXPECT_EQ (Components::RightBar::playingTime (60, 120.0, 3.0), "1:30");  // 3/4 or 6/8
    EXPECT_EQ (Components::RightBar::playingTime (60, 120.0, 3.5), "1:45");  // 7/8
    EXPECT_EQ (Components::RightBar::playingTime (60, 120.0, 6.0), "3:00");  // 12/8

    // The time the bar shows is in the meter the instance last saw.
    Components::RightBar bar (*state, dawInfo);
    // Two chorus blocks, with every block type at Thirtytwo bars, make a 64-bar song.
    state->global->setArrangement (*Arrangement ("Sixty", Genre::PopRockDisco, { Block::Type::Chorus, Block::Type::Chorus },
                                                 std::vector<Length> (Block::numTypes, Length::Thirtytwo)).encrypt());
    dawInfo.bpm = 120.0;
    dawInfo.meter = Meter { 3, 4 };
    // currentTime reads the song from the global state and bpm and meter from dawInfo at the
    // moment of the call: 64 × 3 = 192 quarters at 120 bpm is 96 s.
    EXPECT_EQ (bar.currentTime(), "1:36"); // 64 bars of 3 quarter notes
}

TEST_F (SideBarsTest, TheCollapseButtonSitsInTheTopSquare)
{
    Components::RightBar bar (*state, dawInfo);
    bar.setBounds (0, 0, 40, 180);
    // The top square is y 0 to 40; the 24 by 12 button is centred in it, at x 8 and y (40 - 12) /
    // 2 = 14.
    EXPECT_EQ (bar.collapseButton.getBounds(), juce::Rectangle<int> (8, 14, 24, 12));
}

TEST_F (SideBarsTest, CollapsingTellsEveryEditorWhenTheyMoveTogether)
{
    Components::RightBar bar (*state, dawInfo);
    juce::StringArray heard;
    Taskel::ScopeTrackedFunctions::FunctionScope<void()> scope;

    // Each global callback records its own id string, so the order in which they fire shows up in
    // `heard`; `scope` ties the registrations to this test.
    for (const auto* id : { &Callbacks::Global::collapse, &Callbacks::Global::expand, &Callbacks::Global::resize })
        state->global->callbacks.add (*id, &scope, [&heard, id] { heard.add (id->toString()); });

    state->local.callbacks.add (Callbacks::Local::collapsed, &scope, [&heard] { heard.add ("local"); });

    // With guisync at the fixture's setting, collapsing goes through the global Collapse callback
    // and the local one stays silent; Resize follows.
    bar.toggleCollapsed();
    EXPECT_TRUE (state->local.collapsed);
    EXPECT_EQ (heard, juce::StringArray ({ "Collapse", "Resize" }));

    heard.clear();
    // With guisync off, only this instance is told (the local callback), and then the global
    // Resize still fires.
    state->global->setSetting (state->global->guisync, false);
    bar.toggleCollapsed();
    EXPECT_FALSE (state->local.collapsed);
    EXPECT_EQ (heard, juce::StringArray ({ "local", "Resize" }));
}

TEST_F (SideBarsTest, ThePositionMarkerStraddlesThePlayPosition)
{
    // 200 pixels over 100 bars is 2 pixels a bar; the marker is drawn 4 pixels wide, centred on
    // the play position.
    Components::PositionMarker marker (dawInfo);
    marker.setBounds (0, 0, 200, 50);
    marker.totalBars = 100;

    // Paints the marker into a transparent image and returns the x positions on the middle row
    // whose red is above 100.
    auto redColumns = [&marker]
    {
        juce::Image image (juce::Image::ARGB, 200, 50, true);
        juce::Graphics g (image);
        marker.paint (g);

        juce::Array<int> columns;

        for (int x = 0; x < 200; ++x)
            if (image.getPixelAt (x, 25).getRed() > 100)
                columns.add (x);

        return columns;
    };

    dawInfo.globalInfo->position = 0.0;
    // The marker paints the position it last took in followPosition, so each new position needs
    // this call before painting. At bar 0 the marker spans x -2 to 1, which clips to 0 and 1; at
    // bar 50 it spans 98 to 101.
    marker.followPosition();
    EXPECT_EQ (redColumns(), juce::Array<int> ({ 0, 1 })); // only the right half is inside

    dawInfo.globalInfo->position = 50.0;
    marker.followPosition();
    EXPECT_EQ (redColumns(), juce::Array<int> ({ 98, 99, 100, 101 }));

    dawInfo.globalInfo->position = 100.0;
    marker.followPosition();
    EXPECT_EQ (redColumns(), juce::Array<int> ({ 198, 199 }));
}
