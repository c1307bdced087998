// SPDX-License-Identifier: GPL-3.0-or-later
// The block row from the keyboard, in an editor on the (virtual) display:
// keys reach it as the framework delivers them, through the window's peer to
// the focused component and its parents.

#include "editor/PluginEditor.h"
#include "plugin/PluginProcessor.h"
#include "services/Callbacks.h"

#include "MouseEvents.h"
#include "support/ArrangementSnapshot.h"
#include "support/StateFixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <ostream>

using T = Block::Type;
using K = juce::KeyPress;
using Mods = juce::ModifierKeys;

namespace
{
// Tab carries no text character; Shift+Tab is the same key with the shift modifier, the
// framework's way back to the previous field.
const K tab { K::tabKey };
const K shiftTab { K::tabKey, Mods::shiftModifier, 0 };

// The key code and the text character are both c, so letter ('M') with no modifiers stands for a
// capital typed with caps lock, while Shift+M passes the shift modifier as well.
K letter (juce::juce_wchar c, Mods mods = {}) { return K (static_cast<int> (c), mods, c); }
// A command-modified key with no text character; the framework maps commandModifier to Cmd on
// macOS and to Ctrl elsewhere.
K command (int code) { return K (code, Mods::commandModifier, 0); }

/** Everything a key or a gesture may change: the song, the names shown, this
    instance's masks and the history. */
struct World
{
    // Copies each part of the state at construction, so a World taken before a gesture keeps its
    // values after the state changes; masks are stored in type order 0 to numTypes - 1, so two
    // Worlds compare mask by mask for the same type.
    explicit World (const State& state)
        : song (state.global->current), names (state.getBlockNames()), undo (state.getUndoDescription()),
          redo (state.getRedoDescription())
    {
        for (int t = 0; t < Block::numTypes; ++t)
            masks.push_back (state.local.getMuteMask (static_cast<T> (t)));
    }

    // Two Worlds are equal only when the song, the names, every mask and both history descriptions
    // match, so an equal pair means that the same step was recorded in the history, not merely the
    // same song.
    bool operator== (const World& o) const
    {
        return song == o.song && names == o.names && masks == o.masks && undo == o.undo && redo == o.redo;
    }

    bool operator!= (const World& o) const { return ! operator== (o); }

    ArrangementSnapshot song;
    juce::StringArray names;
    std::vector<MuteMask> masks;
    juce::String undo, redo;
};

// GoogleTest calls this to print a World in a failed expectation: the names, each length looked up
// in possible_lengths, the indexes of muted types, and the history texts.
void PrintTo (const World& w, std::ostream* os)
{
    *os << "{" << w.names.joinIntoString (", ") << " | lengths";

    for (auto length : w.song.lengths)
        *os << " " << possible_lengths[length];

    *os << " | muted";

    // Types are printed by index, not by name.
    for (size_t t = 0; t < w.masks.size(); ++t)
        if (w.masks[t].muted)
            *os << " " << t;

    *os << " | undo \"" << w.undo << "\", redo \"" << w.redo << "\"}";
}

/** The action of the top-level item text of menu. */
std::function<void()> itemOf (const juce::PopupMenu& menu, const juce::String& text)
{
    // The iterator is built without recursion, so only top-level items are matched, and the first
    // item whose text matches wins.
    for (juce::PopupMenu::MenuItemIterator it (menu); it.next();)
        if (it.getItem().text == text)
            return it.getItem().action;

    // A miss is a non-fatal failure; the returned no-op keeps a caller that calls the result at
    // once from calling an empty std::function.
    ADD_FAILURE() << "no item " << text;
    return [] {};
}

// Each test gets a fresh user folder from the base fixture and a processor and editor of its own,
// built by open and torn down in TearDown or at the end of a case.
class BlockRowKeysTest : public FreshUserFolder
{
protected:
    // The editor must sit on the desktop with a peer for press to work, so without a primary
    // display every test is skipped.
    void SetUp() override
    {
        FreshUserFolder::SetUp();

        if (juce::Desktop::getInstance().getDisplays().getPrimaryDisplay() == nullptr)
            GTEST_SKIP() << "no display";
    }

    // Open menus are dismissed and the loop pumped first so their pending callbacks run while the
    // editor still exists; the editor goes before the processor that created it.
    void TearDown() override
    {
        juce::PopupMenu::dismissAllActiveMenus();
        pump (50);
        editor.reset();
        processor.reset();
        FreshUserFolder::TearDown();
    }

