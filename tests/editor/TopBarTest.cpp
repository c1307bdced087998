// SPDX-License-Identifier: GPL-3.0-or-later
#include "editor/bars/TopBar.h"
#include "plugin/DawInfo.h"
#include "services/CacheFile.h"

#include "MouseEvents.h"
#include "support/ColourChecks.h"
#include "support/StateFixture.h"

#include <gtest/gtest.h>

using namespace Components;

namespace
{
// Builds a TopBar whose menu and link opening are replaced by recorders, so no real popup or
// browser is used and each test closes the menu itself.
class TopBarTest : public StateFixture
{
protected:
    void SetUp() override
    {
        StateFixture::SetUp();
        // The about and confirmation windows are made before the bar, which takes references to
        // both.
        about = std::make_unique<AboutWindow> (*state);
        confirmation = std::make_unique<ConfirmationWindow> (*state);
        makeBar();
    }

    void TearDown() override
    {
        // The bar is destroyed first, in reverse order of construction, because it refers to the
        // windows and to the state.
        bar.reset();
        confirmation.reset();
        about.reset();
        StateFixture::TearDown();
    }

    void makeBar()
    {
        bar = std::make_unique<TopBar> (*state, *confirmation, dawInfo, *about);
        // Records every menu and its options and keeps the completion callback; a test calls
        // `closeMenu` with an item id to finish the menu, or 0 to dismiss it.
        bar->showMenu = [this] (juce::PopupMenu& menu, const juce::PopupMenu::Options& options, std::function<void (int)> done)
        {
            shownMenus.push_back (menu);
            shownOptions.push_back (options);
            closeMenu = std::move (done);
        };
        bar->menuContext.openUrl = [this] (const juce::URL& url) { openedUrls.add (url.toString (true)); };
    }

    // Only mouseDown is sent; the bar opens its menu on the press.
    void click (juce::Point<float> p) { bar->mouseDown (mouseEventAt (*bar, p, Mouse::left)); }

    DawInfo dawInfo;
    std::unique_ptr<AboutWindow> about;
    std::unique_ptr<ConfirmationWindow> confirmation;
    std::unique_ptr<TopBar> bar;
    std::vector<juce::PopupMenu> shownMenus;
    std::vector<juce::PopupMenu::Options> shownOptions;
    std::function<void (int)> closeMenu;
    juce::StringArray openedUrls;
};

// A plain fixture for TopBarBase tests that need no TopBar.
class TopBarBaseTest : public StateFixture {};

/** The smallest page bar. */
struct PageBar : public TopBarBase
{
    using TopBarBase::TopBarBase;
    // Registers nothing, so a PageBar does only what the test calls on it.
    void setupCallbacks() override {}
};
} // namespace

TEST_F (TopBarTest, LogoAreaAndPageBarsAtSeveralScales)
{
    struct Case
    {
        int w, h;
        double s;
        juce::Rectangle<float> logo;
        juce::Rectangle<int> pageBars;
    };

    // First row traced: the margin is 10 % of the height (10), the logo is 75 % of the height
    // tall, and it ends one margin from the right edge, 800 - 10 - 130 = 660; the page bars stop
    // one margin before it, at 650. The last three rows show the clamping: the page bars shrink to
    // width 0, and so does the logo when the margins alone exceed the bar.
    const std::vector<Case> cases {
        { 800, 100, 1.0, { 660, 10, 130, 75 }, { 0, 0, 650, 100 } },
        { 1070, 40, 1.0, { 924, 4, 142, 30 }, { 0, 0, 920, 40 } },
        { 802, 30, 0.75, { 693, 3, 106, 23 }, { 0, 0, 690, 30 } },
        { 1605, 60, 1.5, { 1386, 6, 213, 45 }, { 0, 0, 1380, 60 } },
        { 1336, 50, 1.25, { 1154, 5, 177, 38 }, { 0, 0, 1149, 50 } },
        { 100, 40, 1.0, { 4, 4, 92, 30 }, { 0, 0, 0, 40 } },   // narrower than the logo
        { 800, 0, 1.0, { 650, 0, 150, 0 }, { 0, 0, 650, 0 } }, // collapsed
        { 5, 100, 1.0, { 10, 10, 0, 75 }, { 0, 0, 0, 100 } },  // margins wider than the bar
    };

    for (const auto& c : cases)
    {
        setScale (c.s);
        bar->setSize (c.w, c.h);
        EXPECT_EQ (bar->getLogoArea(), c.logo) << c.w << "x" << c.h << " at " << c.s;
        EXPECT_EQ (bar->pageBarArea(), c.pageBars) << c.w << "x" << c.h << " at " << c.s;
        // The static form, given the same size and scale, must give the same rectangle as the
        // component.
        EXPECT_EQ (TopBar::logoAreaFor (c.w, c.h, static_cast<float> (c.s)), c.logo);
    }
}

