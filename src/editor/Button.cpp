// SPDX-License-Identifier: GPL-3.0-or-later
#include "editor/Button.h"

#include "editor/DisplayScale.h"
#include "editor/Fonts.h"

namespace Components
{
void Button::mouseEnter (const juce::MouseEvent&)
{
    buttonState = hovered;
    repaint();
}

void Button::mouseExit (const juce::MouseEvent&)
{
    // This also ends a press: a release after leaving finds buttonState normal, and mouseUp runs
    // neither onClick nor onRightClick.
    buttonState = normal;
    repaint();
}

void Button::runAction (const juce::MouseEvent& e, bool menuClick) const
{
    // When set, onShiftClick alone answers a shift-click; otherwise a popup-menu click runs
    // onRightClick and a plain click onClick, and neither falls back to the other.
    if (onShiftClick && e.mods.isShiftDown())
        onShiftClick();
    else if (onClick)
    {
        if (! menuClick)
            onClick();
        else if (onRightClick)
            onRightClick();
    }
    else if (onRightClick && menuClick)
        onRightClick();
}

void Button::mouseDown (const juce::MouseEvent& e)
{
    const auto menuClick = e.mods.isPopupMenu();
    // The two pressed states stay apart so that mouseUp can tell which action the press asked for;
    // paint treats both alike.
    buttonState = menuClick ? pressedByMenuClick : pressed;
    repaint();

    // Buttons that act on press, such as every SVGButton, run the action here, and mouseUp then
    // only restores the look.
    if (triggerOnDown)
    {
        runAction (e, menuClick);
        followPointerAfterAction();
    }
}

void Button::mouseUp (const juce::MouseEvent& e)
{
    if (! triggerOnDown)
    {
        // A release after the mouse left the button runs nothing, but a shift-click.
        if (onShiftClick && e.mods.isShiftDown())
            onShiftClick();
        else if (onClick && buttonState == pressed)
            onClick();
        else if (onRightClick && buttonState == pressedByMenuClick)
            onRightClick();

        followPointerAfterAction();
    }

    // Reset after either kind of trigger, since the pointer may have left while the button was
    // held.
    buttonState = isMouseOver() ? hovered : normal;
    repaint();
}

void Button::followPointerAfterAction()
{
    // A menu that an action opens is modal: while it is up, the framework
    // tells a button nothing of the pointer leaving it, and nothing when the
    // menu closes. So the button looks for itself, until the menu or dialog
    // is gone and no mouse button is held.
    startTimer (pointerCheckIntervalMs);
}

void Button::timerCallback()
{
    // Keeps polling while a modal component blocks this one or any mouse button is down; only then
    // does it stop and settle the look once.
    if (isCurrentlyBlockedByAnotherModalComponent() || juce::ModifierKeys::currentModifiers.isAnyMouseButtonDown())
        return;

    stopTimer();
    const auto look = isMouseOver() ? hovered : normal;

    if (buttonState != look)
    {
        buttonState = look;
        repaint();
    }
}

void Button::paint (juce::Graphics& g)
{
    // Both pressed states use paintPressed; the hover look falls back to paintNormal when no hover
    // painter is set.
    const auto& painter = buttonState >= pressed ? paintPressed
                        : buttonState == hovered && paintHover ? paintHover
                        : paintNormal;

    // An empty painter draws nothing, leaving the component transparent.
    if (painter)
        painter (g, *this);
}

//==============================================================================
SVGButton::SVGButton (std::unique_ptr<juce::Drawable>&& source)
    : drawable (std::move (source))
{
    triggerOnDown = true;

    // Without a drawable the three looks stay null and the painters draw nothing;
    // updateButtonColors returns early for such a button too.
    if (drawable != nullptr)
    {
        normalDrawable = drawable->createCopy();
        hoverDrawable = drawable->createCopy();
        pressedDrawable = drawable->createCopy();
    }

    // Each painter holds a pointer to a member, not the drawable itself, so it draws whichever
    // copy the member holds at paint time and sees the replacements updateButtonColors makes.
    auto painterFor = [] (std::unique_ptr<juce::Drawable> SVGButton::*look)
    {
        return [look] (juce::Graphics& g, Button& button)
        {
            auto& self = static_cast<SVGButton&> (button);

            if (const auto& icon = self.*look)
                icon->drawWithin (g, button.getLocalBounds().toFloat(), juce::RectanglePlacement::centred, 1.0f);
        };
    };

    paintNormal = painterFor (&SVGButton::normalDrawable);
    paintHover = painterFor (&SVGButton::hoverDrawable);
    paintPressed = painterFor (&SVGButton::pressedDrawable);
}

void setUpCaptionButton (Button& button, const juce::String& caption, const ::State& state)
{
    // state is captured by reference and the slot's colour is read at each paint, so state must
    // outlive the button.
    auto painter = [&state, caption] (int slot)
    {
        return [&state, caption, slot] (juce::Graphics& g, Button& b)
        {
            paintBtn (g, b, state.local.theme.getColour (slot), caption, state);
        };
    };

    button.paintNormal = painter (13);
    button.paintHover = painter (14);
    button.paintPressed = painter (15);
}

void updateButtonColors (SVGButton& button, const ::State& state)
{
    if (button.drawable == nullptr)
        return;

    auto recoloured = [&] (int slot)
    {
        // Every look is a fresh copy of the untouched source, so re-colouring can be repeated for
        // a new theme; only white in the source takes the slot's colour.
        auto copy = button.drawable->createCopy();
        copy->replaceColour (juce::Colours::white, state.local.theme.getColour (slot));
        return copy;
    };

    // The icons lie on the editor's navy: slot 23 at rest, the icon colour 12
    // under the mouse and pressed (the button fills 13 and 15 may be navy too).
    button.normalDrawable = recoloured (23);
    button.repaint();
    button.hoverDrawable = recoloured (12);
    button.repaint();
    button.pressedDrawable = recoloured (12);
    button.repaint();
}
namespace
{
    // The border, then the face inside it; returns the scale for the content.
    float paintButtonFace (juce::Graphics& g, Button& button, juce::Colour fill, const ::State& state)
    {
        const auto s = DisplayScale::of (state);
        // The border is 1.15 scaled pixels: at scale 2 it is 2.3, so a 40 by 20 button gets a 35.4
        // by 15.4 face; jmax keeps a tiny button's face from a negative size.
        const auto b = s * 1.15f;
        const auto w = static_cast<float> (button.getWidth());
        const auto h = static_cast<float> (button.getHeight());

        g.setColour (state.local.theme.getColour (12));
        // The whole area is filled with slot 12 first; the face drawn over it leaves that colour
        // showing only as the border.
        g.fillRect (0.0f, 0.0f, w, h);
        g.setColour (fill);
        g.fillRect (b, b, juce::jmax (w - 2.0f * b, 0.0f), juce::jmax (h - 2.0f * b, 0.0f));
        return s;
    }
} // namespace

void paintBtn (juce::Graphics& g, Button& button, juce::Colour fill, const juce::String& caption, const ::State& state)
{
    const auto s = paintButtonFace (g, button, fill, state);

    g.setColour (state.local.theme.getColour (11));
    g.setFont (Fonts::regular().withHeight (16.0f * s));
    // The last argument lets drawText end a too-long caption with an ellipsis instead of clipping
    // it.
    g.drawText (caption, button.getLocalBounds(), juce::Justification::centred, true);
}

void paintBtn (juce::Graphics& g, Button& button, juce::Colour fill, juce::Path icon, const ::State& state)
{
    const auto s = paintButtonFace (g, button, fill, state);
    const auto w = static_cast<float> (button.getWidth());
    const auto h = static_cast<float> (button.getHeight());

    // An empty icon leaves only the bare face.
    if (icon.isEmpty())
        return;

    // The icon is taken by value, so this transform leaves the caller's path alone; one unit
    // becomes 0.22 of the height, about 6.6 pixels on a 30-pixel button, centred.
    icon.applyTransform (juce::AffineTransform::scale (0.22f * h).translated (w / 2.0f, h / 2.0f));
    g.setColour (state.local.theme.getColour (11));
    // Stroked rather than filled, with a width that follows the display scale, not the button's
    // size.
    g.strokePath (icon, juce::PathStrokeType (1.5f * s, juce::PathStrokeType::curved, juce::PathStrokeType::butt));
}
} // namespace Components
