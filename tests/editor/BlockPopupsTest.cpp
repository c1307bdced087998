// SPDX-License-Identifier: GPL-3.0-or-later
#include "BlockFixture.h"

#include "model/Encryption.h"

#include <functional>

using namespace BlockPoints;

namespace
{
#if JUCE_MAC
// Shortcut descriptions are expected to name the platform's command modifier, so the expected
// texts below are built as command + "+Z" and the like rather than spelled out per platform.
const juce::String command { "Cmd" };
#else
const juce::String command { "Ctrl" };
#endif

// Separators have no text of their own; entriesOf records each under this marker so that a flat
// list of texts still shows where every separator sits.
const char* const separator = "---";

// The expected names for the "Add" and "Change To" submenus under the default genre, in type
// order; comparisons with textsOf are order-sensitive.
const juce::StringArray popNames { "Verse", "Chorus", "Solo-Break", "Bridge", "Pre-Chorus", "Intro", "Outro/Fade Out", "Air" };

/** One entry of a menu, as the iterator shows it. */
struct Entry
{
    juce::String text;
    bool enabled = true, ticked = false;
    juce::String shortcut;
    // Borrowed from the menu's item, not owned: it stays valid only while the PopupMenu the entry
    // was read from is alive.
    const juce::PopupMenu* subMenu = nullptr;
    // A copy of the item's callback; calling it performs the item's edit without any menu being
    // shown.
    std::function<void()> action;
};

// Reads only the top level of menu, in display order, turning separators into the separator
// marker; submenus are reached through each entry's subMenu pointer.
std::vector<Entry> entriesOf (const juce::PopupMenu& menu)
{
    std::vector<Entry> entries;
    juce::PopupMenu::MenuItemIterator it (menu);

    while (it.next())
    {
        const auto& item = it.getItem();
        entries.push_back ({ item.isSeparator ? juce::String (separator) : item.text, item.isEnabled, item.isTicked,
                             item.shortcutKeyDescription, item.subMenu.get(), item.action });
    }

    return entries;
}

// The top-level texts in order, separators included as "---", ready to compare against a whole
// expected StringArray.
juce::StringArray textsOf (const juce::PopupMenu& menu)
{
    juce::StringArray texts;

    for (const auto& e : entriesOf (menu))
        texts.add (e.text);

    return texts;
}

/** The entry with this text, searched through the submenus along path ("Add", "Air"). */
Entry find (const juce::PopupMenu& menu, const juce::StringArray& path)
{
    // The search starts at the top menu; each element of path except the last selects the submenu
    // in which the next element is looked up.
    const auto* current = &menu;

    for (int i = 0; i < path.size(); ++i)
    {
        for (const auto& e : entriesOf (*current))
        {
            // The first entry whose text matches wins, so a later entry with the same text is
            // never reached.
            if (e.text != path[i])
                continue;

            // Only the last element of path yields a result; e.g. { "Change To", "Drop" } returns
            // the "Drop" entry inside the "Change To" submenu.
            if (i == path.size() - 1)
                return e;

            current = e.subMenu;
            break;
        }
    }

    // When no entry matched along the path, the test is marked failed without stopping, and a
    // default Entry comes back with no action and no submenu.
    ADD_FAILURE() << "no item " << path.joinIntoString (" > ");
    return {};
}

// Adds to the block fixture a count of arrangement notifications, so each test can tell how many
// times an edit told the editors about a change.
class BlockComponentPopupsTest : public BlockFixture
{
protected:
    void SetUp() override
    {
        BlockFixture::SetUp();
        // The callback is registered together with scope and increments notified on each
        // arrangement notification.
        state->global->callbacks.add (Callbacks::Global::arrangement, &scope, [this] { ++notified; });
    }

    void TearDown() override
    {
        // Any menu a test left open is closed before the base fixture tears down.
        closeMenus();
        BlockFixture::TearDown();
    }

    /** Chooses an item of block index's menu, as a click on it would. */
    void choose (int index, const juce::StringArray& path)
    {
        // The menu is built afresh on every call, so it reflects the block's state at that moment,
        // and its action is run directly as a click would.
        const auto entry = find (block (index).createEditMenu(), path);
        // A missing entry, or one without an action, stops choose here and the action is never
        // called; the calling test carries on.
        ASSERT_TRUE (entry.action != nullptr) << path.joinIntoString (" > ");
        entry.action();
    }

