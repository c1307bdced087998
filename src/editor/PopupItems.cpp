// SPDX-License-Identifier: GPL-3.0-or-later
#include "editor/PopupItems.h"

#include "editor/DisplayScale.h"
#include "editor/Fonts.h"

#include <cmath>

namespace Components
{
namespace
{
} // namespace

void addPopupItem (juce::PopupMenu& menu, juce::String text, bool isEnabled, bool /*isTicked*/,
                   std::function<void()> action, juce::String shortcutText)
{
    juce::PopupMenu::Item item (std::move (text));
    item.setAction (std::move (action));
    item.setEnabled (isEnabled);
    item.shortcutKeyDescription = std::move (shortcutText);
    menu.addItem (std::move (item));
}

void updateTextEditor (juce::TextEditor& editor, State& state, const juce::String& text)
{
    // Font and colour only reach text inserted after they are set, so the
    // text goes out and comes back in.
    const auto previous = editor.getText();
    editor.clear(); // also forgets the undo history

    // The height is 16 pixels times the display scale, so at a scale of 1.5 the font is 24 pixels
    // high.
    editor.setFont (Fonts::regular().withHeight (16.0f * DisplayScale::of (state)));
    editor.setJustification (juce::Justification::centredLeft);
    editor.setColour (juce::TextEditor::textColourId, state.local.theme.getColour (0));

    // previous was read before clear(), so "@!" puts back the same text in the new font and
    // colour; false means the change sends no text-changed message.
    editor.setText (text == "@!" ? previous : text, false);

    // Show the start of the line rather than wherever the caret was left.
    editor.pageUp (false);
    // After pageUp the caret sits on the first line, so its centre height picks that row, and
    // index at x 0 is the start of the line.
    const auto caret = editor.getCaretRectangle();
    editor.setCaretPosition (editor.getTextIndexAt (0, caret.getCentreY()));
}

//==============================================================================
PopupMenuMessage::PopupMenuMessage (State& stateToUse, juce::String messageToShow, bool isUnread, bool opensLink)
    : state (stateToUse), message (std::move (messageToShow)), unread (isUnread), hasLink (opensLink)
{
    // Menus repaint items only when their highlight changes; the timer lets
    // this item follow the mouse by itself.
    startTimer (16);
}

PopupMenuMessage::~PopupMenuMessage()
{
    // Stopped here so that no repaint is queued for an item whose members are already being
    // destroyed.
    stopTimer();
}

juce::Font PopupMenuMessage::font() const
{
    return Fonts::regular().withHeight (16.0f * DisplayScale::of (state));
}

void PopupMenuMessage::getIdealSize (int& idealWidth, int& idealHeight)
{
    const auto f = font();
    // The width is the message's own width rounded up, capped at 200 scaled pixels: a 120-pixel
    // message at scale 1 takes 120, a 450-pixel one takes 200 and wraps.
    idealWidth = juce::jmin (DisplayScale::pixels (200.0, DisplayScale::of (state)), (int) std::ceil (f.getStringWidthFloat (message)));

    juce::AttributedString text;
    text.setText (message);
    text.setFont (f);

    juce::TextLayout layout;
    // Laid out at that width only to count the wrapped lines.
    layout.createLayout (text, (float) idealWidth);

    // Each line takes the font height plus 2 pixels, and 10 pixels of margin are added: a 16-pixel
    // font over 3 lines gives 18 × 3 + 10 = 64.
    idealHeight = (int) ((f.getHeight() + 2.0f) * (float) layout.getNumLines() + 10.0f);
}

void PopupMenuMessage::paint (juce::Graphics& g)
{
    const auto f = font();
    // A one-pixel inset on every side, clamped at zero for an item smaller than 2 pixels.
    const auto w = juce::jmax (0, getWidth() - 2);
    const auto h = juce::jmax (0, getHeight() - 2);
    // q is a left column as wide as the font is high, but no wider than w; the unread dot sits in
    // it and the text starts after it.
    const auto q = juce::jmin (w, (int) f.getHeight());
    const auto& theme = state.local.theme;

    g.setFont (f);

    if (hasLink)
    {
        const auto screenBounds = getScreenBounds();

        // Every mouse source is checked, not the item's highlight state, because the timer
        // repaints on its own and needs to see where the pointer is.
        for (const auto& source : juce::Desktop::getInstance().getMouseSources())
        {
            if (screenBounds.contains (source.getScreenPosition().roundToInt()))
            {
                g.setColour (theme.getColour (23)); // as a highlighted menu item
                g.fillRect (1, 1, w, h);
                break;
            }
        }
    }

    if (unread)
    {
        // The dot is 40% of the smaller of h and q, centred in the q × h column: with q 16 and h
        // 40, d is 6.4 and its left edge is 5.8.
        const auto d = (float) juce::jmin (h, q) * 0.4f;
        g.setColour (theme.getColour (22));
        g.fillEllipse (((float) q - d) / 2.0f + 1.0f, ((float) h - d) / 2.0f + 1.0f, d, d);
    }

    g.setColour (theme.getColour (3));
    // The text box starts after the dot column and leaves up to 3 pixels on the right;
    // drawFittedText fits the message into at most 10 lines.
    g.drawFittedText (message, { q + 1, 1, (w - q) - juce::jmin (w - q, 3), h }, juce::Justification::left, 10);
}

void PopupMenuMessage::timerCallback()
{
    // Called about 60 times a second, so the link highlight follows the pointer.
    repaint();
}

juce::Colour hintColour (const State& state)
{
    return state.local.theme.getColour (0).withAlpha (static_cast<juce::uint8> (0xA0));
}

void makeTransparent (juce::TextEditor& editor)
{
    // All three colours go, so neither the fill nor the frame shows, focused or not.
    editor.setColour (juce::TextEditor::backgroundColourId, juce::Colours::transparentBlack);
    editor.setColour (juce::TextEditor::outlineColourId, juce::Colours::transparentBlack);
    editor.setColour (juce::TextEditor::focusedOutlineColourId, juce::Colours::transparentBlack);
}
} // namespace Components
