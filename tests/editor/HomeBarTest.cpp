// SPDX-License-Identifier: GPL-3.0-or-later
#include "editor/bars/HomeBar.h"

#include "services/Callbacks.h"

#include "EditorRootFixture.h"
#include "MouseEvents.h"
#include "support/ColourChecks.h"
#include "support/MenuOutline.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

using namespace Components;

namespace juce
{
// Gives gtest a readable printout of juce rectangles and strings in failure messages; it finds
// these by argument-dependent lookup because they sit in namespace juce.
inline void PrintTo (const Rectangle<int>& r, std::ostream* os) { *os << r.toString(); }
inline void PrintTo (const String& s, std::ostream* os) { *os << s.quoted(); }
} // namespace juce

namespace
{
// Sends a press and a release at the same spot on the button, with the left button unless other
// modifiers are given, as a real click does.
void click (Button& button, juce::ModifierKeys mods = Mouse::left)
{
    const auto e = mouseEventOn (button, mods);
    button.mouseDown (e);
    button.mouseUp (e);
}

/** The home bar as the top bar holds it, with the editor's dialog beside it,
    on the real library of a user who has never run the program. */
class HomeBarTest : public HomeBarFixture
{
public:
    // Tests run against the bar and the confirmation dialog of the fixture; every helper below
    // drives them through the same entry points the user's input reaches.
    void SetUp() override
    {
        HomeBarFixture::SetUp();
        // Replaces the real popup with a recorder, so no menu opens during the test: each menu and
        // its options are kept, and the done callback is held so the test can close the menu with
        // an item id of its choice.
        bar->showMenu = [this] (juce::PopupMenu& menu, const juce::PopupMenu::Options& options, std::function<void (int)> done)
        {
            shownMenus.push_back (menu);
            shownOptions.push_back (options);
            closeMenu = std::move (done);
        };

        // Counts arrangement notifications; the registration lives as long as scope, so it ends
        // with the test object.
        state->global->callbacks.add (Callbacks::Global::arrangement, &scope, [this] { ++notified; });
    }


    Arrangement& current() { return state->global->current; }
    ComboBox& box() { return bar->arrangementBox; }

    // Names of the bar's rows in the bar's own order, which a search or rebuild may change.
    juce::StringArray rowNames() const
    {
        juce::StringArray names;

        for (int i = 0; i < static_cast<int> (bar->rows.size()); ++i)
            names.add (bar->rowName (i));

        return names;
    }

    // Display names of the stored library in the library's order, independent of how the bar sorts
    // its rows.
    juce::StringArray libraryNames() const
    {
        juce::StringArray names;

        for (const auto& e : state->global->library)
            names.add (Global::State::displayName (e));

        return names;
    }

    /** Picks row i as a click in the list does. */
    void pickRow (int i)
    {
        // Setting the index, refreshing and then firing onChange is the sequence a click in the
        // list produces, without needing the list open.
        box().selectedIndex = i;
        box().refresh();
        box().onChange();
    }

    /** Chooses an item of the arrangement menu as the user does. */
    void choose (const juce::String& item)
    {
        // Opens the arrangement menu and searches the last recorded menu by item text; the ASSERT
        // only leaves this helper, so callers continue after a failure here.
        click (bar->arrangementButton);
        ASSERT_FALSE (shownMenus.empty());

        for (juce::PopupMenu::MenuItemIterator it (shownMenus.back()); it.next();)
        {
            if (it.getItem().text == item)
            {
                // A disabled item fails the test rather than being run, since the user could not
                // pick it.
                ASSERT_TRUE (it.getItem().isEnabled) << item;
                // The menu is closed with the item's id before its action runs, matching the order
                // of a real popup.
                closeMenu (it.getItem().itemID);
                it.getItem().action();
                return;
            }
        }

        // Reached only when no item has that text.
        FAIL() << "no item " << item;
    }

    // Both answers are given as clicks on the dialog's buttons.
    void confirm() { click (confirmation->confirmButton); }
    void cancel() { click (confirmation->cancelButton); }

    void typeAndConfirm (const juce::String& text)
    {
        // Selecting all first makes the typed text replace any prefilled name, such as the one
        // Rename offers.
        confirmation->input.selectAll();
        confirmation->input.insertTextAtCaret (text);
        confirm();
    }