    void chooseLength (int index, const juce::String& text)
    {
        // The length menu has no submenus, so text is looked up at its top level only.
        const auto entry = find (block (index).createLengthMenu(), { text });
        ASSERT_TRUE (entry.action != nullptr) << text;
        entry.action();
    }

    // Tests set this to 0 right before the action under test so earlier setup is not counted.
    int notified = 0;
    Taskel::ScopeTrackedFunctions::FunctionScope<void()> scope;
};
} // namespace

//==============================================================================
TEST_F (BlockComponentPopupsTest, TheEditMenuOffersTheBlocksEditsInOrder)
{
    const auto menu = block (0).createEditMenu();
    const auto entries = entriesOf (menu);

    // The full top-level order, separators included, for block 0, a Verse among four blocks.
    EXPECT_EQ (textsOf (menu), juce::StringArray ({ "Undo", "Redo", separator, "Duplicate", "Add", "Change To", separator, "Reset Shape",
                                                    "Rename", separator, "Delete", separator, "Mute All", "Unmute All", separator, "Cancel" }));

    struct Expected
    {
        const char* text;
        bool enabled;
        juce::String shortcut;
    };

    // Undo and Redo are disabled because nothing has been edited yet, and Reset Shape because the
    // block still has its default shape.
    for (const auto& e : { Expected { "Undo", false, command + "+Z" }, Expected { "Redo", false, command + "+Shift+Z" },
                           Expected { "Duplicate", true, command + " Click" }, Expected { "Reset Shape", false, {} },
                           Expected { "Rename", true, {} }, Expected { "Delete", true, "Shift Click" },
                           Expected { "Mute All", true, "Shift Click Bkgd" }, Expected { "Unmute All", true, command + " Click Bkgd" },
                           Expected { "Cancel", true, {} } })
    {
        SCOPED_TRACE (e.text);
        const auto entry = find (menu, { e.text });
        EXPECT_EQ (entry.enabled, e.enabled);
        EXPECT_EQ (entry.shortcut, e.shortcut);
        EXPECT_FALSE (entry.ticked);
    }

    // Both submenus name the eight types in type order; only "Change To" ticks the block's own.
    for (const auto* sub : { "Add", "Change To" })
    {
        SCOPED_TRACE (sub);
        const auto entry = find (menu, { sub });
        ASSERT_NE (entry.subMenu, nullptr);
        EXPECT_EQ (textsOf (*entry.subMenu), popNames);

        // Block 0 is a Verse, so "Verse" under "Change To" is the only ticked item in either
        // submenu.
        for (const auto& item : entriesOf (*entry.subMenu))
            EXPECT_EQ (item.ticked, juce::String (sub) == "Change To" && item.text == "Verse") << item.text;
    }

    // The names follow the song's genre.
    load ({ T::Chorus, T::Verse }, Genre::EDMHouseElectronic);
    // The temporary menu from createEditMenu lives until the end of this full expression, so the
    // submenu pointer is still valid while textsOf reads it.
    EXPECT_EQ (textsOf (*find (block (0).createEditMenu(), { "Change To" }).subMenu),
               juce::StringArray ({ "Build", "Drop", "Breakdown", "Break", "Buildup", "Intro", "Outro", "Air" }));
    // Block 0 is now a Chorus, whose name in this genre is "Drop", the second entry of the list
    // above.
    EXPECT_TRUE (find (block (0).createEditMenu(), { "Change To", "Drop" }).ticked);
}

