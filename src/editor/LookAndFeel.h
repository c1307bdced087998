// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "state/State.h"

#include <juce_gui_basics/juce_gui_basics.h>

/** The program's look: popup menus, tooltips, scroll bars, combo boxes and the
    corner resizer in the colours of the instance's theme and at the display
    scale. Everything else is the framework's V4 look. One per open editor. */
class LookAndFeel : public juce::LookAndFeel_V4
{
public:
    explicit LookAndFeel (State& stateToUse);

    void drawScrollbar (juce::Graphics&, juce::ScrollBar&, int x, int y, int width, int height,
                        bool isScrollbarVertical, int thumbStartPosition, int thumbSize,
                        bool isMouseOver, bool isMouseDown) override;

    void drawPopupMenuBackgroundWithOptions (juce::Graphics&, int width, int height,
                                             const juce::PopupMenu::Options&) override;

    void drawPopupMenuItem (juce::Graphics&, const juce::Rectangle<int>& area,
                            bool isSeparator, bool isActive, bool isHighlighted, bool isTicked, bool hasSubMenu,
                            const juce::String& text, const juce::String& shortcutKeyText,
                            const juce::Drawable* icon, const juce::Colour* textColour) override;

    void drawComboBox (juce::Graphics&, int width, int height, bool isButtonDown,
                       int buttonX, int buttonY, int buttonW, int buttonH, juce::ComboBox&) override;

    /** Beside the pointer, past the cursor's arrow, and on the screen (parentArea). */
    juce::Rectangle<int> getTooltipBounds (const juce::String& tipText, juce::Point<int> screenPos,
                                           juce::Rectangle<int> parentArea) override;

    /** Where a tip opens from the pointer: below and right of it, past the
        cursor's arrow, which the system draws there at its own size. */
    static constexpr juce::Point<int> tooltipOffset { 12, 22 };
    /** The space kept between the pointer and a tip turned to its left or above it. */
    static constexpr int tooltipGap = 4;

    void drawTooltip (juce::Graphics&, const juce::String& text, int width, int height) override;

    void drawCornerResizer (juce::Graphics&, int w, int h, bool isMouseOver, bool isMouseDragging) override;

    /** Fonts::regular at 16 × the display scale: the menu text, and the font
        whose ascent sizes the submenu arrow. */
    juce::Font getPopupMenuFont() override;

    /** drawComboBox paints the text itself, so the framework's label is kept
        out of sight. */
    void positionComboBoxText (juce::ComboBox&, juce::Label&) override;

    /** The framework's combo-box menu, with the program's item height. */
    juce::PopupMenu::Options getOptionsForComboBoxPopupMenu (juce::ComboBox&, juce::Label&) override;

    /** A caret that blinks only in the focused text field. */
    juce::CaretComponent* createCaretComponent (juce::Component* keyFocusOwner) override;

    /** Copies the theme into the framework colours that are not painted by the
        overrides above: text editor caret and selection, menu headers and
        scroll arrows. Runs at construction and after every theme change. */
    void updateColours();

    State& state;

private:
    juce::Colour colour (int slot) const;
    float scale() const;

    void drawMenuSeparator (juce::Graphics&, juce::Rectangle<int> area);

    Taskel::ScopeTrackedFunctions::FunctionScope<void()> callbackScope;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (LookAndFeel)
};