    // Empty when the dialog is hidden, so comparing against a message also checks that the dialog
    // is showing.
    juce::String question() const { return confirmation->isVisible() ? confirmation->message.getText() : juce::String(); }

    /** An edit that leaves unsaved changes. */
    void edit() { state->insertBlock (Block::Type::Air, 0); }

    // One entry per menu shown, in order; the last one is what choose reads.
    std::vector<juce::PopupMenu> shownMenus;
    std::vector<juce::PopupMenu::Options> shownOptions;
    // Holds only the done callback of the latest menu.
    std::function<void (int)> closeMenu;
    Taskel::ScopeTrackedFunctions::FunctionScope<void()> scope;
    // Arrangement notifications since SetUp or since a test reset it.
    int notified = 0;
};
} // namespace

//==============================================================================
TEST_F (HomeBarTest, LaysOutItsControlsInOneRowFromWhatIsLeft)
{
    // One layout per scale and width: the bar's scale, its size and the bounds each control must
    // get.
    struct Case
    {
        double s;
        int w, h;
        juce::Rectangle<int> genre, arrangements, arrangementButton, import, share, guide;
    };

    // At scale 1.5 every value is the 1.0 value times 1.5, e.g. 240 to 360 and 8 to 12; at 0.75
    // fractional results are truncated, e.g. 54 × 0.75 = 40.5 gives a width of 40.
    const std::vector<Case> cases {
        { 1.0, 1000, 40, { 0, 8, 240, 24 }, { 256, 8, 288, 24 }, { 552, 8, 96, 24 }, { 656, 8, 60, 24 }, { 724, 8, 54, 24 }, { 786, 8, 24, 24 } },
        { 1.5, 1500, 60, { 0, 12, 360, 36 }, { 384, 12, 432, 36 }, { 828, 12, 144, 36 }, { 984, 12, 90, 36 }, { 1086, 12, 81, 36 }, { 1179, 12, 36, 36 } },
        { 0.75, 900, 30, { 0, 6, 180, 18 }, { 192, 6, 216, 18 }, { 414, 6, 72, 18 }, { 492, 6, 45, 18 }, { 543, 6, 40, 18 }, { 589, 6, 18, 18 } },
        // Too narrow: the arrangement box gets what is left, the rest nothing.
        { 1.0, 300, 40, { 0, 8, 240, 24 }, { 256, 8, 44, 24 }, { 300, 8, 0, 24 }, { 300, 8, 0, 24 }, { 300, 8, 0, 24 }, { 300, 8, 0, 24 } },
        // Narrower than the genre box: it stays whole and centred.
        { 1.0, 200, 40, { -20, 8, 240, 24 }, { 200, 8, 0, 24 }, { 200, 8, 0, 24 }, { 200, 8, 0, 24 }, { 200, 8, 0, 24 }, { 200, 8, 0, 24 } },
    };

    // In the narrow case the arrangement box starts at 256 and gets 300 − 256 = 44; in the
    // narrowest the genre box keeps its 240 and is centred at (200 − 240) / 2 = −20.
    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.w) + " at " + juce::String (c.s));
        setScale (c.s);
        bar->setSize (c.w, c.h);
        // Called directly so the layout follows the new scale even when the size itself did not
        // change.
        bar->resized();

        EXPECT_EQ (bar->genreBox.getBounds(), c.genre);
        EXPECT_EQ (bar->arrangementBox.getBounds(), c.arrangements);
        EXPECT_EQ (bar->arrangementButton.getBounds(), c.arrangementButton);
        EXPECT_EQ (bar->importButton.getBounds(), c.import);
        EXPECT_EQ (bar->shareButton.getBounds(), c.share);
        EXPECT_EQ (bar->guideButton.getBounds(), c.guide);
        // Row heights follow the scale with truncation: 22 × 0.75 = 16.5 gives 16.
        EXPECT_EQ (bar->arrangementBox.rowHeight, static_cast<int> (22.0 * c.s));
        EXPECT_EQ (bar->genreBox.rowHeight, static_cast<int> (22.0 * c.s));
        EXPECT_EQ (bar->arrangementBox.maxRows, 25);
    }
}