TEST_F (BlockComponentPopupsTest, ItemsAppearWhenTheyCanDoSomething)
{
    struct Case
    {
        const char* what;
        std::function<void()> prepare;
        int index;
        juce::StringArray present, absent;
        juce::StringArray enabled, disabled;
    };

    // 32 Verses; the "31 blocks" case loads all but the last of them.
    const auto many = std::vector<T> (32, T::Verse);

    const Case cases[] = {
        { "32 blocks: nothing more can be added", [this, many] { load (many); }, 0, { "Change To", "Delete" }, { "Duplicate", "Add" }, {}, {} },
        { "31 blocks: one more", [this, many] { load ({ many.begin(), many.end() - 1 }); }, 0, { "Duplicate", "Add" }, {}, {}, {} },
        { "a single block cannot be deleted", [this] { load ({ T::Chorus }); }, 0, { "Mute All" }, { "Delete" }, {}, {} },
        { "pop names cannot be reset", {}, 0, {}, { "Reset Name" }, {}, {} },
        { "user-defined names of a type that occurs twice show numbers, which can be reset",
          [this] { load ({ T::Verse, T::Chorus, T::Verse }, Genre::UserDefined); }, 0, { "Reset Name" }, {}, {}, {} },
        { "an ordinary user-defined name has nothing to reset", [this] { load ({ T::Verse, T::Chorus, T::Verse }, Genre::UserDefined); },
          1, {}, { "Reset Name" }, {}, {} },
        { "a renamed type can be reset",
          [this]
          {
              state->global->setUserDefinedBlockName (T::Chorus, "Hook");
              load ({ T::Verse, T::Chorus, T::Verse }, Genre::UserDefined);
          },
          1, { "Reset Name" }, {}, {}, {} },
        { "a reshaped block can be reset", [this]
          {
              // The row is rebuilt with makeRow after the state change, before the menu is read.
              state->setBlockHeights (0, { 1, 6 });
              makeRow();
          },
          0, {}, {}, { "Reset Shape", "Undo Change Shape" }, { "Redo" } },
        { "after an undo it can be redone", [this]
          {
              // Inserting and then undoing leaves nothing to undo but one step to redo, which the
              // menu offers as "Redo Insert Block".
              state->insertBlock (T::Air, 0);
              state->undo();
              makeRow();
          },
          0, {}, {}, { "Redo Insert Block" }, { "Undo", "Reset Shape" } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        // Every case starts from the same four blocks, which prepare may replace.
        load ({ T::Verse, T::Chorus, T::Verse, T::Outro });

        // Cases without a prepare step keep the four-block load and its pop names.
        if (c.prepare)
            c.prepare();

        const auto menu = block (c.index).createEditMenu();
        const auto texts = textsOf (menu);

        for (const auto& text : c.present)
            EXPECT_TRUE (texts.contains (text)) << text;

        for (const auto& text : c.absent)
            EXPECT_FALSE (texts.contains (text)) << text;

        for (const auto& text : c.enabled)
            EXPECT_TRUE (find (menu, { text }).enabled) << text;

        for (const auto& text : c.disabled)
            EXPECT_FALSE (find (menu, { text }).enabled) << text;

        // Never two separators in a row, none at either end.
        for (int i = 1; i < texts.size(); ++i)
            EXPECT_FALSE (texts[i] == separator && texts[i - 1] == separator) << i;

        // texts[0] and the last element assume the menu has at least one entry.
        EXPECT_NE (texts[0], separator);
        EXPECT_NE (texts[texts.size() - 1], separator);
    }
}

TEST_F (BlockComponentPopupsTest, EachItemDoesItsEditOnceAndTellsTheEditorsOnce)
{
    struct Case
    {
        juce::StringArray path;
        std::function<void()> prepare;
        std::vector<T> types;
        int notifications;
        std::function<void()> check;
    };

    // Distinct masks for the two types, the Chorus one muted, so "Change To" can be shown to keep
    // each type's own mask rather than carry the Verse mask over.
    const MuteMask verseMask { false, 1, 3, 4 }, chorusMask { true, 2, 6, 8 };

    // Expected notifications are 0 where the song is left unchanged: a no-op type change, Cancel,
    // and both mute items.
    const Case cases[] = {
        { { "Duplicate" }, {}, { T::Verse, T::Verse, T::Chorus, T::Verse, T::Outro }, 1,
          [this] { EXPECT_EQ (song().blocks[1].height, Block::defaultHeight (T::Verse)); } },
        { { "Add", "Pre-Chorus" }, {}, { T::Verse, T::PreChorus, T::Chorus, T::Verse, T::Outro }, 1,
          [this] { EXPECT_EQ (song().blocks[1].height, (Block::Height { 6, 7 })); } },
        { { "Change To", "Chorus" }, {}, { T::Chorus, T::Chorus, T::Verse, T::Outro }, 1,
          [this, verseMask, chorusMask]
          {
              EXPECT_EQ (song().blocks[0].height, (Block::Height { 7, 7 }));
              EXPECT_EQ (mask (T::Chorus), chorusMask) << "the new type keeps its own mask";
              EXPECT_EQ (mask (T::Verse), verseMask);
              EXPECT_TRUE (block (0).getInfo().muted) << "and the block shows it";
          } },
        { { "Change To", "Verse" }, {}, { T::Verse, T::Chorus, T::Verse, T::Outro }, 0,
          [this] { EXPECT_FALSE (song().modified); } },
        { { "Reset Shape" }, [this] { state->setBlockHeights (0, { 1, 6 }); }, { T::Verse, T::Chorus, T::Verse, T::Outro }, 1,
          [this]
          {
              EXPECT_EQ (song().blocks[0].height, Block::defaultHeight (T::Verse));
              EXPECT_EQ (block (0).getLeftSlider().value, 3);
              EXPECT_EQ (state->getUndoDescription(), "Change Shape");
          } },
        { { "Delete" }, {}, { T::Chorus, T::Verse, T::Outro }, 1, {} },
        { { "Mute All" }, {}, { T::Verse, T::Chorus, T::Verse, T::Outro }, 0,
          [this]
          {
              // The mute items change only the local masks: every type is muted with its edges
              // kept, and the song is not marked modified.
              EXPECT_TRUE (mask (T::Verse).muted && mask (T::Outro).muted && mask (T::Air).muted);
              EXPECT_EQ (mask (T::Verse).begin, 1.0) << "the edges stay";
              EXPECT_TRUE (block (3).getInfo().muted);
              EXPECT_FALSE (song().modified);
          } },
        { { "Unmute All" }, {}, { T::Verse, T::Chorus, T::Verse, T::Outro }, 0,
          [this]
          {
              EXPECT_FALSE (mask (T::Chorus).muted);
              EXPECT_EQ (mask (T::Chorus).begin, 2.0);
              EXPECT_FALSE (block (1).getInfo().muted);
          } },
        { { "Undo Insert Block" }, [this] { state->insertBlock (T::Air, 4); }, { T::Verse, T::Chorus, T::Verse, T::Outro }, 1,
          [this] { EXPECT_TRUE (state->canRedo()); } },
        { { "Cancel" }, {}, { T::Verse, T::Chorus, T::Verse, T::Outro }, 0, [this] { EXPECT_FALSE (song().modified); } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.path.joinIntoString (" > "));
        load ({ T::Verse, T::Chorus, T::Verse, T::Outro });
        state->local.setMuteMask (T::Verse, verseMask);
        state->local.setMuteMask (T::Chorus, chorusMask);

        if (c.prepare)
            c.prepare();

        // The row is built after prepare so the menu of block 0 sees any prepared heights or undo
        // history.
        makeRow();
        // Reset after loading and preparing so only notifications caused by the chosen item are
        // counted.
        notified = 0;

        choose (0, c.path);

        EXPECT_EQ (types(), c.types);
        EXPECT_EQ (notified, c.notifications);

        if (c.check)
            c.check();
    }
}

TEST_F (BlockComponentPopupsTest, RenameAsksForANameAndResetNameTakesItBack)
{
    choose (0, { "Rename" });

    ASSERT_TRUE (confirmationWindow->isVisible());
    EXPECT_EQ (confirmationWindow->message.getText(), "Rename Part");
    EXPECT_TRUE (confirmationWindow->input.isVisible());
    EXPECT_TRUE (confirmationWindow->input.isEmpty());
    // Choosing Rename only opens the dialog; the song changes when the name is confirmed.
    EXPECT_FALSE (song().modified) << "nothing happens before the name is confirmed";

    // The dialog keeps the characters a share key can carry; the name is trimmed.
    confirmationWindow->input.insertTextAtCaret ("  Str_ophe! ");
    // mouseDown followed by mouseUp on the confirm button stands in for a click on it.
    const auto e = mouseEventOn (confirmationWindow->confirmButton, Mouse::left);
    confirmationWindow->confirmButton.mouseDown (e);
    confirmationWindow->confirmButton.mouseUp (e);

    // Renaming switches both the song and the global setting to the user-defined genre.
    EXPECT_EQ (song().genre, Genre::UserDefined);
    EXPECT_EQ (state->global->genre, Genre::UserDefined);
    EXPECT_EQ (state->global->getBlockName (T::Verse, Genre::UserDefined), "Strophe");
    EXPECT_EQ (state->global->getBlockName (T::Chorus, Genre::UserDefined), "Chorus") << "the other types keep their names";
    EXPECT_TRUE (song().modified);
    EXPECT_EQ (notified, 1);

    makeRow();
    // Block 2 is the second Verse, so under a user-defined name it shows a number, which is what
    // makes Reset Name available on it.
    EXPECT_EQ (block (2).getInfo().name, "Strophe 2");

    notified = 0;
    choose (2, { "Reset Name" });
    EXPECT_EQ (state->global->getBlockName (T::Verse, Genre::UserDefined), "Verse");
    EXPECT_EQ (notified, 1);

    // The reset is undoable; undo brings the user-defined name back.
    state->undo();
    EXPECT_EQ (state->global->getBlockName (T::Verse, Genre::UserDefined), "Strophe");
}

//==============================================================================
TEST_F (BlockComponentPopupsTest, TheLengthMenuListsTheElevenLengthsWithTheTypesTicked)
{
    const auto entries = entriesOf (block (1).createLengthMenu());

    // Cancel comes first, then a separator, then the eleven lengths in ascending order.
    EXPECT_EQ (textsOf (block (1).createLengthMenu()),
               juce::StringArray ({ "Cancel", separator, "1", "2", "3", "4", "6", "8", "10", "12", "16", "24", "32" }));

    // Block 1 is a Chorus, so "8" is the only ticked length.
    for (const auto& e : entries)
        EXPECT_EQ (e.ticked, e.text == "8") << e.text; // a Chorus is 8 bars long
}

TEST_F (BlockComponentPopupsTest, ChoosingALengthFitsThisInstancesMasks)
{
    struct Case
    {
        const char* what;
        const char* choice;
        MuteMask before, after;
        bool modified;
    };

    // Worked through for Verse masks: 1..3 of 4 to 8 bars keeps begin 1 (first half) and end 3 one
    // bar from the end, giving 7; 0.5..3 of 4 to 2 gives 0.5..1; 1..15 of 16 fitted to 4 gives
    // 1..3.
    const Case cases[] = {
        // An edge in the first half keeps its distance from the start, one in the second half from the end.
        { "longer", "8", { false, 1, 3, 4 }, { false, 1, 7, 8 }, true },
        { "shorter", "2", { false, 0.5, 3, 4 }, { false, 0.5, 1, 2 }, true },
        // The ticked length changes nothing in the song but still fits the masks.
        { "the same", "4", { false, 1, 15, 16 }, { false, 1, 3, 4 }, false },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        load ({ T::Verse, T::Chorus, T::Verse, T::Outro });
        state->local.setMuteMask (T::Verse, c.before);
        // Set to a one-bar span so that the check below shows the length change itself rewrote it.
        state->local.bigMuteMask.store ({ false, 0, 1, 1 });
        notified = 0;

        chooseLength (0, c.choice);

        const auto bars = juce::String (c.choice).getIntValue();
        EXPECT_EQ (song().barsOf (T::Verse), bars);
        EXPECT_EQ (mask (T::Verse), c.after);
        // After any length choice the song-wide mask covers the whole song, unmuted, from bar 0 to
        // totalBars.
        EXPECT_EQ (state->local.bigMuteMask.load(), (MuteMask { false, 0, (double) song().totalBars(), (double) song().totalBars() }));
        EXPECT_EQ (song().modified, c.modified);
        // Exactly one notification even in the "the same" case, where the song itself is
        // unchanged.
        EXPECT_EQ (notified, 1);
        EXPECT_EQ (block (0).getInfo().bars, bars);
    }
}

//==============================================================================
TEST_F (BlockComponentPopupsTest, APopupClickOpensTheEditMenuOnTheStretchAndTheLengthMenuBesideIt)
{
    struct Case
    {
        const char* what;
        juce::Point<float> where;
        bool editMenu, lengthMenu;
    };

    // Verse audible from bar 2 to bar 4: columns 100 to 200.
    const Case cases[] = {
        { "the building's bright part", { 150.0f, 85.0f }, true, false },
        { "the label under the bright part", { 150.0f, 125.0f }, true, false },
        { "the label beside it", { 50.0f, 125.0f }, false, true },
        { "the building beside it", { 50.0f, 85.0f }, false, false },
        { "the sky above the bright part", { 150.0f, 10.0f }, false, false },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        load ({ T::Verse, T::Chorus, T::Verse, T::Outro });
        // 4 bars across 200 columns, 50 per bar, so the audible stretch from bar 2 to bar 4 covers
        // columns 100 to 200.
        setMask (T::Verse, { false, 2, 4, 4 });
        auto& b = block (0);

        move (b, c.where.x, c.where.y);
        press (b, c.where.x, c.where.y, Mouse::right);

        EXPECT_EQ (b.isEditPopupOpen(), c.editMenu);
        EXPECT_EQ (b.isLengthPopupOpen(), c.lengthMenu);
        EXPECT_EQ (state->local.popupOpen, c.editMenu || c.lengthMenu);
        EXPECT_EQ (mask (T::Verse), (MuteMask { false, 2, 4, 4 })) << "a popup click never mutes";

        // The release carries no button, ending the right-click before the menus are closed.
        b.mouseUp (mouseEventAt (b, c.where, Mouse::none));
        closeMenus();

        // The popup flag is waited for by pumping rather than read at once after the close.
        EXPECT_TRUE (pumpUntil ([&] { return ! state->local.popupOpen; }));
        EXPECT_FALSE (b.isEditPopupOpen());
        EXPECT_FALSE (b.isLengthPopupOpen());
    }
}

TEST_F (BlockComponentPopupsTest, TheLabelStaysHighlightedWhileItsLengthMenuIsOpen)
{
    auto& b = block (0);
    move (b, onLabel.x, onLabel.y);
    // A plain press on the label opens the length menu rather than the edit menu.
    press (b, onLabel.x, onLabel.y);
    ASSERT_TRUE (b.isLengthPopupOpen());
    EXPECT_TRUE (state->local.popupOpen);

    // The menu takes the mouse away from the block.
    b.mouseExit (mouseEventAt (b, onLabel, Mouse::none));
    // The hover marks on both Verses survive the mouse leaving the block while the menu is open.
    EXPECT_TRUE (marks (T::Verse).hoverLabel);
    EXPECT_TRUE (block (2).getInfo().marks.hoverLabel);

    closeMenus();
    ASSERT_TRUE (pumpUntil ([&] { return ! b.isLengthPopupOpen(); }));
    EXPECT_FALSE (state->local.popupOpen);
    // Closing the menu clears the popup flag, the hover state and the label marks on every block
    // of the type.
    EXPECT_FALSE (state->local.hovering);
    EXPECT_FALSE (marks (T::Verse).hoverLabel);
    EXPECT_FALSE (block (2).getInfo().marks.hoverLabel);
}

TEST_F (BlockComponentPopupsTest, ABlockRemovedWhileItsMenuIsOpenReleasesTheEditorAndIgnoresTheMenu)
{
    auto& b = block (0);
    move (b, inBuilding.x, inBuilding.y);
    // The test keeps its own copy of the menu so its actions can still be called after the block
    // is gone.
    const auto menu = b.createEditMenu();
    press (b, inBuilding.x, inBuilding.y, Mouse::right);
    ASSERT_TRUE (state->local.popupOpen);

    // Another editor's edit rebuilds the row.
    blocks.erase (blocks.begin());
    EXPECT_FALSE (state->local.popupOpen) << "the next press would only close a menu that no longer acts";

    // Actions from the removed block's menu must leave the song untouched: the types and the Verse
    // mask are as they were before.
    find (menu, { "Delete" }).action();
    find (menu, { "Mute All" }).action();
    EXPECT_EQ (types(), (std::vector<T> { T::Verse, T::Chorus, T::Verse, T::Outro }));
    EXPECT_FALSE (mask (T::Verse).muted);

    closeMenus(); // the menu's own close finds nothing to release
    EXPECT_FALSE (state->local.popupOpen);
}
