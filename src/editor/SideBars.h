// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "editor/Button.h"
#include "editor/VLComponent.h"
#include "plugin/DawInfo.h"

namespace Components
{
/** The narrow bar on the editor's left: the palette button, which rotates the
    hue of this instance's accent colours (click: back, right click: forward)
    or switches it to the theme's base colours (shift click). */
class LeftBar : public VLComponent
{
public:
    explicit LeftBar (State& state);

    void resized() override;
    void lookAndFeelChanged() override;
    void setupCallbacks() override {}

    /** Rotates this instance's hue by delta, wrapped into 0..1. */
    void rotateHue (float delta);

    SVGButton paletteButton;

    static constexpr float hueStep = 0.125f;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (LeftBar)
};

/** The narrow bar on the editor's right: the collapse button and the song's playing time. */
class RightBar : public VLComponent
{
public:
    RightBar (State& state, DawInfo& dawInfo);

    void paint (juce::Graphics& g) override;
    void resized() override;
    void setupCallbacks() override {}

    /** Collapses or expands this editor (all open editors when they move together). */
    void toggleCollapsed();

    /** The song's length at the current tempo, as m:ss, in bars of quarterNotesPerBar. */
    static juce::String playingTime (int totalBars, double bpm, double quarterNotesPerBar = 4.0);

    /** Repaints the playing time when the song's length or the tempo changed
        what it reads, and tells whether it did; called every frame. */
    bool followPlayingTime();

    /** Where the playing time is written. */
    juce::Rectangle<float> getTimeArea() const;

    /** The playing time as the bar shows it now: the song's length at the
        instance's tempo, in bars of the meter it last saw. */
    juce::String currentTime() const;

    DawInfo& dawInfo;
    Button collapseButton;

private:

    juce::String shownTime;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (RightBar)
};
} // namespace Components