TEST_F (HomeBarTest, ListsTheGenresAndTheLibraryInLengthOrder)
{
    // Genres are listed in enum order, each under its name from genreNames.
    ASSERT_EQ (bar->genreBox.getNumItems(), numGenres);

    for (int g = 0; g < numGenres; ++g)
        EXPECT_EQ (bar->genreBox.getItemText (g), genreNames[static_cast<Genre> (g)]);

    EXPECT_EQ (bar->genreBox.selectedIndex, static_cast<int> (state->global->genre));

    // The library of a first run holds 64 arrangements.
    ASSERT_EQ (bar->rows.size(), 64u);
    EXPECT_TRUE (std::is_sorted (bar->rows.begin(), bar->rows.end(), [] (auto a, auto b) { return a.calculateLength() < b.calculateLength(); }));

    // Both name lists are sorted before comparing, so the check is that rows and library hold the
    // same names with the same counts, whatever their order.
    auto sortedRows = rowNames();
    auto sortedLibrary = libraryNames();
    sortedRows.sort (false);
    sortedLibrary.sort (false);
    EXPECT_EQ (sortedRows, sortedLibrary);

    // The session starts with the default arrangement, which is no row.
    EXPECT_EQ (box().selectedIndex, -1);
    // Index −1 is asked for directly: the box labels the no-row state with the default's name.
    EXPECT_EQ (box().label.getText(), "Default");
    EXPECT_EQ (box().getItemText (-1), "Default");
    EXPECT_EQ (box().getItemSubText (-1), "Default");
}

// Durations are 4/4 by default: 64 bars × 4 beats = 256 beats at 2 beats per second is 128 s,
// shown as 2:08; 8 bars at 90 bpm is 32 / 1.5 = 21.3 s, shown as 0:21; a negative bar count gives
// an empty text.
TEST_F (HomeBarTest, DurationsAreAtThisInstancesTempo)
{
    struct Case
    {
        int bars;
        double bpm;
        const char* text;
    };

    for (const auto& c : { Case { 64, 120.0, "2:08" }, Case { 8, 90.0, "0:21" }, Case { 65, 120.0, "2:10" },
                           Case { 34, 120.0, "1:08" }, Case { 0, 120.0, "0:00" }, Case { -1, 120.0, "" } })
        EXPECT_EQ (HomeBar::formatDuration (c.bars, c.bpm), c.text) << c.bars << " at " << c.bpm;

    // The instance's tempo, not the one the process saw last.
    dawInfo.bpm = 90.0;
    // The process-wide tempo is set to a different value so the check can tell which tempo the row
    // text used.
    dawInfo.globalInfo->bpm = 150.0;
    auto row = bar->rows[10];
    EXPECT_EQ (box().getItemSubText (10), HomeBar::formatDuration (row.calculateLength(), 90.0));
    EXPECT_NE (box().getItemSubText (10), HomeBar::formatDuration (row.calculateLength(), 150.0));

    // And in bars of the meter it last saw.
    EXPECT_EQ (HomeBar::formatDuration (64, 120.0, 3.0), "1:36");
    // A 6/8 meter is expected to count as 3.0 beats per bar: 64 × 3 = 192 beats at 120 bpm is 96
    // s, that is 1:36.
    dawInfo.meter = Meter { 6, 8 };
    EXPECT_EQ (box().getItemSubText (10), HomeBar::formatDuration (row.calculateLength(), 90.0, 3.0));
}

// An empty search sorts every row by name, and no row is dropped, so the ranking covers the whole
// library.
TEST_F (HomeBarTest, SearchRanksEveryRowAndReturnLoadsTheTopOne)
{
    bar->search ({});
    auto names = rowNames();
    auto alphabetical = names;
    alphabetical.sort (false);
    EXPECT_EQ (names, alphabetical);
    EXPECT_EQ (names.size(), 64);

    // From the same starting order, since rows of equal score have none of their own.
    bar->receiveUpdate();
    // Each search starts from a rebuilt, length-ordered list, so ties keep the same relative order
    // and the two results differ only if case matters.
    bar->search ("SUMMER");
    const auto upper = rowNames();
    bar->receiveUpdate();
    bar->search ("summer");
    EXPECT_EQ (rowNames(), upper);
    EXPECT_EQ (upper[0], "That Summer Feeling");

    // Return loads the top-ranked row as a clean, unmodified arrangement.
    box().onReturn ("summer");
    EXPECT_EQ (current().name, "That Summer Feeling");
    EXPECT_FALSE (current().modified);

    // A rebuild puts the rows back in length order, with the loaded one selected.
    EXPECT_TRUE (std::is_sorted (bar->rows.begin(), bar->rows.end(), [] (auto a, auto b) { return a.calculateLength() < b.calculateLength(); }));
    EXPECT_EQ (bar->rowName (box().selectedIndex), "That Summer Feeling");
    EXPECT_EQ (box().label.getText(), "That Summer Feeling");
}

