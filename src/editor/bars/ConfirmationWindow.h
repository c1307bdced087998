// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "editor/Button.h"
#include "editor/VLComponent.h"

#include <functional>

namespace Components
{
/** The editor's one dialog: a message with "Cancel" and "Confirm", optionally
    with a one-line text field. It covers the whole editor but paints only its
    box, so the editor shows through around it; a press outside the box
    cancels. The editor owns one and hands a reference to whoever needs to ask. */
class ConfirmationWindow : public VLComponent,
                           public juce::TextEditor::InputFilter,
                           public juce::TextEditor::Listener,
                           private juce::FocusChangeListener
{
public:
    explicit ConfirmationWindow (State& stateToUse);
    ~ConfirmationWindow() override;

    /** Asks a yes/no question; onConfirm runs after the window has closed. */
    void open (const juce::String& messageText, std::function<void()> onConfirm);

    /** Asks for a text made of allowedCharacters; onConfirm receives it after the window has closed. */
    void openWithEditor (const juce::String& messageText,
                         const juce::String& allowedCharacters,
                         std::function<void (const juce::String&)> onConfirm,
                         const juce::String& initialText = {});

    /** Shows the window again with another message, in the mode, with the
        characters and the action it had. A confirm action may call it to ask again. */
    void reopen (const juce::String& messageText);

    /** The dialog box inside the window; only its size counts, the layout centres it. */
    void setBox (juce::Rectangle<int> newBox);
    juce::Rectangle<int> getBox() const { return box; }

    void mouseDown (const juce::MouseEvent& e) override;
    void paint (juce::Graphics& g) override;
    void resized() override;
    void setupCallbacks() override;

    juce::String filterNewText (juce::TextEditor& editor, const juce::String& newInput) override;
    void textEditorReturnKeyPressed (juce::TextEditor& editor) override;

    juce::TextEditor message;
    juce::TextEditor input;
    Button cancelButton;
    Button confirmButton;

private:
    void cancel();
    void confirm();
    void globalFocusChanged (juce::Component* focusedComponent) override;
    void setUpButton (Button& button, const juce::String& caption);

    juce::Rectangle<int> box;
    juce::String allowedCharacters;
    std::function<void (const juce::String&)> onConfirm;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ConfirmationWindow)
};
} // namespace Components
