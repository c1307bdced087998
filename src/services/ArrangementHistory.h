// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "model/Arrangement.h"

#include <juce_data_structures/juce_data_structures.h>

#include <array>

namespace Global { class State; }

/** Everything an edit of the current arrangement may change, so that undo can
    put it back: the song itself, its modified flag, the global copy of the
    genre and the user-defined block names (a rename stores one). */
struct ArrangementContent
{
    static ArrangementContent of (const Global::State& state);

    /** Makes this the current content: the row and lengths under the arrangement's lock. */
    void applyTo (Global::State& state) const;

    bool operator== (const ArrangementContent& other) const;
    bool operator!= (const ArrangementContent& other) const { return ! operator== (other); }

    juce::String name;
    Genre genre = Genre::PopRockDisco;
    std::vector<Block> blocks;
    std::vector<Length> lengths;
    bool modified = false;
    Genre globalGenre = Genre::PopRockDisco;
    std::array<juce::var, Block::numTypes> userNames; // void where none is stored
};

/** One step of the process-wide history of arrangement edits: the content
    before and after. Doing and undoing it apply like any other edit, and tell
    every open editor (Callbacks::Global::arrangement). */
class ArrangementEdit : public juce::UndoableAction
{
public:
    ArrangementEdit (Global::State& state, ArrangementContent before, ArrangementContent after);

    bool perform() override;
    bool undo() override;
    int getSizeInUnits() override { return 1; }

private:
    void apply (const ArrangementContent& content);

    Global::State& state;
    const ArrangementContent before, after;

    JUCE_DECLARE_NON_COPYABLE (ArrangementEdit)
};