// An edit undone leaves a redo step, so the test can see that loading a row clears the history.
TEST_F (HomeBarTest, PickingARowLoadsItForEveryEditorAndForgetsTheHistory)
{
    edit();
    state->undo();
    ASSERT_TRUE (state->canRedo());
    const auto name = bar->rowName (5);
    notified = 0;

    // The current arrangement was not modified, so the row loads at once without a question.
    pickRow (5);

    EXPECT_EQ (current().name, name);
    // Exactly one notification reaches the other listeners for the load.
    EXPECT_EQ (notified, 1);
    EXPECT_FALSE (state->canRedo());
    EXPECT_EQ (bar->rowName (box().selectedIndex), name);
}

// The untouched default is saved under its own name first, so a row with that name exists before
// the check.
TEST_F (HomeBarTest, TheGenresDefaultShowsItsNameWithNoRowSelectedEvenBesideARowOfThatName)
{
    // Saving the untouched default arrangement gives the library a row named "Default".
    choose ("Save As...");
    typeAndConfirm ("Default");
    ASSERT_TRUE (rowNames().contains ("Default"));

    EXPECT_EQ (current().name, "Default");
    // Matching by name alone would select that row; the default must stay as no row.
    EXPECT_EQ (box().selectedIndex, -1);
    EXPECT_EQ (box().label.getText(), "Default");
}

// Each case loads a song by key, as a project restore does, after a library row was picked, and
// checks the label and which row, if any, is selected.
TEST_F (HomeBarTest, TheBoxNamesTheSongThatPlaysWhenItIsNoRow)
{
    const std::vector<Length> fours (Block::numTypes, Length::Four);
    const auto libraryRow = bar->rowName (5);

    struct Case
    {
        const char* what;
        juce::String key;     // what a restored project or an import loads
        juce::String shown;
        bool isRow;
    };

    // A song carrying a row's name but different content must not select that row; only the
    // library's own key does.
    const Case cases[] {
        { "a song of no row", Arrangement ("Collaborator Song", Genre::Ambient, { Block::Type::Intro, Block::Type::Outro }, fours).encryptRAW ("Ann"),
          "Collaborator Song", false },
        { "another song under a row's name", Arrangement (libraryRow, Genre::JazzBlues, { Block::Type::Air }, fours).encryptRAW ("Ann"),
          libraryRow, false },
        { "a row's own song", state->global->library[0].key, Global::State::displayName (state->global->library[0]), true },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);

        // Another row was picked before.
        pickRow (5);
        ASSERT_EQ (box().label.getText(), libraryRow);

        // The key is loaded and listeners are notified, which is what the bar reacts to.
        state->global->fromKey (c.key);
        state->global->callbacks.trigger (Callbacks::Global::arrangement);

        EXPECT_EQ (current().name, c.shown);
        EXPECT_EQ (box().label.getText(), c.shown);

        if (c.isRow)
        {
            ASSERT_GE (box().selectedIndex, 0);
            EXPECT_EQ (bar->rowName (box().selectedIndex), c.shown);
            // The open list's highlight is expected to match the box's selected index, −1
            // included.
            EXPECT_EQ (box().menu.getSelectedRow(), box().selectedIndex);
        }
        else
        {
            EXPECT_EQ (box().selectedIndex, -1);
            EXPECT_EQ (box().menu.getSelectedRow(), -1);
        }
    }

    // Stepping on from a song that is no row starts at an end of the list.
    state->global->fromKey (cases[0].key);
    state->global->callbacks.trigger (Callbacks::Global::arrangement);
    // From no row, the right arrow loads row 0.
    click (box().nextButton);
    EXPECT_EQ (current().name, bar->rowName (0));
    EXPECT_EQ (box().label.getText(), bar->rowName (0));
}

