// SPDX-License-Identifier: GPL-3.0-or-later
#include "services/ArrangementHistory.h"

#include "services/Callbacks.h"
#include "services/GlobalState.h"

namespace
{
// The settings key for a block type's user name: the state's prefix followed by the type number,
// so type 3 gives the prefix plus "3".
juce::Identifier userNameKey (const Global::State& state, int type)
{
    return state.userGenrePrefix + juce::String (type);
}
} // namespace

ArrangementContent ArrangementContent::of (const Global::State& state)
{
    const auto& song = state.current;
    ArrangementContent content;
    content.name = song.name;
    content.genre = song.genre;
    content.blocks = song.blocks;
    content.lengths = song.lengths;
    content.modified = song.modified;
    content.globalGenre = state.genre;

    // The settings lock is held for the whole loop, so all the names are read together. A type
    // with no stored name leaves its entry void.
    const juce::ScopedLock sl (state.settings.lock);

    for (int t = 0; t < Block::numTypes; ++t)
        if (const auto* name = state.settings.getVarPointer (userNameKey (state, t)))
            content.userNames[static_cast<size_t> (t)] = *name;

    return content;
}

void ArrangementContent::applyTo (Global::State& state) const
{
    auto& song = state.current;

    // Copies made here; under the lock the rows only swap, and the old ones
    // are freed after it is released.
    auto newBlocks = blocks;
    auto newLengths = lengths;
    auto newName = name;

    {
        const SpinLock::ScopedLockType sl (song.lock);
        song.blocks.swap (newBlocks);
        song.lengths.swap (newLengths);
        song.name.swapWith (newName);
        song.genre = genre;
        song.modified = modified;
    }

    state.genre = globalGenre;

    const juce::ScopedLock sl (state.settings.lock);

    for (int t = 0; t < Block::numTypes; ++t)
    {
        const auto& userName = userNames[static_cast<size_t> (t)];

        // A void entry means no name was stored when the content was taken. Removing the key
        // restores that absence, so undoing a first rename deletes the name rather than storing an
        // empty one.
        if (userName.isVoid())
            state.settings.remove (userNameKey (state, t));
        else
            state.settings.set (userNameKey (state, t), userName);
    }
}

bool ArrangementContent::operator== (const ArrangementContent& other) const
{
    // The modified flag is compared too, so two contents that differ only in that flag are
    // unequal.
    return name == other.name && genre == other.genre && blocks == other.blocks && lengths == other.lengths
        && modified == other.modified && globalGenre == other.globalGenre && userNames == other.userNames;
}

//==============================================================================
ArrangementEdit::ArrangementEdit (Global::State& stateToUse, ArrangementContent contentBefore, ArrangementContent contentAfter)
    : state (stateToUse), before (std::move (contentBefore)), after (std::move (contentAfter))
{
}

bool ArrangementEdit::perform()
{
    // This always reports success, because applyTo has no failing path.
    apply (after);
    return true;
}

bool ArrangementEdit::undo()
{
    apply (before);
    return true;
}

void ArrangementEdit::apply (const ArrangementContent& content)
{
    content.applyTo (state);
    // The callback fires only after every field is in place, so listeners read the complete new
    // content.
    state.callbacks.trigger (Callbacks::Global::arrangement);
}
