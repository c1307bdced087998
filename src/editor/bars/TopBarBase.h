// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "editor/Button.h"
#include "editor/VLComponent.h"
#include "editor/bars/ConfirmationWindow.h"
#include "plugin/DawInfo.h"

#include <functional>

namespace Components
{
/** The common base of the page bars the top bar shows on its left (home,
    import, export): each knows the editor's dialog and the instance's
    transport, sets up its captioned buttons the same way and hands files
    to the host by dragging them out of the editor. */
class TopBarBase : public VLComponent
{
public:
    TopBarBase (State& stateToUse, ConfirmationWindow& confirmationWindowToUse, DawInfo& dawInfoToUse);
    ~TopBarBase() override;

    /** Gives button painters for its three looks (theme slots 13, 14 and 15
        under the caption), read from the theme at each paint so that a theme
        change needs no set-up again; then shows it as a child of this bar. */
    void setupBtn (Button& button, const juce::String& caption);

    /** Writes sequence (times in bars) as name + ".mid" into the cache folder,
        with name as its track name, and drags that file into the host. Every
        caller passes false for allowChords, which keeps every note as it is.
        A file that could not be written is not dragged: the result is false. */
    bool dragMidiFile (juce::MidiMessageSequence& sequence, const juce::String& name, bool allowChords);

    /** Starts the external drag of files (full paths) from the editor, the
        first drag container among this bar's parents; the host may move them.
        Without such a parent it does nothing. Tests replace it. */
    std::function<void (const juce::StringArray& files)> dragFiles;

    /** The measures a page bar with a "Home" button at its right end lays
        its row out with, at the display scale s; unpacked in this order. */
    struct Row
    {
        float s;
        int gap;    // between controls
        int height; // of every control
        int unit;   // the width buttons are measured in
        int y;      // top of the row
        int room;   // width left of the "Home" button, which is placed
    };

    /** Places homeButton at the right end of the bar and gives the measures of the rest. */
    Row layOutHomeButton (Button& homeButton);

    ConfirmationWindow& confirmationWindow;
    DawInfo& dawInfo;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (TopBarBase)
};
} // namespace Components
