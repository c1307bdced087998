// SPDX-License-Identifier: GPL-3.0-or-later
#include "editor/bars/ImportBar.h"

#include "editor/Clipboard.h"
#include "editor/Fonts.h"
#include "editor/PopupItems.h"
#include "model/ArrangementXml.h"
#include "services/Callbacks.h"

namespace Components
{
// The field and buttons are wired before setHint runs, so the empty field shows the initial hint
// in its proper colour from the start. The Confirm button and Return share one path through
// confirm().
ImportBar::ImportBar (State& stateToUse, ConfirmationWindow& confirmationWindowToUse, DawInfo& dawInfoToUse)
    : TopBarBase (stateToUse, confirmationWindowToUse, dawInfoToUse)
{
    setupBtn (homeButton, "Home");

    keyField.setMultiLine (false);
    makeTransparent (keyField);
    keyField.setJustification (juce::Justification::centredLeft);
    keyField.onReturnKey = [this] { confirm(); };
    // Escape uses the same clearing as confirm(): the text goes and the field gives up the
    // keyboard focus.
    keyField.onEscapeKey = [this] { clearField(); };
    addAndMakeVisible (keyField);
    setHint (initialHint);

    setupBtn (pasteButton, "Paste");
    setupBtn (confirmButton, "Confirm");
    pasteButton.onClick = [this] { paste(); };
    confirmButton.onClick = [this] { confirm(); };

    setupCallbacks();
}

ImportBar::~ImportBar() = default;

void ImportBar::setupCallbacks()
{
}

void ImportBar::setHint (const juce::String& text)
{
    hint = text;
    // The colour is worked out from the hint's text on every call, so calling this again with the
    // same text also restyles the hint after a theme change.
    keyField.setTextToShowWhenEmpty (hint, hintColourFor (hint));
    keyField.repaint();
}

juce::Colour ImportBar::hintColourFor (const juce::String& text) const
{
    // A refused key is a warning, in the theme's red; the other hints only invite.
    return text == invalidKeyHint ? colour (16) : hintColour (state);
}

void ImportBar::clearField()
{
    keyField.clear();
    keyField.repaint();
    keyField.giveAwayKeyboardFocus();
}

void ImportBar::confirm()
{
    // The text is read before the field is cleared. The field ends up empty after every confirm,
    // whether the key is accepted or refused.
    const auto text = keyField.getText();
    clearField();

    // Command words match in any case, so "reset" and "Reset" both reset the theme. Only the
    // comparison uses the upper-cased copy; the key itself is passed on unchanged.
    const auto word = text.toUpperCase();
    auto& global = state.global.get();

    if (word == "NORMAL" || word == "RESET")
    {
        state.setTheme (Themes::Normal());
        setHint (commandHint);
    }
    else if (word == "MODERN" || word == "PLOVEK")
    {
        state.setTheme (Themes::Modern());
        setHint (commandHint);
    }
    else if (word == "QUIBBLE")
    {
        // Each "QUIBBLE" flips devmode, which shows or hides the developer items in the settings
        // menu.
        global.setSetting (global.devmode, ! static_cast<bool> (global.getSetting (global.devmode)));
        setHint (commandHint);
    }
    else
    {
        // The key as typed: a trailing space is a mistake to show, not to mend.
        const EncryptedArrangement key (text);

        // A refused key stores nothing. The field is already empty, so only the red hint is left
        // to show.
        if (key.invalid)
        {
            setHint (invalidKeyHint);
            return;
        }

        // The key is stored first, then the arrangement callback tells listeners. The Home action
        // runs last, and only if one is set.
        state.saveArrangement (key);
        global.callbacks.trigger (Callbacks::Global::arrangement);

        if (homeButton.onClick)
            homeButton.onClick();
    }
}

void ImportBar::paste()
{
    // Passing true sends the change message, so the field's listeners react to pasted text just as
    // they do to typed text.
    keyField.setText (ArrangementXml::toKeyFieldText (Clipboard::paste()), true);
}

void ImportBar::lookAndFeelChanged()
{
    // The hint takes the new theme's colour.
    setHint (hint);
}

void ImportBar::resized()
{
    const auto [s, g, h, W, y, room] = layOutHomeButton (homeButton);
    auto r = room;

    r -= juce::jmin (r, g);
    // At scale 1 the height is 24 and the unit is 60, so the field wants 22·24+16 = 544 px. Taking
    // jmin against the room left keeps every width from going negative on a narrow bar.
    const auto k = juce::jmin (r, static_cast<int> (22.0f * static_cast<float> (h) + 16.0f * s));
    r -= k;
    keyField.setBounds (0, y, k, h);

    const auto gap = juce::jmin (r, g);
    r -= gap;
    const auto p = juce::jmin (r, static_cast<int> (0.75f * static_cast<float> (W) + 8.0f * s));
    r -= p;
    pasteButton.setBounds (k + gap, y, p, h);

    // Confirm ends two gaps left of Home, whatever room is left between.
    r -= juce::jmin (r, g);
    const auto c = juce::jmin (r, static_cast<int> (1.1f * static_cast<float> (W)));
    // Example with a bar 1000 wide at scale 1: the room is 939, the field is 544, Paste is 53 at x
    // 552, and 318 is left over. Confirm is then 66 wide at x 857, so it ends at 923, 16 px left
    // of Home at 939.
    confirmButton.setBounds (k + gap + p + r - c, y, c, h);

    // Restyled in place: putting the text back would run the preview again.
    const auto font = Fonts::regular().withHeight (16.0f * s);
    keyField.setFont (font);
    keyField.applyFontToAllText (font);
    keyField.setColour (juce::TextEditor::textColourId, colour (0));
    keyField.applyColourToAllText (colour (0));
}

void ImportBar::paint (juce::Graphics& g)
{
    // The field itself is transparent, so this rectangle in slot 6 is its visible background.
    g.setColour (colour (6));
    g.fillRect (keyField.getBounds());
}
} // namespace Components
