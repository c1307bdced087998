// SPDX-License-Identifier: GPL-3.0-or-later
#include "editor/bars/TopBarBase.h"

#include "services/CacheFile.h"
#include "services/MidiFileWriter.h"

namespace Components
{
TopBarBase::TopBarBase (State& stateToUse, ConfirmationWindow& confirmationWindowToUse, DawInfo& dawInfoToUse)
    : VLComponent (stateToUse),
      confirmationWindow (confirmationWindowToUse),
      dawInfo (dawInfoToUse)
{
    // Without a parent drag container the call does nothing, so no drag starts.
    dragFiles = [this] (const juce::StringArray& files)
    {
        // The drag must come from the window under the mouse, which is the editor's.
        if (juce::DragAndDropContainer::findParentDragContainerFor (this) != nullptr)
            juce::DragAndDropContainer::performExternalDragDropOfFiles (files, true);
    };
}

TopBarBase::~TopBarBase() = default;

TopBarBase::Row TopBarBase::layOutHomeButton (Button& homeButton)
{
    Row row;
    row.s = scale();
    row.gap = static_cast<int> (8.0f * row.s);
    row.height = static_cast<int> (24.0f * row.s);
    row.unit = static_cast<int> (static_cast<float> (row.height) * 2.5f);
    // The row is centred vertically: in a bar 40 high at scale 1, the 24 px row sits at y 8.
    row.y = (getHeight() - row.height) / 2;

    auto r = getWidth();
    r -= juce::jmin (r, row.gap);
    // Example at scale 1 with width 1000: the gap is 8, the unit is 60 and Home is 53 wide. Home
    // sits at x 939 and ends 8 px from the right, and room is 939.
    const auto home = juce::jmin (r, static_cast<int> (0.75f * static_cast<float> (row.unit) + 8.0f * row.s));
    r -= home;
    homeButton.setBounds (r, row.y, home, row.height);

    row.room = r;
    return row;
}

void TopBarBase::setupBtn (Button& button, const juce::String& caption)
{
    setUpCaptionButton (button, caption, state);
    addAndMakeVisible (button);
}

bool TopBarBase::dragMidiFile (juce::MidiMessageSequence& sequence, const juce::String& name, bool allowChords)
{
    // Nothing merges chords yet: no caller has asked for it.
    jassert (! allowChords);
    juce::ignoreUnused (allowChords);

    // The MIDI file is written into the cache directory under the given name.
    const auto file = Cache::getDirectory().getChildFile (name + ".mid");

    // If the write fails, the method returns false and no drag starts.
    if (! MidiFileWriter::writeFile (file, sequence, name))
        return false;

    dragFiles ({ file.getFullPathName() });
    return true;
}
} // namespace Components