    /** An editor at display scale s on the screen, with the keyboard focus,
        over the song Intro (4 bars), Verse (8), Chorus (32), Verse, Outro (1). */
    void open (double s = 1.0)
    {
        processor = std::make_unique<VelarinAudioProcessor> (VelarinAudioProcessorEditor::create);
        // The scale is set before load and before createEditor, so the editor is built at display
        // scale s from the start.
        state().global->setSetting (state().global->scale, s);
        load();

        editor.reset (dynamic_cast<VelarinAudioProcessorEditor*> (processor->createEditor()));
        ASSERT_NE (editor, nullptr);
        editor->setTopLeftPosition (20, 20);
        // addToDesktop gives the editor a peer of its own, which press relies on; pumping lets the
        // window appear before focus is asked for.
        editor->addToDesktop (0);
        editor->setVisible (true);
        pump (50);

        // As after a click on a part of the window that takes no focus itself.
        // The display tells the window of its focus a little later.
        editor->grabKeyboardFocus();
        pump (50);
        // false checks the editor itself, not one of its children.
        ASSERT_TRUE (editor->hasKeyboardFocus (false));
    }

    /** The song afresh: unmodified, no history, every type audible over its whole length. */
    void load()
    {
        // Lengths are indexed by type; every type not set below keeps four bars, so Intro has 4,
        // Verse 8, Chorus 32, Outro 1.
        std::vector<Length> lengths (Block::numTypes, Length::Four);
        lengths[static_cast<size_t> (T::Verse)] = Length::Eight;
        lengths[static_cast<size_t> (T::Chorus)] = Length::Thirtytwo;
        lengths[static_cast<size_t> (T::Outro)] = Length::One;
        const Arrangement song ("Keys", Genre::PopRockDisco, { T::Intro, T::Verse, T::Chorus, T::Verse, T::Outro }, lengths);

        state().setArrangement (EncryptedArrangement (song.encryptRAW ({})));
        // Cleared after setArrangement so that each case starts from an unmodified song.
        state().global->current.modified = false;

        // Each type gets an unmuted mask over its whole length, for example Verse gets { false,
        // 0.0, 8.0, 8.0 }, the value TheMuteKeysUnmuteWhatIsMuted expects after an unmute.
        for (int t = 0; t < Block::numTypes; ++t)
        {
            const auto bars = static_cast<double> (song.barsOf (static_cast<T> (t)));
            state().local.setMuteMask (static_cast<T> (t), { false, 0.0, bars, bars });
        }

        // load runs again between cases with the same editor open, so both callbacks are fired to
        // make the editor rebuild its row from the new song and masks.
        state().global->callbacks.trigger (Callbacks::Global::arrangement);
        state().local.callbacks.trigger (Callbacks::Local::reloadBlocks);
    }

public:
    // Open to the cases a test hands its fixture to.
    State& state() { return processor->state; }
    Components::BlockRowFocus& rowFocus() { return editor->mainWindow.blockFocus; }

    // Index counts blocks of the row from 0, left to right.
    Components::BlockComponent& blockAt (int index)
    {
        auto* block = editor->mainWindow.findBlockComponent (index);
        EXPECT_NE (block, nullptr) << "no block " << index;
        return *block;
    }

    /** A key as the window receives it; true when a component used it. */
    bool press (const K& key) { return editor->getPeer()->handleKeyPress (key); }

    /** The row with the focus and its ring, on block index. */
    void focusBlock (int index)
    {
        ASSERT_TRUE (rowFocus().focusRow());
        rowFocus().setFocusedIndex (index);
        ASSERT_EQ (rowFocus().getFocusedIndex(), index);
    }

    // The row's types in order, read from the global arrangement rather than from the components.
    std::vector<T> types()
    {
        std::vector<T> result;

        for (const auto& block : state().global->current.blocks)
            result.push_back (block.type);

        return result;
    }

    int barsOf (T type) { return state().global->current.barsOf (type); }
    bool muted (T type) { return state().local.getMuteMask (type).muted; }

    /** A press (and release, when the block survives it) in the bright part of block index's building. */
    void click (int index, Mods mods)
    {
        auto& block = blockAt (index);
        const auto area = block.getMuteArea();
        const juce::Point<float> point (static_cast<float> (area.getCentreX()), static_cast<float> (area.getBottom() - 6));
        // A press may delete the block (Shift-click deletes), so the SafePointer tells whether the
        // release still has a component to go to.
        const juce::Component::SafePointer<juce::Component> survivor (&block);

        block.moveReady = true;
        block.mouseMove (mouseEventAt (block, point, Mouse::none));
        block.mouseDown (mouseEventAt (block, point, mods));

        if (survivor != nullptr)
            block.mouseUp (mouseEventAt (block, point, Mouse::none));
    }