TEST_F (TopBarTest, OnlyAClickOnTheLogoOpensTheMenu)
{
    // The logo spans x 660 to 790 and y 10 to 85, right and bottom edges excluded.
    bar->setSize (800, 100); // logo area (660, 10, 130, 75)

    // Points left of the logo (655 and 659.9), on its excluded right edge (790), just above it (y
    // 9) and on its excluded bottom edge (y 85) must open nothing.
    for (const auto p : { juce::Point<float> (100, 50), { 655, 50 }, { 659.9f, 50 }, { 790, 50 }, { 700, 9 }, { 700, 85 } })
    {
        click (p);
        EXPECT_TRUE (shownMenus.empty()) << p.toString();
        EXPECT_FALSE (state->local.popupOpen);
    }

    // The top-left corner is inside and so is the point just short of the bottom-right corner;
    // closing with 0 must clear popupOpen again.
    for (const auto p : { juce::Point<float> (660, 10), { 789.9f, 84.9f } })
    {
        click (p);
        EXPECT_TRUE (state->local.popupOpen) << p.toString();
        closeMenu (0);
        EXPECT_FALSE (state->local.popupOpen);
    }

    EXPECT_EQ (shownMenus.size(), 2u);
}

TEST_F (TopBarTest, MenuWidthAndItemHeightFollowTheScale)
{
    struct Case
    {
        double s;
        int barWidth, menuWidth, itemHeight;
    };

    // The menu is 180 and the items 20, both times the scale. At 1.25 that would be 225, wider
    // than the 200 bar, so the menu takes the bar's width instead.
    const std::vector<Case> cases {
        { 1.0, 800, 180, 20 },
        { 1.5, 800, 270, 30 },
        { 0.75, 800, 135, 15 },
        { 1.25, 200, 200, 25 }, // narrower than 225: the menu is as wide as the bar
    };

    for (const auto& c : cases)
    {
        setScale (c.s);
        bar->setBounds (50, 0, c.barWidth, 40);
        const auto options = bar->menuOptions();
        const auto screen = bar->getScreenBounds();

        EXPECT_EQ (options.getMinimumWidth(), c.menuWidth) << c.s;
        EXPECT_EQ (options.getStandardItemHeight(), c.itemHeight) << c.s;
        // The menu is aimed at a strip at the bar's right edge, as wide as the menu, and opens
        // downwards.
        EXPECT_EQ (options.getTargetScreenArea(), screen.withLeft (screen.getRight() - c.menuWidth)) << c.s;
        EXPECT_EQ (options.getPreferredPopupDirection(), juce::PopupMenu::Options::PopupDirection::downwards);
    }
}

