// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "editor/DisplayScale.h"

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_gui_basics/juce_gui_basics.h>

/** The base of every component of the editor: it knows its instance's State
    and owns the scope of the callbacks it registers, so that a destroyed
    component is never called back. Subclasses register everything in
    setupCallbacks(), which they call from their constructor. */
class VLComponent : public juce::Component
{
public:
    explicit VLComponent (State& stateToUse) : state (stateToUse) {}

    /** Registers this component's callbacks, each under callbackScope. */
    virtual void setupCallbacks() = 0;

    /** A colour of the instance's theme. */
    juce::Colour colour (int slot) const { return state.local.theme.getColour (slot); }

    /** After a change of this instance's colours: every component of the
        editor re-colours its icons (lookAndFeelChanged) and repaints. */
    void recolourEditor()
    {
        if (auto* editor = findParentComponentOfClass<juce::AudioProcessorEditor>())
            editor->sendLookAndFeelChange();
        else
            sendLookAndFeelChange();
    }

    /** The display scale (the "scale" setting, 1.0 when absent). */
    float scale() const { return DisplayScale::of (state); }

    State& state;
    Taskel::ScopeTrackedFunctions::FunctionScope<void()> callbackScope;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (VLComponent)
};