    /** Types name into the open dialog and confirms it with Return, all through the window. */
    void confirmName (const juce::String& name)
    {
        auto& dialog = editor->confirmationWindow;
        ASSERT_TRUE (dialog.isVisible());
        ASSERT_TRUE (dialog.input.hasKeyboardFocus (false));

        for (auto c : name)
            press (letter (c));

        press (K (K::returnKey));
        pump (20);
    }

    // Runs the message loop for the given time so that queued updates, repaints and focus changes
    // take place.
    static void pump (int milliseconds) { juce::MessageManager::getInstance()->runDispatchLoopUntil (milliseconds); }

    std::unique_ptr<VelarinAudioProcessor> processor;
    std::unique_ptr<VelarinAudioProcessorEditor> editor;
};
} // namespace

//==============================================================================
TEST_F (BlockRowKeysTest, TabFromTheEditorFocusesTheRowWithItsRingOnTheFirstBlock)
{
    // Right after open the editor itself holds the focus, so the row shows no ring.
    open();
    EXPECT_FALSE (rowFocus().isRingShown());

    EXPECT_TRUE (press (tab));
    EXPECT_TRUE (rowFocus().hasKeyboardFocus (false));
    EXPECT_TRUE (rowFocus().isRingShown());
    EXPECT_EQ (rowFocus().getFocusedIndex(), 0);

    // The ring lies inside the first block.
    const auto ring = editor->getLocalArea (&rowFocus(), rowFocus().getRingBounds().getSmallestIntegerContainer());
    const auto block = editor->getLocalArea (&blockAt (0), blockAt (0).getLocalBounds());
    EXPECT_TRUE (block.contains (ring)) << ring.toString() << " in " << block.toString();
    // The ring must cover more than half the block's width, not just a small mark inside it.
    EXPECT_GT (ring.getWidth(), block.getWidth() / 2);

    // The next Tab leaves the row, to the framework's next field; Shift+Tab comes back.
    press (tab);
    EXPECT_FALSE (rowFocus().hasKeyboardFocus (false));
    EXPECT_FALSE (rowFocus().isRingShown());

    press (shiftTab);
    EXPECT_TRUE (rowFocus().hasKeyboardFocus (false));
    EXPECT_TRUE (rowFocus().isRingShown());
    EXPECT_EQ (rowFocus().getFocusedIndex(), 0);
}