TEST_F (HomeBarTest, ArrowsStepThroughTheRowsAndWrap)
{
    // The wrap cases: left from −1 or 0 goes to the last row, right from the last goes to 0, and
    // right from −1 goes to 0.
    const auto last = static_cast<int> (bar->rows.size()) - 1;

    struct Case
    {
        int from;
        bool forward;
        int to;
    };

    for (const auto& c : { Case { -1, false, last }, Case { 0, false, last }, Case { last, true, 0 },
                           Case { 2, true, 3 }, Case { 3, false, 2 }, Case { -1, true, 0 } })
    {
        SCOPED_TRACE (juce::String (c.from) + (c.forward ? " right" : " left"));
        box().selectedIndex = c.from;
        const auto expected = bar->rowName (c.to);

        click (c.forward ? box().nextButton : box().previousButton);

        // The arrangement was unmodified, so stepping loads without asking.
        EXPECT_FALSE (confirmation->isVisible());
        EXPECT_EQ (current().name, expected);
        EXPECT_EQ (bar->rowName (box().selectedIndex), expected);
    }
}

TEST_F (HomeBarTest, TheListAndTheArrowsShowWhatAnotherProgramSavedAtOnce)
{
    auto& storage = state->global->storage;
    // Writes a copy of the current song under a new name through a second store on the same file.
    const auto other = [&] (const juce::String& name)
    {
        Arrangement song (state->global->current);
        song.name = name;

        // Another program's store on the same file: a host beside the app, or the other plug-in format.
        Cache::StorageFile elsewhere (storage.file);
        // Reading the file first means the save adds to what it holds.
        elsewhere.loadInternal();
        elsewhere.addKey (song.encryptRAW (Arrangement::ownUserName));
        ASSERT_TRUE (elsewhere.saveIfChanged());
    };

    // No message runs in between: only a look at the file before the list shows finds it.
    other ("Saved Elsewhere");
    // Opening the list rereads the file, so the row appears without any message in between.
    box().open();
    EXPECT_TRUE (rowNames().contains ("Saved Elsewhere"));
    EXPECT_TRUE (libraryNames().contains ("Saved Elsewhere"));
    box().close();

    // The right arrow must also reread the file before choosing its next row.
    other ("Stepped Onto");
    box().selectedIndex = -1;
    click (box().nextButton);
    EXPECT_TRUE (rowNames().contains ("Stepped Onto"));
}

// Each action is tried once cancelled and once confirmed; every run starts from row 20 with an
// unsaved edit.
TEST_F (HomeBarTest, UnsavedChangesAreAskedAboutBeforeTheyAreLost)
{
    struct Case
    {
        const char* name;
        std::function<void (HomeBarTest&)> act;
        // Worked out before the act because the act can reorder the rows, for instance a search.
        std::function<juce::String (HomeBarTest&)> expectedName; // worked out before the act
    };

    const std::vector<Case> cases {
        { "right arrow", [] (HomeBarTest& t) { click (t.box().nextButton); }, [] (HomeBarTest& t) { return t.bar->rowName (0); } },
        { "left arrow", [] (HomeBarTest& t) { click (t.box().previousButton); },
          [] (HomeBarTest& t) { return t.bar->rowName (static_cast<int> (t.bar->rows.size()) - 1); } },
        { "row", [] (HomeBarTest& t) { t.pickRow (7); }, [] (HomeBarTest& t) { return t.bar->rowName (7); } },
        { "return", [] (HomeBarTest& t) { t.bar->search ("latin"); t.box().onReturn ("latin"); }, [] (HomeBarTest&) { return juce::String ("Latin Rhythm"); } },
        { "New Empty", [] (HomeBarTest& t) { t.choose ("New Empty"); }, [] (HomeBarTest&) { return juce::String ("Empty"); } },
        { "New Default", [] (HomeBarTest& t) { t.choose ("New Default"); }, [] (HomeBarTest&) { return juce::String ("Default"); } },
    };

    for (const bool confirming : { false, true })
    {
        for (const auto& c : cases)
        {
            SCOPED_TRACE (juce::String (c.name) + (confirming ? " confirmed" : " cancelled"));
            pickRow (20);
            edit();
            ASSERT_TRUE (current().modified);
            // The encoded form captures the whole arrangement, so any change before the answer
            // shows up in the comparison.
            const auto before = current().encryptRAW ({});
            const auto expectedName = c.expectedName (*this);

            c.act (*this);
            ASSERT_EQ (question(), HomeBar::unsavedChangesMessage);
            EXPECT_EQ (current().encryptRAW ({}), before); // nothing happens until the answer

            if (! confirming)
            {
                cancel();
                EXPECT_EQ (current().encryptRAW ({}), before);
                EXPECT_TRUE (current().modified);
                continue;
            }

            confirm();
            EXPECT_EQ (current().name, expectedName);
            EXPECT_FALSE (current().modified);
        }
    }
}