TEST_F (TopBarTest, OpeningTakesTheReplyAndItsLinkOpensOnlyFromTheMessage)
{
    bar->setSize (800, 100);
    // A received reply counts as unread until the menu opens; opening marks it read and stores the
    // raw reply in the message setting.
    state->global->network.receiveReply ("<response><message>Hello</message><link>https://x.example/n</link></response>");
    ASSERT_TRUE (state->global->network.hasUnreadReply());

    click ({ 700, 50 });
    ASSERT_EQ (shownMenus.size(), 1u);
    EXPECT_FALSE (state->global->network.hasUnreadReply());
    EXPECT_EQ (state->global->getSetting (state->global->message).toString(),
               "<response><message>Hello</message><link>https://x.example/n</link></response>");

    // When a message is stored, the menu's first item is "Message".
    juce::PopupMenu::MenuItemIterator it (shownMenus[0]);
    ASSERT_TRUE (it.next());
    EXPECT_EQ (it.getItem().text, "Message");

    // A dismissed menu opens no link; only choosing the message item opens the link taken from the
    // reply.
    closeMenu (0);
    EXPECT_TRUE (openedUrls.isEmpty());

    click ({ 700, 50 });
    closeMenu (SettingsMenu::messageItemId);
    EXPECT_EQ (openedUrls, juce::StringArray ("https://x.example/n"));
}

TEST_F (TopBarTest, ADestroyedBarLeavesThePopupFlagAlone)
{
    bar->setSize (800, 100);
    click ({ 700, 50 });
    ASSERT_TRUE (state->local.popupOpen);

    // The copied callback outlives the bar. Run after the bar is gone, it must not clear a
    // popupOpen flag that something else set meanwhile.
    auto done = closeMenu;
    bar.reset();
    state->local.popupOpen = true; // a menu opened by another component meanwhile
    done (0);
    EXPECT_TRUE (state->local.popupOpen);
}

TEST_F (TopBarTest, HintShowsOverThePageBarsAndGoes)
{
    bar->setSize (800, 40);
    EXPECT_FALSE (bar->hint.isVisible());

    // With no feedback address, sendFeedback shows a hint that mentions the clipboard.
    bar->menuContext.feedbackAddress = {};
    SettingsMenu::sendFeedback (bar->menuContext);

    EXPECT_TRUE (bar->hint.isVisible());
    EXPECT_TRUE (bar->hint.getText().contains ("clipboard"));
    // The hint covers exactly the page bar area and lets clicks pass through to what lies under
    // it.
    EXPECT_EQ (bar->hint.getBounds(), bar->pageBarArea());
    bool self = true, children = true;
    bar->hint.getInterceptsMouseClicks (self, children);
    EXPECT_FALSE (self);

    bar->hint.hide();
    EXPECT_FALSE (bar->hint.isVisible());
}

TEST_F (TopBarTest, TheHomeBarsHintsShowOnTheHint)
{
    bar->setSize (800, 40);
    // Hints from the home bar appear in the top bar's own hint label.
    bar->homeBar.showHint ("Nothing written");

    EXPECT_TRUE (bar->hint.isVisible());
    EXPECT_EQ (bar->hint.getText(), "Nothing written");
}