TEST_F (BlockRowKeysTest, EachKeyMakesTheEditOfItsGestureOnTheFocusedBlock)
{
    // Each case starts from the song of load with the focus on block focus, presses key once, and
    // lists the state expected afterwards.
    struct Case
    {
        const char* what;
        int focus;
        K key;
        std::vector<T> blocks;           // the row afterwards
        int focusAfter;
        T type;                          // a type and its bars afterwards
        // Verse's 8 bars serve as the check for cases that change no length.
        int bars;
        std::vector<T> mutedTypes;       // the types muted afterwards
        // An empty text means no step was added; mute keys never add one, as their cases show.
        const char* undoStep;            // the history's last step afterwards
    };

    const std::vector<T> song { T::Intro, T::Verse, T::Chorus, T::Verse, T::Outro };
    const std::vector<T> all { T::Verse, T::Chorus, T::Break, T::Bridge, T::PreChorus, T::Intro, T::Outro, T::Air };

    // Insert on block 1 puts a copy of the Verse after it and moves the focus to the copy at 2;
    // Cmd+Return on the last block appends a copy of the Outro at 5; Delete keeps the index unless
    // the last block goes, when it moves to the new last; Up and Down step Verse from 8 to 10 or
    // 6, Intro from 4 to 3, and nothing past 32 or 1.
    const Case cases[] = {
        { "Right", 0, K (K::rightKey), song, 1, T::Verse, 8, {}, "" },
        { "Right on the last block", 4, K (K::rightKey), song, 4, T::Verse, 8, {}, "" },
        { "Left", 2, K (K::leftKey), song, 1, T::Verse, 8, {}, "" },
        { "Left on the first block", 0, K (K::leftKey), song, 0, T::Verse, 8, {}, "" },
        { "Home", 3, K (K::homeKey), song, 0, T::Verse, 8, {}, "" },
        { "End", 1, K (K::endKey), song, 4, T::Verse, 8, {}, "" },
        { "Space", 1, K (K::spaceKey, {}, ' '), song, 1, T::Verse, 8, { T::Verse }, "" },
        { "m", 2, letter ('m'), song, 2, T::Verse, 8, { T::Chorus }, "" },
        { "M with caps lock", 2, letter ('M'), song, 2, T::Verse, 8, { T::Chorus }, "" },
        { "Shift+M", 0, letter ('M', Mods::shiftModifier), song, 0, T::Verse, 8, all, "" },
        { "Insert", 1, K (K::insertKey), { T::Intro, T::Verse, T::Verse, T::Chorus, T::Verse, T::Outro }, 2, T::Verse, 8, {}, "Insert Block" },
        { "Cmd+Return", 4, command (K::returnKey), { T::Intro, T::Verse, T::Chorus, T::Verse, T::Outro, T::Outro }, 5, T::Verse, 8, {}, "Insert Block" },
        { "Delete", 2, K (K::deleteKey), { T::Intro, T::Verse, T::Verse, T::Outro }, 2, T::Verse, 8, {}, "Delete Block" },
        { "Delete on the last block", 4, K (K::deleteKey), { T::Intro, T::Verse, T::Chorus, T::Verse }, 3, T::Verse, 8, {}, "Delete Block" },
        { "Cmd+Left", 2, command (K::leftKey), { T::Intro, T::Chorus, T::Verse, T::Verse, T::Outro }, 1, T::Verse, 8, {}, "Move Block" },
        { "Cmd+Right", 2, command (K::rightKey), { T::Intro, T::Verse, T::Verse, T::Chorus, T::Outro }, 3, T::Verse, 8, {}, "Move Block" },
        { "Cmd+Left on the first block", 0, command (K::leftKey), song, 0, T::Verse, 8, {}, "" },
        { "Cmd+Right on the last block", 4, command (K::rightKey), song, 4, T::Verse, 8, {}, "" },
        { "Up", 1, K (K::upKey), song, 1, T::Verse, 10, {}, "Change Length" },
        { "Down", 1, K (K::downKey), song, 1, T::Verse, 6, {}, "Change Length" },
        { "Down from 4 bars", 0, K (K::downKey), song, 0, T::Intro, 3, {}, "Change Length" },
        { "Up on the longest length", 2, K (K::upKey), song, 2, T::Chorus, 32, {}, "" },
        { "Down on the shortest length", 4, K (K::downKey), song, 4, T::Outro, 1, {}, "" },
        { "a letter of no key", 1, letter ('x'), song, 1, T::Verse, 8, {}, "" },
        { "Cmd+M", 1, letter ('m', Mods::commandModifier), song, 1, T::Verse, 8, {}, "" },
        { "Alt+Left", 2, K (K::leftKey, Mods::altModifier, 0), song, 2, T::Verse, 8, {}, "" },
    };

    // One editor serves every case; load resets the song, masks and history before each.
    open();

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        load();
        focusBlock (c.focus);

        press (c.key);

        EXPECT_EQ (types(), c.blocks);
        EXPECT_EQ (rowFocus().getFocusedIndex(), c.focusAfter);
        EXPECT_EQ (barsOf (c.type), c.bars);
        EXPECT_EQ (state().getUndoDescription(), c.undoStep);

        // Every type in all is checked, so a key that mutes too much fails as well as one that
        // mutes too little.
        for (auto type : all)
            EXPECT_EQ (muted (type), std::find (c.mutedTypes.begin(), c.mutedTypes.end(), type) != c.mutedTypes.end())
                << "type " << static_cast<int> (type);

        // The row was rebuilt or not: the focus and the ring stay with it.
        EXPECT_TRUE (rowFocus().hasKeyboardFocus (false));
        EXPECT_TRUE (rowFocus().isRingShown());
        // The ring still has a size after a rebuild, not just a flag set.
        EXPECT_EQ (rowFocus().getRingBounds().isEmpty(), false);
    }
}