// While the question is open, the four rows before index 5 are deleted and the rows are rebuilt,
// so index 5 then names a different row.
TEST_F (HomeBarTest, TheAnsweredRowIsTheOneAskedAboutEvenAfterTheRowsChanged)
{
    edit();
    const auto name = bar->rowName (5);
    pickRow (5);
    ASSERT_EQ (question(), HomeBar::unsavedChangesMessage);

    // Another editor deletes rows before it meanwhile: the rows are rebuilt.
    const std::vector<EncryptedArrangement> before (bar->rows.begin(), bar->rows.begin() + 4);

    for (const auto& row : before)
        state->deleteArrangement (row);

    state->global->callbacks.trigger (Callbacks::Global::arrangement);
    confirm();

    // Confirming must load the row that was asked about, not whatever sits at its old index.
    EXPECT_EQ (current().name, name);
}

TEST_F (HomeBarTest, TheMenuOffersSaveOnlyWithUnsavedChanges)
{
    // Scale 1.5 is set so the menu's standard item height can be checked at 30.
    setScale (1.5);
    click (bar->arrangementButton);
    ASSERT_EQ (shownMenus.size(), 1u);
    // popupOpen is set while the menu shows; closing with id 0, meaning no item chosen, clears it.
    EXPECT_TRUE (state->local.popupOpen);
    EXPECT_EQ (menuOutline (shownMenus[0]),
               juce::StringArray ({ "Save (off)", "Save As...", "Rename", "-", "New Empty", "New Default", "-", "Delete" }));
    EXPECT_EQ (shownOptions[0].getStandardItemHeight(), 30);
    EXPECT_EQ (shownOptions[0].getTargetComponent(), &bar->arrangementButton);
    closeMenu (0);
    EXPECT_FALSE (state->local.popupOpen);

    // With an unsaved edit, Save becomes enabled.
    edit();
    click (bar->arrangementButton);
    EXPECT_EQ (menuOutline (shownMenus[1])[0], "Save");
}

TEST_F (HomeBarTest, SavingUnderOneNameNumbersTheCopies)
{
    // Each Save As with the same name stores a new copy, numbered from (1) upward, and selects its
    // row.
    for (const auto* expected : { "Song", "Song (1)", "Song (2)" })
    {
        choose ("Save As...");
        EXPECT_EQ (question(), "Save Arrangement As...");
        EXPECT_EQ (confirmation->input.getText(), "");
        typeAndConfirm ("Song");

        EXPECT_FALSE (confirmation->isVisible());
        EXPECT_EQ (current().name, expected);
        EXPECT_FALSE (current().modified);
        EXPECT_TRUE (rowNames().contains (expected));
        EXPECT_EQ (bar->rowName (box().selectedIndex), expected);
    }

    // Three copies on top of the 64 rows of a first run give 67.
    EXPECT_EQ (bar->rows.size(), 67u);
}

TEST_F (HomeBarTest, AnEmptyNameAsksAgainAndSavesNothing)
{
    // An empty or whitespace-only name keeps the dialog open with the empty-name message and
    // stores nothing; a real name afterwards goes through.
    for (const auto* item : { "Save As...", "Rename" })
    {
        SCOPED_TRACE (item);
        const auto library = libraryNames();
        choose (item);

        for (const auto* empty : { "", "   " })
        {
            typeAndConfirm (empty);
            EXPECT_EQ (question(), HomeBar::emptyNameMessage);
            EXPECT_EQ (libraryNames(), library);
        }

        typeAndConfirm ("Named At Last");
        EXPECT_FALSE (confirmation->isVisible());
        EXPECT_EQ (current().name, "Named At Last");
    }
}

