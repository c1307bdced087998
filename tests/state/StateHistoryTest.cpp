// SPDX-License-Identifier: GPL-3.0-or-later
#include "state/State.h"

#include "services/ArrangementHistory.h"
#include "services/Callbacks.h"

#include "support/StateFixture.h"

#include <gtest/gtest.h>

#include <functional>

using T = Block::Type;

namespace
{
// Starts every test from the EDM default song and counts the arrangement notifications that reach
// the editors.
class StateHistoryTest : public StateFixture
{
protected:
    void SetUp() override
    {
        StateFixture::SetUp();
        // The song is loaded before the callback is added, so loading it never counts in notified.
        state->global->fromKey (Arrangements::getDefaultArrangement (Genre::EDMHouseElectronic).encryptRAW ({}));
        state->global->callbacks.add (Callbacks::Global::arrangement, &scope, [this] { ++notified; });
    }

    // A comparable copy of the whole shared arrangement, used to check that undo and redo restore
    // it exactly.
    ArrangementContent content() const { return ArrangementContent::of (state->global.get()); }

    int notified = 0;
    Taskel::ScopeTrackedFunctions::FunctionScope<void()> scope;
};
} // namespace

TEST_F (StateHistoryTest, EveryEditUndoesAndRedoesUnderItsName)
{
    // Each entry pairs a trace label, the name the history should give the step, and the edit
    // itself.
    const std::tuple<const char*, const char*, std::function<void (State&)>> edits[] = {
        { "insert", "Insert Block", [] (State& s) { s.insertBlock (T::Air, 3); } },
        { "delete", "Delete Block", [] (State& s) { s.deleteBlock (0); } },
        { "move", "Move Block", [] (State& s) { s.moveBlock (0, 5); } },
        { "type", "Change Block Type", [] (State& s) { s.setBlockType (2, T::Outro); } },
        { "heights", "Change Shape", [] (State& s) { s.setBlockHeights (2, { 1, 6 }); } },
        { "length", "Change Length", [] (State& s) { s.setLength (T::Chorus, Length::Three); } },
        { "rename", "Rename", [] (State& s) { s.renameBlockType (T::Chorus, "Hook"); } },
    };

    for (const auto& [what, name, edit] : edits)
    {
        SCOPED_TRACE (what);
        const auto before = content();

        edit (*state);
        const auto after = content();
        // Asserted rather than expected: an edit that changed nothing would make the undo checks
        // below pass trivially.
        ASSERT_NE (after, before);
        EXPECT_TRUE (state->canUndo());
        EXPECT_EQ (state->getUndoDescription(), name);

        notified = 0;
        state->undo();
        EXPECT_EQ (content(), before); // the modified flag and the stored names included
        EXPECT_EQ (notified, 1);       // every open editor hears of it
        EXPECT_EQ (state->getRedoDescription(), name);

        state->redo();
        EXPECT_EQ (content(), after);
        EXPECT_EQ (notified, 2);

        // Undoing again restores before, so each edit in the loop starts from the same song and
        // leaves only a redo step behind.
        state->undo();
    }
}

TEST_F (StateHistoryTest, OneHistoryForEveryInstanceOfTheProcess)
{
    // A second State shares the history of the first, so it can undo an edit made through state,
    // which then finds it redoable.
    State other;
    state->insertBlock (T::Break, 0);

    EXPECT_TRUE (other.canUndo());
    other.undo();
    EXPECT_NE (state->global->current.blocks.front().type, T::Break);
    EXPECT_TRUE (state->canRedo());
}

TEST_F (StateHistoryTest, EditsThatChangeNothingAndMaskEditsLeaveNoStep)
{
    // Writing a block's current type and a type's current length back, and any mask edit, record
    // no step.
    state->setBlockType (1, state->global->current.blocks[1].type);
    state->setLength (T::Verse, state->global->current.lengths[static_cast<size_t> (T::Verse)]);
    state->local.setMuteMask (T::Verse, { true, 0, 8, 8 });

    EXPECT_FALSE (state->canUndo());
}

TEST_F (StateHistoryTest, KeepsAtLeastAHundredStepsAndForgetsThemWhenAnotherSongIsLoaded)
{
    const auto start = content();

    // i % 7 changes on every pass, so each call differs from the one before it and adds its own
    // step.
    for (int i = 0; i < 150; ++i)
        state->setBlockHeights (0, { 1 + i % 7, 1 + (i / 7) % 7 });

    int undone = 0;

    while (state->canUndo())
    {
        state->undo();
        ++undone;
    }

    EXPECT_GE (undone, 100);
    // All 150 steps are kept, more than the hundred the test name asks for.
    EXPECT_EQ (undone, 150);
    EXPECT_EQ (content(), start);

    state->insertBlock (T::Air, 0);
    state->setArrangement (*Arrangements::getEmptyArrangement (Genre::Ambient).encrypt());
    EXPECT_FALSE (state->canUndo());
    EXPECT_FALSE (state->canRedo());
}

TEST_F (StateHistoryTest, AHeightsDragIsOneStep)
{
    auto& song = state->global->current;
    const auto before = song.blocks[4].height;
    ASSERT_FALSE (song.modified);

    // A drag writes the heights step by step, then records the whole gesture.
    for (int h = 1; h <= 7; ++h)
        song.setBlockHeights (4, { h, 8 - h });

    // The drag went through Arrangement::setBlockHeights without State, so recordHeightsEdit
    // stores the gesture as one step from the height before the drag to the current one.
    state->recordHeightsEdit (4, before, false);
    EXPECT_EQ (state->getUndoDescription(), "Change Shape");

    state->undo();
    EXPECT_EQ (song.blocks[4].height, before);
    EXPECT_FALSE (song.modified); // as it was before the drag
    EXPECT_FALSE (state->canUndo());

    state->redo();
    EXPECT_EQ (song.blocks[4].height, (Block::Height { 7, 1 }));

    // A drag that ends where it began is no step at all.
    state->recordHeightsEdit (4, song.blocks[4].height, true);
    // The unchanged gesture added no step, so this undo takes back the redone drag and nothing is
    // left.
    state->undo();
    EXPECT_FALSE (state->canUndo());
}
