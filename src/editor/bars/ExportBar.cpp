// SPDX-License-Identifier: GPL-3.0-or-later
#include "editor/bars/ExportBar.h"

#include "editor/Clipboard.h"
#include "editor/PopupItems.h"

namespace Components
{
namespace
{
    // The fields draw no background or outline of their own; paint fills their bounds instead.
    void setUpField (juce::TextEditor& editor)
    {
        editor.setMultiLine (false);
        editor.setColour (juce::TextEditor::backgroundColourId, juce::Colours::transparentBlack);
        editor.setColour (juce::TextEditor::outlineColourId, juce::Colours::transparentBlack);
        editor.setColour (juce::TextEditor::focusedOutlineColourId, juce::Colours::transparentBlack);
        editor.setJustification (juce::Justification::centredLeft);
    }
} // namespace

ExportBar::NameFilter::NameFilter (State& state)
    : fitsInKey ([&state] (const juce::String& name)
                 {
                     // The name is tried on a copy of the current arrangement, so checking a name
                     // never changes the state.
                     Arrangement song (state.global->current);
                     song.userName = name;
                     return song.fitsInAKey();
                 })
{
}

juce::String ExportBar::NameFilter::filterNewText (juce::TextEditor& editor, const juce::String& newInput)
{
    // The checks work on the text as it will stand after the edit: what lies before and after the
    // selection that newInput replaces.
    const auto selection = editor.getHighlightedRegion();
    const auto text = editor.getText();
    const auto before = text.substring (0, selection.getStart());
    const auto after = text.substring (selection.getEnd());

    // Characters outside Encryption::BASE_TEXT go first, then the input is cut to the room left
    // under maxNameLength: with 20 characters kept around the selection, at most 4 new ones get
    // in, and jmax keeps the cut at zero when the field already holds more.
    auto input = newInput.retainCharacters (Encryption::BASE_TEXT);
    input = input.substring (0, juce::jmax (0, maxNameLength - before.length() - after.length()));

    // A key too long for its name and arrangement would cut the name short:
    // the field keeps only what the key will carry.
    while (input.isNotEmpty() && fitsInKey && ! fitsInKey (before + input + after))
        input = input.dropLastCharacters (1);

    // An empty result rejects the typed text altogether.
    return input;
}

// nameFilter is built from stateToUse so that its fitsInKey check reads the current arrangement.
ExportBar::ExportBar (State& stateToUse, ConfirmationWindow& confirmationWindowToUse, DawInfo& dawInfoToUse)
    : TopBarBase (stateToUse, confirmationWindowToUse, dawInfoToUse),
      nameFilter (stateToUse)
{
    setupBtn (homeButton, "Home");
    setupBtn (copyButton, "Copy");
    setupBtn (saveImageButton, "Save Image");
    copyButton.onClick = [this] { copyKey(); };

    setUpField (keyDisplay);
    // The key display is read-only; Copy reads back whatever text it holds.
    keyDisplay.setReadOnly (true);
    addAndMakeVisible (keyDisplay);

    setUpField (nameField);
    // false leaves ownership of the filter with the bar, which holds it as a member.
    nameField.setInputFilter (&nameFilter, false);
    addAndMakeVisible (nameField);
    lookAndFeelChanged();

    setupCallbacks();
}

ExportBar::~ExportBar() = default;

void ExportBar::setupCallbacks()
{
}

void ExportBar::copyKey()
{
    // Leading and trailing whitespace is trimmed before the key reaches the clipboard.
    Clipboard::copy (keyDisplay.getText().trim());
}

void ExportBar::lookAndFeelChanged()
{
    // The hint is set again with the current hint colour, since setTextToShowWhenEmpty stores the
    // colour along with the text.
    nameField.setTextToShowWhenEmpty (nameHint, hintColour (state));
}

void ExportBar::resized()
{
    // Everything after Home is laid out from room, the width layOutHomeButton leaves; r counts
    // down what is still free.
    const auto [s, g, h, W, y, room] = layOutHomeButton (homeButton);
    auto r = room;

    // The two fields keep their widths and are cut at their left when room runs out.
    r -= juce::jmin (r, g);
    const auto n = juce::jmin (r, 10 * h);
    r -= n;
    // With h = 20 and only 150 left, n = 150 and x = (150 - 200) / 2 = -25, so 25 pixels of the
    // field lie off the left edge.
    nameField.setBounds ((n - 10 * h) / 2, y, 10 * h, h);

    const auto gap = juce::jmin (r, static_cast<int> (16.0f * s));
    r -= gap;
    // The key display is shifted in the same way, by half of whatever the remaining room lacks of
    // 12 * h.
    keyDisplay.setBounds (n + gap + (juce::jmin (r, 12 * h) - 12 * h) / 2, y, 12 * h, h);

    const auto copyX = static_cast<int> (static_cast<float> (keyDisplay.getRight()) + 8.0f * s);
    // Copy's share is what r still holds after the key display and the 8-unit gap before the
    // button, never below zero.
    r = juce::jmax (0, r - (copyX - (n + gap)));
    const auto copy = juce::jmin (r, static_cast<int> (0.75f * static_cast<float> (W)));
    r -= copy;
    copyButton.setBounds (copyX, y, copy, h);

    r -= juce::jmin (r, g);
    const auto save = juce::jmin (r, static_cast<int> (1.5f * static_cast<float> (W)));
    // Save Image sits at the right end of what is left: its x adds the unused room r - save after
    // Copy.
    saveImageButton.setBounds (copyButton.getRight() + r - save, y, save, h);

    // The filter and the hint are applied after updateTextEditor, so the name field ends with
    // nameFilter and its hint, whatever that call set.
    updateTextEditor (keyDisplay, state, "@!");
    updateTextEditor (nameField, state, "@!");
    nameField.setInputFilter (&nameFilter, false);
    lookAndFeelChanged();
}

void ExportBar::paint (juce::Graphics& g)
{
    // White boxes, as the import bar's: the navy text and its hint need a light box in every theme.
    g.setColour (colour (6));
    // Both fields are transparent, so these fills are the boxes seen behind their text.
    g.fillRect (nameField.getBounds());
    g.fillRect (keyDisplay.getBounds());
}
} // namespace Components