TEST_F (BlockRowKeysTest, TheMuteKeysUnmuteWhatIsMuted)
{
    open();
    focusBlock (1);

    // m and Space both toggle the focused block's type: the first mutes Verse, the second unmutes
    // it.
    press (letter ('m'));
    EXPECT_TRUE (muted (T::Verse));
    press (K (K::spaceKey, {}, ' '));
    EXPECT_FALSE (muted (T::Verse));
    // The whole mask is compared, so an unmute must restore the full span from 0 to 8 bars, not
    // only clear the flag.
    EXPECT_EQ (state().local.getMuteMask (T::Verse), (MuteMask { false, 0.0, 8.0, 8.0 })) << "unmuted over the whole block, as a click does";

    // Shift+M unmutes every type once every block shows muted, and mutes them all otherwise.
    press (letter ('M', Mods::shiftModifier));
    EXPECT_TRUE (muted (T::Intro) && muted (T::Verse) && muted (T::Chorus) && muted (T::Outro));
    press (letter ('M', Mods::shiftModifier));
    EXPECT_FALSE (muted (T::Intro) || muted (T::Verse) || muted (T::Chorus) || muted (T::Outro));

    // With only Verse muted, not every block shows muted, so Shift+M mutes all of them.
    press (letter ('m'));
    press (letter ('M', Mods::shiftModifier));
    EXPECT_TRUE (muted (T::Intro) && muted (T::Verse) && muted (T::Chorus) && muted (T::Outro)) << "one muted type is not all";
}

TEST_F (BlockRowKeysTest, AKeyEditIsTheSameStepOfTheHistoryAsItsMouseGesture)
{
    struct Case
    {
        const char* what;
        // Each gesture acts on block 1, the same block the key reaches after focusBlock (1).
        std::function<void (BlockRowKeysTest&)> gesture; // on block 1, a Verse of 8 bars
        K key;
        // Mutes live in this instance's masks, not in the song, so the two mute cases expect the
        // song unchanged.
        bool changesSong;
    };

    const Case cases[] = {
        { "Cmd-click and Insert", [] (BlockRowKeysTest& t) { t.click (1, Mods (Mods::leftButtonModifier | Mods::commandModifier)); },
          K (K::insertKey), true },
        { "Duplicate and Cmd+Return", [] (BlockRowKeysTest& t) { itemOf (t.blockAt (1).createEditMenu(), "Duplicate")(); },
          command (K::returnKey), true },
        { "Shift-click and Delete", [] (BlockRowKeysTest& t) { t.click (1, Mods (Mods::leftButtonModifier | Mods::shiftModifier)); },
          K (K::deleteKey), true },
        { "a drop one place on and Cmd+Right", [] (BlockRowKeysTest& t) { t.editor->mainWindow.moveItem (1, 2); },
          command (K::rightKey), true },
        { "the length menu's next length and Up", [] (BlockRowKeysTest& t) { itemOf (t.blockAt (1).createLengthMenu(), "10")(); },
          K (K::upKey), true },
        { "the length menu's previous length and Down", [] (BlockRowKeysTest& t) { itemOf (t.blockAt (1).createLengthMenu(), "6")(); },
          K (K::downKey), true },
        { "a click and M", [] (BlockRowKeysTest& t) { t.click (1, Mouse::left); }, letter ('m'), false },
        { "Mute All and Shift+M", [] (BlockRowKeysTest& t) { itemOf (t.blockAt (1).createEditMenu(), "Mute All")(); },
          letter ('M', Mods::shiftModifier), false },
    };

    open();

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);

        // The mouse path: the state before, after the gesture and after one undo, each from a
        // fresh load.
        load();
        const World before (state());
        c.gesture (*this);
        const World byMouse (state());
        state().undo();
        const World mouseUndone (state());

        // The key path starts from a second fresh load, so both paths begin from equal states.
        load();
        focusBlock (1);
        press (c.key);
        const World byKey (state());
        state().undo();
        const World keyUndone (state());

        // Equal after the edit and equal after undo means the key and the gesture recorded the
        // same step with the same text.
        EXPECT_EQ (byKey, byMouse);
        EXPECT_EQ (keyUndone, mouseUndone);
        EXPECT_NE (byKey, before) << "the key did something";
        EXPECT_EQ (byKey.song != before.song, c.changesSong);
    }
}

TEST_F (BlockRowKeysTest, F2RenamesTheTypeThroughTheMenusDialog)
{
    open();

    // By the menu item first, then by the key: the same dialog, the same step.
    itemOf (blockAt (1).createEditMenu(), "Rename")();
    EXPECT_EQ (editor->confirmationWindow.message.getText(), "Rename Part");
    editor->confirmationWindow.input.grabKeyboardFocus();
    confirmName ("Strophe");
    const World byMenu (state());
    // The new name is stored for Verse under Genre::UserDefined.
    ASSERT_EQ (state().global->getBlockName (T::Verse, Genre::UserDefined), "Strophe");

    load();
    focusBlock (1);
    EXPECT_TRUE (press (K (K::F2Key)));
    EXPECT_EQ (editor->confirmationWindow.message.getText(), "Rename Part");

    // The dialog's field takes the typing: none of it reaches the row.
    confirmName ("Strophe");
    // Equal to the menu result, history text included, and the row keeps its order, so none of the
    // typed letters acted on a block.
    EXPECT_EQ (World (state()), byMenu);
    EXPECT_EQ (types(), (std::vector<T> { T::Intro, T::Verse, T::Chorus, T::Verse, T::Outro }));
    EXPECT_EQ (state().getUndoDescription(), "Rename");
}

