// SPDX-License-Identifier: GPL-3.0-or-later
#include "editor/bars/ConfirmationWindow.h"

#include "editor/Fonts.h"
#include "editor/PopupItems.h"

namespace Components
{
namespace
{
    void applyStyle (juce::TextEditor& editor, const juce::Font& font, juce::Colour colour)
    {
        editor.applyFontToAllText (font);
        editor.setColour (juce::TextEditor::textColourId, colour);
        editor.applyColourToAllText (colour);
    }
} // namespace

ConfirmationWindow::ConfirmationWindow (State& stateToUse)
    : VLComponent (stateToUse)
{
    message.setReadOnly (true);
    message.setMultiLine (true, true);
    message.setJustification (juce::Justification::centred);
    // Both editors draw on the window's own box, so they paint no frame of their own.
    makeTransparent (message);
    addAndMakeVisible (message);

    input.setMultiLine (false);
    input.setJustification (juce::Justification::centred);
    makeTransparent (input);
    input.setInputFilter (this, false);
    input.addListener (this);
    addAndMakeVisible (input);

    setUpButton (cancelButton, "Cancel");
    cancelButton.onClick = [this] { cancel(); };
    setUpButton (confirmButton, "Confirm");
    confirmButton.onClick = [this] { confirm(); };

    setupCallbacks();
    juce::Desktop::getInstance().addFocusChangeListener (this);
}

ConfirmationWindow::~ConfirmationWindow()
{
    juce::Desktop::getInstance().removeFocusChangeListener (this);
    input.removeListener (this);
    input.setInputFilter (nullptr, false);
}

void ConfirmationWindow::setUpButton (Button& button, const juce::String& caption)
{
    setUpCaptionButton (button, caption, state);
    addAndMakeVisible (button);
}

void ConfirmationWindow::open (const juce::String& messageText, std::function<void()> action)
{
    if (action)
        onConfirm = [action = std::move (action)] (const juce::String&) { action(); };
    else
        onConfirm = nullptr;

    input.setVisible (false);
    reopen (messageText);
}

void ConfirmationWindow::openWithEditor (const juce::String& messageText,
                                         const juce::String& allowed,
                                         std::function<void (const juce::String&)> action,
                                         const juce::String& initialText)
{
    allowedCharacters = allowed;
    onConfirm = std::move (action);
    input.setVisible (true);
    reopen (messageText);

    if (initialText.isNotEmpty())
    {
        // Only what the user enters is filtered; a proposed name is taken as it is.
        input.setText (initialText, false);
        input.selectAll();
    }
}

void ConfirmationWindow::reopen (const juce::String& messageText)
{
    resized();
    message.setText (messageText, false);
    input.clear();
    setVisible (true);

    // Focus can only go to a field that is on screen; a window opened inside a
    // hidden editor simply opens without it.
    if (input.isShowing())
        input.grabKeyboardFocus();

    cancelButton.setVisible (true);
    confirmButton.setVisible (true);
}

void ConfirmationWindow::setBox (juce::Rectangle<int> newBox)
{
    box = newBox;
    resized();
}

void ConfirmationWindow::cancel()
{
    setVisible (false);
}

void ConfirmationWindow::confirm()
{
    setVisible (false);

    // The action may open the window again and so replace onConfirm while it runs.
    if (auto action = onConfirm)
        action (input.getText());
}

void ConfirmationWindow::globalFocusChanged (juce::Component* focusedComponent)
{
    // A menu item clicked with the mouse takes the system's focus to the
    // menu's window; when it comes back, the framework returns the keyboard
    // focus to whatever had it before the menu opened, after the window that
    // the item opened gave it to the field. Nothing else of the editor takes
    // the focus while the window covers it, so the field takes it back.
    if (! isVisible() || ! input.isVisible() || focusedComponent == nullptr || isParentOf (focusedComponent))
        return;

    const auto* window = getTopLevelComponent();

    if ((focusedComponent == window || window->isParentOf (focusedComponent)) && input.isShowing())
        input.grabKeyboardFocus();
}

void ConfirmationWindow::mouseDown (const juce::MouseEvent& e)
{
    if (! box.contains (e.getPosition()))
        cancel();
}

void ConfirmationWindow::paint (juce::Graphics& g)
{
    g.setColour (colour (0).withAlpha (static_cast<juce::uint8> (0xEC)));
    g.fillRect (box);
    g.setColour (juce::Colours::black);
    g.drawRect (box.toFloat(), 1.0f);

    if (input.isVisible())
    {
        g.setColour (colour (6));
        g.fillRect (input.getBounds());
    }
}

void ConfirmationWindow::resized()
{
    const auto s = static_cast<double> (scale());
    const auto w = box.getWidth();
    const auto h = box.getHeight();
    box.setPosition (getWidth() / 2 - w / 2, getHeight() / 2 - h / 2);

    auto area = box;
    const auto withInput = input.isVisible();
    message.setBounds (area.removeFromTop (juce::jmin (h, static_cast<int> (h * (withInput ? 0.35 : 0.5)))));

    if (withInput)
    {
        const auto strip = area.removeFromTop (juce::jmin (area.getHeight(), static_cast<int> (30.0 * s * 1.1)));
        input.setBounds (strip.withSizeKeepingCentre (DisplayScale::pixels (100.0 * 2.5, s), DisplayScale::pixels (30.0, s)));
    }

    const auto buttonWidth = DisplayScale::pixels (100.0, s);
    const auto buttonHeight = DisplayScale::pixels (30.0, s);
    const auto leftHalf = area.removeFromLeft (juce::jmin (w, static_cast<int> (w * 0.5)));
    cancelButton.setBounds (leftHalf.withSizeKeepingCentre (buttonWidth, buttonHeight));
    confirmButton.setBounds (area.withSizeKeepingCentre (buttonWidth, buttonHeight));

    applyStyle (message, Fonts::regular().withHeight (static_cast<float> (16.0 * s)), colour (3));
    applyStyle (input, Fonts::light().withHeight (static_cast<float> (22.0 * s)), colour (0));
}

void ConfirmationWindow::setupCallbacks()
{
    // Everything this window shows is set when it opens; no event concerns it.
}

juce::String ConfirmationWindow::filterNewText (juce::TextEditor&, const juce::String& newInput)
{
    return newInput.retainCharacters (allowedCharacters);
}

void ConfirmationWindow::textEditorReturnKeyPressed (juce::TextEditor&)
{
    confirm();
}
} // namespace Components