// Save asks to overwrite and replaces the stored entry in place, with no numbered copy.
TEST_F (HomeBarTest, SaveOverwritesTheStoredArrangementWithTheEdits)
{
    choose ("Save As...");
    typeAndConfirm ("Song");
    edit();
    const auto blocks = current().blocks.size();
    ASSERT_TRUE (current().modified);

    choose ("Save");
    EXPECT_EQ (question(), "Overwrite Song?");
    confirm();

    EXPECT_EQ (libraryNames().indexOf ("Song (1)"), -1);
    const auto names = libraryNames();
    EXPECT_EQ (std::count (names.begin(), names.end(), juce::String ("Song")), 1);
    EXPECT_EQ (current().name, "Song");
    EXPECT_FALSE (current().modified);

    // What is stored is the arrangement with its edit.
    pickRow (0);
    pickRow (rowNames().indexOf ("Song"));
    EXPECT_EQ (current().blocks.size(), blocks);
}

TEST_F (HomeBarTest, RenameReplacesTheStoredArrangement)
{
    choose ("Save As...");
    typeAndConfirm ("Song");

    choose ("Rename");
    EXPECT_EQ (question(), "Rename Arrangement As...");
    // Rename offers the current name, fully highlighted, so typing replaces it.
    EXPECT_EQ (confirmation->input.getText(), "Song");
    EXPECT_EQ (confirmation->input.getHighlightedText(), "Song");
    typeAndConfirm ("Tune");

    EXPECT_EQ (current().name, "Tune");
    EXPECT_TRUE (rowNames().contains ("Tune"));
    EXPECT_FALSE (rowNames().contains ("Song"));
    // Renaming replaces the entry: 64 plus the one saved copy gives 65, not 66.
    EXPECT_EQ (bar->rows.size(), 65u);
}

TEST_F (HomeBarTest, DeletingLoadsTheNeighbourOfTheListAsItWas)
{
    struct Case
    {
        int selected, neighbour;
    };

    // Deleting row 0 loads row 1; deleting any other row loads the one before it; both names are
    // read before deletion.
    for (const auto& c : { Case { 0, 1 }, Case { 5, 4 } })
    {
        SCOPED_TRACE (c.selected);
        pickRow (c.selected);
        const auto deleted = bar->rowName (c.selected);
        const auto neighbour = bar->rowName (c.neighbour);

        choose ("Delete");
        EXPECT_EQ (question(), "Delete " + deleted + "?");
        confirm();

        EXPECT_FALSE (libraryNames().contains (deleted));
        EXPECT_FALSE (rowNames().contains (deleted));
        EXPECT_EQ (current().name, neighbour);
        EXPECT_EQ (bar->rowName (box().selectedIndex), neighbour);
    }
}

TEST_F (HomeBarTest, CancellingAConfirmationChangesNothing)
{
    choose ("Save As...");
    typeAndConfirm ("Song");
    edit();

    // Each item is cancelled after any name has been typed, and neither the library nor the edited
    // arrangement may change.
    for (const auto* item : { "Save", "Save As...", "Rename", "Delete" })
    {
        SCOPED_TRACE (item);
        const auto library = libraryNames();
        const auto key = current().encryptRAW ({});
        choose (item);
        ASSERT_TRUE (confirmation->isVisible());

        if (confirmation->input.isVisible())
            confirmation->input.insertTextAtCaret ("Other");

        cancel();
        EXPECT_EQ (libraryNames(), library);
        EXPECT_EQ (current().encryptRAW ({}), key);
        EXPECT_TRUE (current().modified);
    }
}

TEST_F (HomeBarTest, TheStarMarksUnsavedChanges)
{
    const auto boxBounds = bar->arrangementBox.getBounds();
    // The star is sought left of a margin of 1.1 times the box height from the box's right edge,
    // in a band 15 pixels wide and half the box's height tall.
    const auto markerRight = boxBounds.getX() + boxBounds.getWidth() - static_cast<int> (1.1f * static_cast<float> (boxBounds.getHeight()));

    auto markerPixels = [&]
    {
        // A fresh snapshot each time, counting pixels within a tolerance of 40 of the slot(1)
        // colour.
        const auto image = bar->createComponentSnapshot (bar->getLocalBounds(), true, 1.0f);
        int count = 0;

        // The star sits at the top right of the box's text area.
        for (int x = markerRight - 15; x < markerRight; ++x)
            for (int y = boxBounds.getY(); y < boxBounds.getY() + boxBounds.getHeight() / 2; ++y)
                count += near (image.getPixelAt (x, y), slot (1), 40) ? 1 : 0;

        return count;
    };

    const auto unmarked = markerPixels();
    edit();
    // More than 5 extra matching pixels are required, so that small rendering differences don't
    // count as a star.
    EXPECT_GT (markerPixels(), unmarked + 5);
    state->undo();
    ASSERT_FALSE (current().modified);
    // Undoing back to the unmodified state must remove the star entirely.
    EXPECT_EQ (markerPixels(), unmarked);
}