TEST_F (BlockRowKeysTest, TheMenuKeyAndShiftF10OpenTheFocusedBlocksMenu)
{
    open();
    std::vector<K> keys { K (K::F10Key, Mods::shiftModifier, 0) };

    // A zero code means the platform has no context-menu key, and only Shift+F10 is tried.
    if (Components::BlockRowFocus::contextMenuKeyCode() != 0)
        keys.push_back (K (Components::BlockRowFocus::contextMenuKeyCode()));

    for (const auto& key : keys)
    {
        SCOPED_TRACE (key.getTextDescription());
        focusBlock (2);

        // Only block 2's menu opens, and the state's popupOpen flag follows it.
        EXPECT_TRUE (press (key));
        EXPECT_TRUE (blockAt (2).isEditPopupOpen());
        EXPECT_FALSE (blockAt (1).isEditPopupOpen());
        EXPECT_TRUE (state().local.popupOpen);

        juce::PopupMenu::dismissAllActiveMenus();
        // Dismissal takes effect in the message loop, so the flag is checked after a pump.
        pump (50);
        EXPECT_FALSE (state().local.popupOpen);
    }
}

TEST_F (BlockRowKeysTest, TheFocusSurvivesRebuildsAndStaysInsideTheRow)
{
    open();
    focusBlock (3);

    // Another editor's edits rebuild the row.
    state().insertBlock (T::Air, 0);
    EXPECT_EQ (rowFocus().getFocusedIndex(), 3);
    EXPECT_TRUE (rowFocus().isRingShown());

    // After removing indexes 5 and 4 the row is Air, Intro, Verse, Chorus, and index 3 is still
    // valid.
    state().deleteBlock (5);
    state().deleteBlock (4);
    EXPECT_EQ (rowFocus().getFocusedIndex(), 3);
    // With three blocks left, index 3 no longer exists and the focus falls back to the last block,
    // 2.
    state().deleteBlock (3);
    EXPECT_EQ (rowFocus().getFocusedIndex(), 2) << "the last block, when the focused one is gone";
    EXPECT_TRUE (rowFocus().hasKeyboardFocus (false));

    // The ring is drawn where the rebuilt row shows the block.
    const auto ring = editor->getLocalArea (&rowFocus(), rowFocus().getRingBounds().getSmallestIntegerContainer());
    EXPECT_TRUE (editor->getLocalArea (&blockAt (2), blockAt (2).getLocalBounds()).contains (ring));

    // Undo and redo keep working with the row focused: they reach the editor.
    press (K (K::insertKey));
    ASSERT_EQ (types().size(), 4u);
    EXPECT_TRUE (press (letter ('z', Mods::commandModifier)));
    EXPECT_EQ (types().size(), 3u);
    EXPECT_TRUE (press (letter ('Z', Mods (Mods::commandModifier | Mods::shiftModifier))));
    EXPECT_EQ (types().size(), 4u);
}

TEST_F (BlockRowKeysTest, AClickPicksTheFocusedBlockAndTheFirstTabShowsTheRing)
{
    open();
    auto& block = blockAt (3);

    // A press in the sky above a block changes nothing there.
    const auto sky = editor->getLocalPoint (&block, juce::Point<int> (block.getWidth() / 2, 3));
    auto* peer = editor->getPeer();
    // Move, press and release go through the peer with increasing times, as a real click would.
    const auto now = juce::Time::currentTimeMillis();
    peer->handleMouseEvent (juce::MouseInputSource::InputSourceType::mouse, sky.toFloat(), Mouse::none, 1.0f, 0.0f, now);
    peer->handleMouseEvent (juce::MouseInputSource::InputSourceType::mouse, sky.toFloat(), Mouse::left, 1.0f, 0.0f, now + 1);
    peer->handleMouseEvent (juce::MouseInputSource::InputSourceType::mouse, sky.toFloat(), Mouse::none, 1.0f, 0.0f, now + 2);
    pump (20);

    // The click gives the row the focus and picks block 3, yet shows no ring.
    EXPECT_TRUE (rowFocus().hasKeyboardFocus (false));
    EXPECT_EQ (rowFocus().getFocusedIndex(), 3);
    EXPECT_FALSE (rowFocus().isRingShown()) << "a mouse user sees no ring";

    // Nor do the keys act on the block: Space, say, goes on to the host's transport.
    EXPECT_FALSE (press (K (K::spaceKey, {}, ' ')));
    EXPECT_FALSE (press (K (K::deleteKey)));
    EXPECT_FALSE (muted (T::Verse));

    // The first Tab shows the ring on the clicked block instead of leaving the row, and changes no
    // block.
    EXPECT_TRUE (press (tab));
    EXPECT_TRUE (rowFocus().isRingShown());
    EXPECT_EQ (rowFocus().getFocusedIndex(), 3);
    EXPECT_EQ (types(), (std::vector<T> { T::Intro, T::Verse, T::Chorus, T::Verse, T::Outro }));
}

