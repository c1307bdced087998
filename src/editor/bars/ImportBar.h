// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "editor/bars/TopBarBase.h"

namespace Components
{
/** The page bar of the import page: a field for a share key (or, through
    "Paste", an XML arrangement from the clipboard), "Confirm" to store and
    load it, and "Home". The field also takes a few command words. What the
    field's text previews, and where "Home" leads, its owner decides. */
class ImportBar : public TopBarBase
{
public:
    ImportBar (State& stateToUse, ConfirmationWindow& confirmationWindowToUse, DawInfo& dawInfoToUse);
    ~ImportBar() override;

    void paint (juce::Graphics& g) override;
    void resized() override;
    void lookAndFeelChanged() override;
    void setupCallbacks() override;

    /** Confirm and Return: a command word, else the key is stored in the
        library, loaded and followed by the "Home" button's action. Anything
        else only says "Invalid Key!". */
    void confirm();

    /** The clipboard through the XML reader into the field, telling its listeners. */
    void paste();

    /** Empties the field, without undo history, and gives the focus away. */
    void clearField();

    /** The field's text shown while it is empty. */
    void setHint (const juce::String& text);
    juce::String getHint() const { return hint; }

    /** The colour a hint is shown in: the warning red for "Invalid Key!", else a faded slot 0. */
    juce::Colour hintColourFor (const juce::String& text) const;

    static constexpr const char* initialHint = "Enter Share Key...";
    static constexpr const char* commandHint = "Easter Egg?";
    static constexpr const char* invalidKeyHint = "Invalid Key!";

    Button homeButton;
    juce::TextEditor keyField;
    Button pasteButton, confirmButton;

private:
    juce::String hint;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ImportBar)
};
} // namespace Components