TEST_F (HomeBarTest, ChoosingAGenreIsAnUndoableEditThatMarksOnlyARealChange)
{
    pickRow (0);
    const auto g = static_cast<int> (current().genre);
    notified = 0;

    // Re-choosing the same genre notifies listeners but does not mark the arrangement modified.
    bar->genreBox.selectedIndex = g;
    bar->genreBox.onChange();
    EXPECT_FALSE (current().modified);
    EXPECT_EQ (notified, 1);

    // The next arrow wraps by the genre count, so the last genre steps to the first.
    const auto other = (g + 1) % numGenres;
    click (bar->genreBox.nextButton);
    EXPECT_EQ (static_cast<int> (current().genre), other);
    EXPECT_EQ (static_cast<int> (state->global->genre), other);
    EXPECT_TRUE (current().modified);
    EXPECT_EQ (notified, 2);
    // The change is one undo step with this description; undoing also restores the box's
    // selection.
    EXPECT_EQ (state->getUndoDescription(), "Change Genre");

    state->undo();
    EXPECT_EQ (static_cast<int> (current().genre), g);
    EXPECT_FALSE (current().modified);
    EXPECT_EQ (bar->genreBox.selectedIndex, g);
}

TEST_F (HomeBarTest, TheGuideButtonExportsOnAPressAndOffersItsStylesOnAMenuClick)
{
    int exports = 0;
    // Exports are counted instead of writing a file.
    bar->exportGuideTrack = [&] { ++exports; };

    click (bar->guideButton);
    EXPECT_EQ (exports, 1);
    EXPECT_TRUE (shownMenus.empty());

    // A right click and a ctrl+left click both open the styles menu instead of exporting.
    for (const auto mods : { Mouse::right, juce::ModifierKeys (juce::ModifierKeys::leftButtonModifier | juce::ModifierKeys::ctrlModifier) })
    {
        shownMenus.clear();
        click (bar->guideButton, mods);
        ASSERT_EQ (shownMenus.size(), 1u);
        EXPECT_EQ (exports, 1);
        EXPECT_TRUE (state->local.popupOpen);
        closeMenu (0);
        EXPECT_FALSE (state->local.popupOpen);
    }

    EXPECT_EQ (menuOutline (shownMenus[0]), juce::StringArray ({ "Midi Filled (ticked)", "Midi Outline", "Audio Full", "Audio Half", "-",
                                                             "Save Guide Track...", "Reveal (off)" }));
    EXPECT_EQ (bar->guideButton.getMouseCursor(), juce::MouseCursor (juce::MouseCursor::DraggingHandCursor));

    const juce::StringArray values { "midi1", "midi2", "wav1", "wav2" };

    // Item i of a fresh menu sets the guide setting to values[i], and afterwards only that item is
    // ticked.
    for (int i = 0; i < values.size(); ++i)
    {
        auto menu = bar->createGuideMenu();
        int index = 0;

        for (juce::PopupMenu::MenuItemIterator it (menu); it.next(); ++index)
            if (index == i)
                it.getItem().action();

        EXPECT_EQ (state->global->getSetting (state->global->guide).toString(), values[i]);

        const auto lines = menuOutline (bar->createGuideMenu());
        EXPECT_TRUE (lines[i].endsWith ("(ticked)")) << lines[i];
        // The first and last positions of the tick in the joined lines coincide only if exactly
        // one line is ticked.
        EXPECT_EQ (lines.joinIntoString ("|").indexOf ("(ticked)"), lines.joinIntoString ("|").lastIndexOf ("(ticked)"));
    }
}

TEST_F (HomeBarTest, EveryHomeBarOfTheProcessFollowsAChange)
{
    // A second bar on the same state, dialog and host info.
    HomeBar other (*state, *confirmation, dawInfo);

    choose ("Save As...");
    typeAndConfirm ("Song");

    // The save made through the first bar reaches this one: 65 rows, with the new song selected.
    EXPECT_EQ (other.rows.size(), 65u);
    EXPECT_EQ (other.rowName (other.arrangementBox.selectedIndex), "Song");
}
