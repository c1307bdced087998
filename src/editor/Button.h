// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "state/State.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

namespace Components
{
/** The program's push button: it paints nothing itself and does nothing
    itself; its owner gives it painters for its three looks and actions for a
    click, a popup-menu click and a shift-click. */
class Button : public juce::Component,
               private juce::Timer
{
public:
    enum ButtonState
    {
        normal = 0,
        hovered = 1,
        pressed = 2,
        pressedByMenuClick = 3
    };

    using Painter = std::function<void (juce::Graphics&, Button&)>;

    Button() = default;

    void mouseEnter (const juce::MouseEvent&) override;
    void mouseExit (const juce::MouseEvent&) override;
    void mouseDown (const juce::MouseEvent& e) override;
    void mouseUp (const juce::MouseEvent& e) override;
    void paint (juce::Graphics& g) override;

    bool triggerOnDown = false;
    std::function<void()> onClick;
    std::function<void()> onRightClick;
    std::function<void()> onShiftClick;
    Painter paintNormal, paintHover, paintPressed;
    int buttonState = normal;

    /** How often a button looks for the pointer while a menu or dialog it opened is up. */
    static constexpr int pointerCheckIntervalMs = 50;

private:
    /** The one action a click runs, given whether it was a popup-menu click. */
    void runAction (const juce::MouseEvent& e, bool menuClick) const;

    /** After an action, until what it opened is gone, looks where the pointer is. */
    void followPointerAfterAction();
    void timerCallback() override;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Button)
};

/** A button drawn by an icon in its three looks. */
class SVGButton : public Button
{
public:
    explicit SVGButton (std::unique_ptr<juce::Drawable>&& drawable);

    std::unique_ptr<juce::Drawable> drawable;
    std::unique_ptr<juce::Drawable> normalDrawable, hoverDrawable, pressedDrawable;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SVGButton)
};

/** Re-colours an icon drawn in white with the instance's theme: slot 13 at
    rest, 12 under the mouse, 15 pressed. */
void updateButtonColors (SVGButton& button, const ::State& state);

/** Paints a captioned button: a border in slot 12, the face in fill, the
    caption in slot 11, centred and shortened with an ellipsis when too long. */
void paintBtn (juce::Graphics& g, Button& button, juce::Colour fill, const juce::String& caption, const ::State& state);

/** Gives button the captioned look of the bars and dialogs: theme slots 13,
    14 and 15 (at rest, under the mouse, pressed), read when it paints, so a
    theme change needs nothing more. */
void setUpCaptionButton (Button& button, const juce::String& caption, const ::State& state);

/** The same with an icon (a path around the origin, about one unit in size) in place of the caption. */
void paintBtn (juce::Graphics& g, Button& button, juce::Colour fill, juce::Path icon, const ::State& state);
} // namespace Components
