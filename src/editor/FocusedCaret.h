// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/** A text field's caret that blinks only while its field has the keyboard
    focus. The framework's blinks, hidden, in every field that can be typed
    in, for as long as the field exists: a timer the editor's fields would
    otherwise run three times a second each while nothing happens. Focus
    given to the field moves the caret (the field sets its position), which
    starts the blinking again. */
class FocusedCaret : public juce::CaretComponent
{
public:
    explicit FocusedCaret (juce::Component* keyFocusOwner)
        : juce::CaretComponent (keyFocusOwner), owner (keyFocusOwner)
    {
    }

    void setCaretPosition (const juce::Rectangle<int>& characterArea) override
    {
        setBounds (characterArea.withWidth (2));
        setVisible (isShown());

        if (hasFocus())
            blink.startTimer (blinkMs);
        else
            blink.stopTimer();
    }

    bool isBlinking() const { return blink.isTimerRunning(); }

    static constexpr int blinkMs = 380;

private:
    bool hasFocus() const { return owner == nullptr || owner->hasKeyboardFocus (false); }
    bool isShown() const { return hasFocus() && (owner == nullptr || ! owner->isCurrentlyBlockedByAnotherModalComponent()); }

    void step()
    {
        // Hidden while a menu or dialog holds the focus, but blinking on
        // under it: nothing moves the caret when that closes.
        if (! hasFocus())
        {
            setVisible (false);
            blink.stopTimer();
            return;
        }

        setVisible (isShown() && ! isVisible());
    }

    struct Blink : juce::Timer
    {
        explicit Blink (FocusedCaret& c) : caret (c) {}
        void timerCallback() override { caret.step(); }
        FocusedCaret& caret;
    };

    juce::Component* owner;
    Blink blink { *this };

    JUCE_DECLARE_NON_COPYABLE (FocusedCaret)
};