TEST_F (TopBarBaseTest, DragMidiFileWritesTheSequenceInTicksIntoTheCacheAndDragsOnlyAWrittenFile)
{
    ConfirmationWindow confirmation (*state);
    DawInfo dawInfo;
    PageBar pageBar (*state, confirmation, dawInfo);
    std::vector<juce::StringArray> drags;
    // Records the files that would be dragged instead of starting a system drag.
    pageBar.dragFiles = [&] (const juce::StringArray& files) { drags.push_back (files); };

    // A chord of three notes at 2.5 bars and a high note after it.
    juce::MidiMessageSequence sequence;

    for (const auto note : { 60, 64, 67 })
    {
        // Timestamps are in bars of four quarter notes: at 960 ticks a quarter, 2.5 bars are 2.5 ×
        // 4 × 960 = 9600 ticks and 3.0 bars are 11520.
        sequence.addEvent (juce::MidiMessage::noteOn (1, note, juce::uint8 (127)).withTimeStamp (2.5));
        sequence.addEvent (juce::MidiMessage::noteOff (1, note, juce::uint8 (127)).withTimeStamp (3.0));
    }

    sequence.addEvent (juce::MidiMessage::noteOn (1, 84, juce::uint8 (127)).withTimeStamp (3.0));
    sequence.addEvent (juce::MidiMessage::noteOff (1, 84, juce::uint8 (127)).withTimeStamp (3.25));

    ASSERT_TRUE (pageBar.dragMidiFile (sequence, "Song Notes", false));

    // The file is named after the title, with ".mid", in the cache folder, and that full path is
    // what is dragged.
    const auto file = Cache::getDirectory().getChildFile ("Song Notes.mid");
    ASSERT_EQ (drags.size(), 1u);
    EXPECT_EQ (drags[0], juce::StringArray (file.getFullPathName()));

    juce::MidiFile midi;
    juce::FileInputStream in (file);
    ASSERT_TRUE (midi.readFrom (in));
    EXPECT_EQ (midi.getTimeFormat(), 960);
    ASSERT_EQ (midi.getNumTracks(), 1);

    juce::StringArray events;

    // Only the track name and the note-ons are collected; note-offs and other events are left out
    // of the comparison.
    for (const auto* event : *midi.getTrack (0))
    {
        const auto& m = event->message;

        if (m.isTrackNameEvent())
            events.add ("name " + m.getTextFromTextMetaEvent() + " @" + juce::String (m.getTimeStamp()));
        else if (m.isNoteOn())
            events.add ("on " + juce::String (m.getNoteNumber()) + " @" + juce::String (m.getTimeStamp()));
    }

    EXPECT_EQ (events, juce::StringArray ({ "name Song Notes @0", "on 60 @9600", "on 64 @9600", "on 67 @9600", "on 84 @11520" }));

    // A folder with contents stands where the file would go: no file, no drag.
    const auto blocker = Cache::getDirectory().getChildFile ("Blocked.mid");
    // A file inside "Blocked.mid" makes it a non-empty folder, so the MIDI file cannot be written
    // there; the call returns false and no second drag is recorded.
    ASSERT_TRUE (blocker.getChildFile ("inside").create().wasOk());
    EXPECT_FALSE (pageBar.dragMidiFile (sequence, "Blocked", false));
    EXPECT_EQ (drags.size(), 1u);
}

TEST_F (TopBarBaseTest, SetupBtnPaintsTheCaptionInTheThemeOfThePaintMoment)
{
    ConfirmationWindow confirmation (*state);
    DawInfo dawInfo;
    PageBar pageBar (*state, confirmation, dawInfo);
    Button button;

    // setupBtn makes the button a visible child of the page bar.
    pageBar.setupBtn (button, "Import");
    EXPECT_TRUE (button.isVisible());
    EXPECT_EQ (button.getParentComponent(), &pageBar);
    button.setSize (60, 30);

    // The face is read from the theme at each paint: a theme change needs no set-up.
    const auto centreOf = [&] (const Button::Painter& paint)
    {
        juce::Image image (juce::Image::ARGB, 60, 30, true);
        juce::Graphics g (image);
        paint (g, button);
        return image.getPixelAt (3, 27);
    };

    // The theme is changed without calling setupBtn again; each face must still match theme slots
    // 13, 14 and 15 of the theme current when it is painted.
    for (const Theme& theme : { Theme (Themes::Normal()), Theme (Themes::Modern()) })
    {
        state->setTheme (theme);
        EXPECT_TRUE (near (centreOf (button.paintNormal), slot (13))) << theme.name;
        EXPECT_TRUE (near (centreOf (button.paintHover), slot (14))) << theme.name;
        EXPECT_TRUE (near (centreOf (button.paintPressed), slot (15))) << theme.name;
    }
}
