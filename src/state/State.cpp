// SPDX-License-Identifier: GPL-3.0-or-later
#include "state/State.h"

#include "model/BlockNames.h"
#include "services/ArrangementHistory.h"
#include "services/Callbacks.h"

State::State()
{
    registerWithGlobalState();
}

State::~State()
{
    // Removing this pointer under the lock means a later instance's registration never copies the
    // track of an instance that is being destroyed.
    const juce::ScopedLock sl (global->instancesLock);
    auto& instances = global->instances;
    instances.erase (std::remove (instances.begin(), instances.end(), this), instances.end());
}

void State::registerWithGlobalState()
{
    auto& shared = *global;
    // The lock is held for the whole registration, so the front instance cannot unregister while
    // its track is copied. The emptiness check runs before this instance is pushed, so an empty
    // list means no other instance is open.
    const juce::ScopedLock sl (shared.instancesLock);

    // A new track starts with the chords of the tracks already open.
    if (! shared.instances.empty())
        local.midiTrack = std::make_unique<MidiTrack> (*shared.instances.front()->local.midiTrack);
    else
        local.midiTrack = std::make_unique<MidiTrack> (generateDefaultMidiTrack());

    shared.instances.push_back (this);
    local.setTheme (shared.theme);

    const auto& song = shared.current;
    // With the setting on, every type's mask starts muted; a mask already muted is never unmuted
    // here.
    const auto startMuted = static_cast<bool> (shared.getSetting (shared.initmute));

    for (int i = 0; i < Block::numTypes; ++i)
    {
        const auto type = static_cast<Block::Type> (i);
        // Example: a fresh mask (begin 0, end 1, length 1) on a type of 4 bars. Begin 0 is below
        // the half 0.5 and stays 0; end 1 is above it and becomes 1 - 1 + 4 = 4, so the mask
        // covers the whole block.
        auto mask = local.getMuteMask (type).rescaled (song.barsOf (type));
        mask.muted = mask.muted || startMuted;
        local.setMuteMask (type, mask);
    }

    // The whole-song mask gets the same fitting, onto the song's total bars.
    local.bigMuteMask.store (local.bigMuteMask.load().rescaled (song.totalBars()));
}

BlockInfo State::getBlockInfoGUI (int index) const
{
    const auto& song = shownSong();
    BlockInfo info;

    // An index outside the shown song gives a default BlockInfo: empty name, zero length, unmuted.
    if (index < 0 || index >= static_cast<int> (song.blocks.size()))
        return info;

    const auto& block = song.blocks[static_cast<size_t> (index)];
    const auto mask = local.getMuteMask (block.type);
    const auto bars = song.barsOf (block.type);

    info.type = static_cast<int> (block.type);
    info.name = global->getBlockName (block.type, song.genre);
    info.length = bars;
    info.heights = block.height;

    // A picture of the song shows it as anyone would see it: every block open,
    // nothing hovered. The masks themselves stay as they are, for the audio.
    if (local.snapshotting)
    {
        // Begin, muted and marks keep their BlockInfo defaults here: 0, false and no hover.
        info.end = bars;
    }
    else
    {
        info.muted = mask.muted;
        // The edges are mapped from the mask's own frame, because another instance may have
        // changed the type's length since the mask was drawn.
        info.begin = mask.map (mask.begin, bars);
        info.end = mask.map (mask.end, bars);
        info.marks = local.blockMarks[static_cast<size_t> (block.type)];
    }

    info.blockBegin = getBlockBegin (index);
    info.bars = bars;
    info.beatResolution = local.beatResolution;
    info.colorCoded = global->getSetting (global->colorcoded);
    return info;
}

juce::StringArray State::getBlockNames() const
{
    const auto& song = shownSong();
    return numberedBlockNames (song.blocks, [&] (Block::Type type) { return global->getBlockName (type, song.genre); });
}

int State::getBlockBegin (int index) const
{
    const auto& song = shownSong();
    return barsBefore (song.blocks, song.lengths, index);
}

void State::insertBlock (Block::Type type, int index)
{
    edit ("Insert Block", [&] { global->current.insertBlock (type, index); });
}

void State::deleteBlock (int index)
{
    edit ("Delete Block", [&] { global->current.removeBlock (index); });
}

void State::moveBlock (int from, int to)
{
    edit ("Move Block", [&] { global->current.moveBlock (from, to); });
}

void State::setBlockType (int index, Block::Type type)
{
    edit ("Change Block Type", [&] { global->current.setBlockType (index, type); });
}

