// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "state/State.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

namespace Components
{
/** Adds an item whose shortcutText the look and feel draws at its right end.
    isTicked is accepted for the callers' symmetry but never used: the
    program's menus show no ticks on such items. */
void addPopupItem (juce::PopupMenu& menu, juce::String text, bool isEnabled, bool isTicked,
                   std::function<void()> action, juce::String shortcutText);

/** Puts text into a one-line field in the program's style (Fonts::regular at
    16 × the display scale, centred-left, theme slot 0) and shows the start of
    its line. "@!" keeps the field's text and only restyles it. */
void updateTextEditor (juce::TextEditor& editor, State& state, const juce::String& text);

/** A text field that draws on its owner's box: no background, no frame. */
void makeTransparent (juce::TextEditor& editor);

/** The colour of the text an empty field shows on its white box (theme slot 6):
    the field's text colour, slot 0, faded as far as it stays easy to read. */
juce::Colour hintColour (const State& state);

/** A message inside a popup menu: up to ten lines of text, a dot while it is
    unread, and a highlight under the mouse when clicking it opens a link. */
class PopupMenuMessage : public juce::PopupMenu::CustomComponent,
                         private juce::Timer
{
public:
    PopupMenuMessage (State& stateToUse, juce::String messageToShow, bool isUnread, bool opensLink);
    ~PopupMenuMessage() override;

    void paint (juce::Graphics& g) override;
    void getIdealSize (int& idealWidth, int& idealHeight) override;

    State& state;
    juce::String message;
    bool unread;
    bool hasLink;

private:
    void timerCallback() override;

    juce::Font font() const;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PopupMenuMessage)
};
} // namespace Components