TEST_F (BlockRowKeysTest, TheRowTakesNoKeysWhileItIsHidden)
{
    struct Case
    {
        const char* what;
        std::function<void (BlockRowKeysTest&)> hide;
    };

    const Case cases[] = {
        { "collapsed", [] (BlockRowKeysTest& t)
          {
              // The flag alone does not reach the editor; the callback makes it collapse.
              t.state().local.collapsed = true;
              t.state().local.callbacks.trigger (Callbacks::Local::collapsed);
          } },
        { "the import page", [] (BlockRowKeysTest& t) { t.editor->pages.show (Components::Pages::Page::import); } },
        { "the share page", [] (BlockRowKeysTest& t) { t.editor->pages.show (Components::Pages::Page::share); } },
        { "the about page", [] (BlockRowKeysTest& t) { t.editor->aboutWindow.setVisible (true); } },
    };

    // Hiding is never undone, so each case opens a new editor and drops it at the end.
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        open();
        focusBlock (1);
        const World before (state());

        c.hide (*this);

        for (const auto& key : { letter ('m'), K (K::deleteKey), K (K::insertKey), command (K::rightKey), K (K::upKey) })
            EXPECT_FALSE (rowFocus().keyPressed (key)) << key.getTextDescription();

        EXPECT_EQ (World (state()), before);
        EXPECT_FALSE (rowFocus().isRingShown());
        // A hidden row also refuses to take the focus.
        EXPECT_FALSE (rowFocus().focusRow());

        editor.reset();
        processor.reset();
    }
}

TEST_F (BlockRowKeysTest, TextFieldsKeepTheirKeys)
{
    open();
    focusBlock (1);
    const World before (state());
    // Row keys of every kind: editing, moving, navigation, F2, and the three mute keys.
    const std::vector<K> keys { K (K::deleteKey), K (K::insertKey), K (K::leftKey), K (K::homeKey), K (K::upKey),
                                K (K::F2Key), command (K::rightKey), letter ('m'), K (K::spaceKey, {}, ' '),
                                letter ('M', Mods::shiftModifier) };

    // The import page's key field.
    editor->pages.show (Components::Pages::Page::import);
    auto& keyField = editor->topBar.importBar.keyField;
    keyField.grabKeyboardFocus();
    ASSERT_TRUE (keyField.hasKeyboardFocus (false));

    for (const auto& key : keys)
        press (key);

    // Only the printable keys land in the field, m, Space and M in order, giving "m M"; none of
    // the keys reaches the row.
    EXPECT_EQ (keyField.getText(), "m M");
    EXPECT_EQ (World (state()), before);
    // F2 in the field opens no rename dialog.
    EXPECT_FALSE (editor->confirmationWindow.isVisible());

    // The home bar's arrangement box starts a search with a letter.
    editor->pages.show (Components::Pages::Page::home);
    editor->topBar.homeBar.arrangementBox.grabKeyboardFocus();
    press (letter ('m'));
    press (K (K::deleteKey));
    EXPECT_EQ (World (state()), before);
    // The typed letter opens the box's list, and while it is open the row takes no keys; Escape
    // closes it.
    EXPECT_FALSE (rowFocus().canTakeKeys()) << "the open list lies over the row";
    press (K (K::escapeKey));
    pump (50);

    // The dialog's field, opened from the row by F2.
    focusBlock (1);
    press (K (K::F2Key));
    auto& input = editor->confirmationWindow.input;
    ASSERT_TRUE (input.hasKeyboardFocus (false));

    // Lower and upper case letters and a space, all typed as text into the dialog's field.
    for (const auto& c : juce::String ("Mm m"))
        press (letter (c));

    EXPECT_EQ (input.getText(), "Mm m");
    EXPECT_EQ (World (state()), before);
}