void State::setBlockHeights (int index, Block::Height heights)
{
    edit ("Change Shape", [&] { global->current.setBlockHeights (index, heights); });
}

void State::setLength (Block::Type type, Length length)
{
    edit ("Change Length", [&]
    {
        auto& song = global->current;
        // ArrangementContent::of reads only the global state, so the mask fitting below does not
        // take part in the comparison that edit makes.
        song.setLength (type, length);

        // Choosing the length a type already has still fits the masks: it is how
        // a user snaps a mask back onto the song.
        local.setMuteMask (type, local.getMuteMask (type).rescaled (song.barsOf (type)));
        local.bigMuteMask.store (local.bigMuteMask.load().rescaled (song.totalBars()));
    });
}

void State::renameBlockType (Block::Type type, const juce::String& name)
{
    edit ("Rename", [&]
    {
        auto& shared = *global;
        // The arrangement and the process both switch to user-defined names, and the name is
        // stored trimmed.
        shared.current.setGenre (Genre::UserDefined);
        shared.genre = Genre::UserDefined;
        shared.setUserDefinedBlockName (type, name.trim());
    });
}

void State::setGenre (Genre newGenre)
{
    edit ("Change Genre", [&]
    {
        auto& shared = *global;
        shared.genre = newGenre;
        shared.current.setGenre (newGenre);
    });
}

void State::resetBlockTypeName (Block::Type type)
{
    // The PopRockDisco name is written back as the user-defined name of the type.
    edit ("Reset Name", [&] { global->setUserDefinedBlockName (type, genreBlockNames[Genre::PopRockDisco][type]); });
}

void State::recordHeightsEdit (int index, Block::Height before, bool modifiedBefore)
{
    auto& shared = *global;
    auto& blocks = shared.current.blocks;

    if (index < 0 || index >= static_cast<int> (blocks.size()))
        return;

    // The drag has already written its heights into the arrangement, so this is the final state.
    const auto after = blocks[static_cast<size_t> (index)].height;

    // With no net change, neither a history step nor an editor notification follows.
    if (after == before)
        return;

    // The content before the drag: the same, with the old heights.
    auto contentAfter = ArrangementContent::of (shared);
    // Only this block's height and the modified flag differ between the two contents; the drag
    // changed nothing else.
    auto contentBefore = contentAfter;
    contentBefore.blocks[static_cast<size_t> (index)].height = before;
    contentBefore.modified = modifiedBefore;

    recordStep ("Change Shape", std::move (contentBefore), std::move (contentAfter));
}

void State::recordStep (const juce::String& name, ArrangementContent before, ArrangementContent after)
{
    // Performing the step applies what is already in place, and tells the editors.
    auto& shared = *global;
    auto& history = shared.getHistory();
    // Each step opens its own transaction, so one undo reverts exactly one edit.
    history.beginNewTransaction (name);
    history.perform (new ArrangementEdit (shared, std::move (before), std::move (after)));
}

void State::edit (const juce::String& name, const std::function<void()>& change)
{
    auto& shared = *global;
    auto before = ArrangementContent::of (shared);
    change();
    auto after = ArrangementContent::of (shared);

    // Nothing changed, so no step is recorded, but the editors are still told.
    if (after == before)
    {
        arrangementChanged();
        return;
    }

    recordStep (name, std::move (before), std::move (after));
}

bool State::canUndo() const                    { return global->getHistory().canUndo(); }
bool State::canRedo() const                    { return global->getHistory().canRedo(); }
juce::String State::getUndoDescription() const { return global->getHistory().getUndoDescription(); }
juce::String State::getRedoDescription() const { return global->getHistory().getRedoDescription(); }
void State::undo()                             { global->getHistory().undo(); }
void State::redo()                             { global->getHistory().redo(); }

void State::arrangementChanged()
{
    global->callbacks.trigger (Callbacks::Global::arrangement);
}

void State::setTheme (const Theme& newTheme)
{
    auto& shared = *global;
    // applyTheme takes the same lock again, which a recursive juce::CriticalSection allows. The
    // resize callback fires while the lock is still held.
    const juce::ScopedLock sl (shared.instancesLock);
    applyTheme (newTheme);
    shared.callbacks.trigger (Callbacks::Global::resize);
}

void State::applyTheme (const Theme& newTheme)
{
    auto& shared = *global;
    const juce::ScopedLock sl (shared.instancesLock);

    shared.theme = newTheme;

    // Every registered instance, this one included, takes the theme; Local::State::setTheme
    // re-applies each instance's own hue.
    for (auto* instance : shared.instances)
        instance->local.setTheme (newTheme);
}
