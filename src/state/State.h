// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "model/SpinLock.h"
#include "services/ArrangementHistory.h"
#include "services/GlobalState.h"
#include "state/LocalState.h"

#include <juce_graphics/juce_graphics.h>

#include <functional>

namespace juce { class LookAndFeel; }

/** What a block component needs to draw one block. */
struct BlockInfo
{
    int type = 0;
    juce::String name;
    bool muted = false;
    double begin = 0.0, end = 0.0; // the type's mask edges on the type's current length
    double length = 0.0;           // bars of the type
    Block::Height heights;
    BlockMarks marks;
    int blockBegin = 0;            // first bar of the block
    int bars = 0;
    double beatResolution = 1.0;
    bool colorCoded = false;
};

/** One instance's view of the world: its own Local::State and the process-wide
    Global::State, with the operations the processor and the editor call.
    Registers itself with the global state for its lifetime. */
class State
{
public:
    State();
    ~State();

    /** The song the editor draws: the shared one, or while a picture of
        another is taken (an import's preview), that one, which nothing plays. */
    const Arrangement& shownSong() const noexcept { return pictured != nullptr ? *pictured : global->current; }

    /** The three below describe shownSong(). */
    BlockInfo getBlockInfoGUI (int index) const;

    /** One display name per block; a type that occurs more than once is numbered ("Verse 1", "Verse 2"). */
    juce::StringArray getBlockNames() const;

    /** First bar of block index of the current arrangement (0 for index <= 0). */
    int getBlockBegin (int index) const;

    //==============================================================================
    // Edits of the shared arrangement. Each changes it under its lock, marks it
    // modified when something changed, and then tells every open editor
    // (Callbacks::Global::arrangement); the audio threads see the change at
    // their next block.

    /** Inserts a block of type before index, unless the row already holds the most blocks it can. */
    void insertBlock (Block::Type type, int index);

    /** Removes block index, unless it is the only one. */
    void deleteBlock (int index);

    /** Moves block from to position to. */
    void moveBlock (int from, int to);

    /** Gives block index another type, with that type's default heights. */
    void setBlockType (int index, Block::Type type);

    /** Sets the two wall heights of block index. */
    void setBlockHeights (int index, Block::Height heights);

    /** Sets the length of a type, and fits this instance's masks of the type and
        of the whole song to the new lengths (other instances keep theirs, which
        the block function maps onto the new lengths). */
    void setLength (Block::Type type, Length length);

    /** Names a block type: the arrangement switches to user-defined names (and
        counts as modified when it had other names); the name is kept in the settings. */
    void renameBlockType (Block::Type type, const juce::String& name);

    /** Sets the genre of the arrangement and of the process; the arrangement
        counts as modified when the genre differs from the one it had. */
    void setGenre (Genre genre);

    /** Gives a user-defined block type its ordinary name back. */
    void resetBlockTypeName (Block::Type type);

    /** Records a change of block index's heights made step by step (a drag of
        its roof, written straight into the arrangement) as one step of the
        history; before and modifiedBefore are as they were when it began. */
    void recordHeightsEdit (int index, Block::Height before, bool modifiedBefore);

    //==============================================================================
    // The process-wide history of these edits (masks are the instance's own and
    // are not in it). An undo applies like any edit and tells every editor.

    bool canUndo() const;
    bool canRedo() const;

    /** What undo or redo would do, such as "Insert Block"; empty when nothing. */
    juce::String getUndoDescription() const;
    juce::String getRedoDescription() const;

    void undo();
    void redo();

    /** The process theme becomes newTheme in every instance; every editor lays itself out again. */
    void setTheme (const Theme& newTheme);

    /** setTheme without telling the editors, for a caller that tells them itself. Any thread. */
    void applyTheme (const Theme& newTheme);

    void saveArrangement (const EncryptedArrangement& e)   { global->saveArrangement (e); }
    void deleteArrangement (const EncryptedArrangement& e) { global->deleteArrangement (e); }
    void setArrangement (const EncryptedArrangement& e)    { global->setArrangement (e); }
    void clearTempCache()                                  { global->clearTempCache(); }

    SpinLock processingLock;
    juce::SharedResourcePointer<Global::State> global;
    Local::State local;
    std::function<juce::LookAndFeel*()> lookAndFeelProvider;

    /** Set only for the time a picture of a song of the editor's own is taken. */
    const Arrangement* pictured = nullptr;

private:
    void registerWithGlobalState();
    void arrangementChanged();

    /** Runs change on the arrangement; what it changed becomes one step of the
        history named name. Every editor is told either way. */
    void edit (const juce::String& name, const std::function<void()>& change);

    /** One step of the history, from before to after (already in place). */
    void recordStep (const juce::String& name, ArrangementContent before, ArrangementContent after);

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (State)
};