TEST_F (BlockRowKeysTest, TheRingIsDrawnInTheThemesColoursAndScalesWithTheDisplay)
{
    // The two theme colours the ring is expected to be drawn in.
    const auto yellow = Colors::vl_yellow, navy = Colors::vl_navy;

    // How much of a pixel the bright band covers, where it lies on the dark one or on the sky.
    const auto brightPart = [&] (juce::Colour c)
    {
        // The green channel is placed on a line from navy at 0 to yellow at 1, so a pixel half way
        // between counts as half a bright pixel; pixels whose blue is 0x60 or more count as no
        // part of the band.
        const auto part = (c.getFloatGreen() - navy.getFloatGreen()) / (yellow.getFloatGreen() - navy.getFloatGreen());
        return c.getBlue() < 0x60 ? juce::jlimit (0.0f, 1.0f, part) : 0.0f;
    };

    // Each scale opens an editor of its own, dropped at the end of the iteration.
    for (const auto s : { 0.75, 1.0, 1.5 })
    {
        SCOPED_TRACE (s);
        open (s);
        // The picture checks rest on the theme giving these two colours, so a different theme
        // stops the case early.
        ASSERT_EQ (state().local.theme.getColour (7), yellow);
        ASSERT_EQ (state().local.theme.getColour (1), navy);
        focusBlock (2);

        auto& block = blockAt (2);
        const auto bounds = editor->getLocalArea (&block, block.getLocalBounds());
        // On the block's left edge, ten pixels above the bottom of its mute area, where the wall
        // is white.
        const auto wall = editor->getLocalPoint (&block, juce::Point<int> (0, block.getMuteArea().getBottom() - 10));
        // The number of pixels sampled, 8 × s truncated plus 2: 8 at 0.75, 10 at 1.0, 14 at 1.5.
        const auto band = static_cast<int> (8.0 * s) + 2;

        // Down from the block's top edge over the sky, and in from its left edge over its white wall.
        const auto picture = [&]
        {
            // The snapshot is taken at scale 1 of the editor's own bounds, so pixels are addressed
            // in editor coordinates.
            const auto image = editor->createComponentSnapshot (editor->getLocalBounds(), true, 1.0f);
            std::pair<std::vector<juce::Colour>, std::vector<juce::Colour>> lines;

            for (int i = 0; i < band; ++i)
            {
                lines.first.push_back (image.getPixelAt (bounds.getCentreX(), bounds.getY() + i));
                lines.second.push_back (image.getPixelAt (bounds.getX() + i, wall.y));
            }

            return lines;
        };

        const auto [down, across] = picture();
        float bright = 0.0f;

        for (auto c : down)
            bright += brightPart (c);

        // The partial coverages along the downward line are summed; at scale 1.5 the expected band
        // is 3.75 pixels, give or take 0.4.
        EXPECT_NEAR (bright, 2.5 * s, 0.4) << "the bright band, 2.5 pixels at scale 1";

        // Over white, the dark band lies on both sides of the bright one.
        const auto isBright = [&] (juce::Colour c) { return brightPart (c) > 0.5f; };
        const auto isDark = [] (juce::Colour c) { return c.getPerceivedBrightness() < 0.4f; };
        // Across the wall the order must be dark, then bright, then dark again, then the white
        // wall.
        const auto firstBright = std::find_if (across.begin(), across.end(), isBright);
        ASSERT_NE (firstBright, across.end());
        EXPECT_TRUE (std::any_of (across.begin(), firstBright, isDark));
        const auto afterBright = std::find_if_not (firstBright, across.end(), isBright);
        const auto white = std::find_if (afterBright, across.end(), [] (juce::Colour c) { return c.getPerceivedBrightness() > 0.95f; });
        ASSERT_NE (white, across.end()) << "the wall shows inside the ring";
        EXPECT_TRUE (std::any_of (afterBright, white, isDark));

        // Without the focus there is no ring.
        editor->grabKeyboardFocus();
        const auto [plainDown, plainAcross] = picture();
        EXPECT_TRUE (std::none_of (plainDown.begin(), plainDown.end(), isBright));
        EXPECT_TRUE (std::none_of (plainAcross.begin(), plainAcross.end(), isBright));

        editor.reset();
        processor.reset();
    }
}
