// SPDX-License-Identifier: GPL-3.0-or-later
#include "state/State.h"

#include "services/Callbacks.h"

#include "support/StateFixture.h"

#include <gtest/gtest.h>

#include <functional>

using T = Block::Type;

namespace
{
/** An instance whose edits are counted as every open editor would see them. */
class StateEditsTest : public StateFixture
{
protected:
    void SetUp() override
    {
        StateFixture::SetUp();
        state->global->callbacks.add (Callbacks::Global::arrangement, &scope, [this] { ++notified; });
        song().modified = false;
    }

    Arrangement& song() { return state->global->current; }

    int notified = 0;
    Taskel::ScopeTrackedFunctions::FunctionScope<void()> scope;
};
} // namespace

TEST_F (StateEditsTest, EveryEditTellsTheEditorsOnce)
{
    // The default song: Intro, Verse, Verse, Bridge, PreChorus, Chorus, ...
    const std::pair<const char*, std::function<void (State&)>> edits[] = {
        { "insert", [] (State& s) { s.insertBlock (T::Air, 1); } },
        { "delete", [] (State& s) { s.deleteBlock (1); } },
        { "move", [] (State& s) { s.moveBlock (0, 3); } },
        { "type", [] (State& s) { s.setBlockType (0, T::Outro); } },
        { "heights", [] (State& s) { s.setBlockHeights (0, { 1, 1 }); } },
        { "length", [] (State& s) { s.setLength (T::Verse, Length::Two); } },
        { "rename", [] (State& s) { s.renameBlockType (T::Verse, "Strophe"); } },
    };

    for (const auto& [what, edit] : edits)
    {
        SCOPED_TRACE (what);
        state->global->fromKey (Arrangements::getDefaultArrangement (Genre::PopRockDisco).encryptRAW ({}));
        notified = 0;

        edit (*state);

        EXPECT_EQ (notified, 1);
        EXPECT_TRUE (song().modified);
    }
}

TEST_F (StateEditsTest, AnEditThatChangesNothingLeavesTheSongUnmodified)
{
    state->setBlockType (1, T::Verse);
    state->setLength (T::Verse, Length::Eight);
    state->setBlockHeights (1, Block::defaultHeight (T::Verse));

    EXPECT_FALSE (song().modified);
    EXPECT_EQ (notified, 3); // the editors redraw all the same
}

TEST_F (StateEditsTest, AChangedLengthFitsThisInstancesMasks)
{
    // A Verse mask drawn on eight bars that mutes its last two, and a song mask to the end.
    state->local.setMuteMask (T::Verse, { false, 6, 8, 8 });
    const auto total = song().totalBars();
    state->local.bigMuteMask.store ({ false, 0, static_cast<double> (total), static_cast<double> (total) });

    state->setLength (T::Verse, Length::Sixteen);

    // Edges in the second half keep their distance from the end.
    EXPECT_EQ (state->local.getMuteMask (T::Verse), (MuteMask { false, 14, 16, 16 }));
    EXPECT_EQ (state->local.bigMuteMask.load().length, song().totalBars());
    EXPECT_EQ (state->local.bigMuteMask.load().end, song().totalBars());
    EXPECT_EQ (song().totalBars(), total + 3 * 8); // the default song has three Verses
}

TEST_F (StateEditsTest, RenamingSwitchesTheSongToUserDefinedNames)
{
    state->global->fromKey (Arrangements::getDefaultArrangement (Genre::EDMHouseElectronic).encryptRAW ({}));
    ASSERT_FALSE (song().modified);

    state->renameBlockType (T::Chorus, "  Hook  ");

    EXPECT_EQ (song().genre, Genre::UserDefined);
    EXPECT_EQ (state->global->genre, Genre::UserDefined);
    EXPECT_TRUE (song().modified);
    EXPECT_EQ (state->global->getBlockName (T::Chorus, Genre::UserDefined), "Hook");
    EXPECT_EQ (state->global->getBlockName (T::Verse, Genre::UserDefined), "Verse"); // the others keep the pop names

    // A second rename of a user-defined song is not a change of the song itself.
    song().modified = false;
    state->renameBlockType (T::Verse, "Strophe");
    EXPECT_FALSE (song().modified);

    state->resetBlockTypeName (T::Chorus);
    EXPECT_EQ (state->global->getBlockName (T::Chorus, Genre::UserDefined), "Chorus");
    EXPECT_EQ (state->global->getBlockName (T::Verse, Genre::UserDefined), "Strophe");
}

TEST_F (StateEditsTest, APictureShowsEveryBlockOpenWhileTheMasksStayForTheAudio)
{
    const MuteMask mask { true, 2, 6, 8 };
    state->local.setMuteMask (T::Verse, mask);
    state->local.blockMarks[static_cast<size_t> (T::Verse)].hoverBlock = true;

    state->local.snapshotting = true;
    const auto pictured = state->getBlockInfoGUI (1); // the default song's first Verse
    state->local.snapshotting = false;

    EXPECT_FALSE (pictured.muted);
    EXPECT_EQ (pictured.begin, 0.0);
    EXPECT_EQ (pictured.end, pictured.bars);
    EXPECT_FALSE (pictured.marks.hoverBlock);
    EXPECT_EQ (state->local.getMuteMask (T::Verse), mask);

    const auto live = state->getBlockInfoGUI (1);
    EXPECT_TRUE (live.muted);
    EXPECT_TRUE (live.marks.hoverBlock);
}
