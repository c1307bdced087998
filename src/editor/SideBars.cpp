// SPDX-License-Identifier: GPL-3.0-or-later
#include "editor/SideBars.h"

#include "BinaryData.h"
#include "editor/Fonts.h"
#include "services/Callbacks.h"

#include <cmath>

namespace Components
{
LeftBar::LeftBar (State& stateToUse)
    : VLComponent (stateToUse),
      paletteButton (juce::Drawable::createFromImageData (BinaryData::palette_svg, BinaryData::palette_svgSize))
{
    // Each click moves the hue by 0.125, so eight clicks go once around the colour circle.
    paletteButton.onClick = [this] { rotateHue (-hueStep); };
    paletteButton.onRightClick = [this] { rotateHue (hueStep); };
    paletteButton.onShiftClick = [this]
    {
        auto& theme = state.local.theme;
        // The hue is left as it is, so a second shift click brings the same accent colours back.
        theme.useBaseColours = ! theme.useBaseColours;
        recolourEditor();
    };

    addAndMakeVisible (paletteButton);
    setupCallbacks();
}

void LeftBar::rotateHue (float delta)
{
    auto hue = state.local.hue + delta;

    // One wrap covers steps of hueStep: from 0.0, -0.125 gives 0.875; from 0.875, +0.125 reaches
    // 1.0 and wraps to 0.0.
    if (hue < 0.0f)
        hue += 1.0f;
    else if (hue >= 1.0f)
        hue -= 1.0f;

    state.local.hue = hue;
    // The stored hue and the theme are updated together; recolourEditor then makes every component
    // re-colour its icons from the new theme.
    state.local.theme.applyHue (hue);
    recolourEditor();
}

void LeftBar::lookAndFeelChanged()
{
    updateButtonColors (paletteButton, state);
}

void LeftBar::resized()
{
    const auto w = getWidth(), h = getHeight();
    // The margin b is 20% of the width, and the button is a square of the bar's shorter side, at
    // its bottom, inset by b: for w 40 and h 600, b is 8 and the bounds are (8, 568, 24, 24).
    const auto b = static_cast<int> (w * 0.2);
    const auto side = juce::jmin (w, h);

    paletteButton.setBounds (b, h - side + b, juce::jmax (0, w - 2 * b), juce::jmax (0, side - 2 * b));
    updateButtonColors (paletteButton, state);
}

//==============================================================================
RightBar::RightBar (State& stateToUse, DawInfo& info)
    : VLComponent (stateToUse), dawInfo (info)
{
    // The button acts on the press rather than on release.
    collapseButton.triggerOnDown = true;
    collapseButton.onClick = [this] { toggleCollapsed(); };

    // Three bars across the button: at the top, at the bottom and between them.
    auto painter = [this] (int slot)
    {
        // The slot is looked up on every paint, so the bars follow a change of theme without a new
        // painter.
        return [this, slot] (juce::Graphics& g, Button& button)
        {
            const auto w = static_cast<float> (button.getWidth());
            const auto h = static_cast<float> (button.getHeight());
            const auto t = juce::jmin (h, 0.15f * h);

            g.setColour (colour (slot));
            g.fillRect (0.0f, 0.0f, w, t);
            g.fillRect (0.0f, (h - t) / 2.0f, w, t);
            g.fillRect (0.0f, h - t, w, t);
        };
    };

    // In the colours of the other icons on the bars (updateButtonColors).
    collapseButton.paintNormal = painter (23);
    collapseButton.paintHover = painter (12);
    collapseButton.paintPressed = painter (12);

    addAndMakeVisible (collapseButton);
    setupCallbacks();
}

void RightBar::toggleCollapsed()
{
    auto& local = state.local;
    // Read once and then stored negated, so wasCollapsed tells which way this click went.
    const auto wasCollapsed = local.collapsed.load();
    local.collapsed = ! wasCollapsed;

    auto& global = state.global.get();

    // With guisync every open editor gets expand or collapse, chosen from this editor's old state;
    // without it only this instance hears of the change.
    if (static_cast<bool> (global.getSetting (global.guisync)))
        global.callbacks.trigger (wasCollapsed ? Callbacks::Global::expand : Callbacks::Global::collapse);
    else
        local.callbacks.trigger (Callbacks::Local::collapsed);

    // A resize follows in both cases, because the editor's size changes with collapsing.
    global.callbacks.trigger (Callbacks::Global::resize);
}

juce::String RightBar::playingTime (int totalBars, double bpm, double quarterNotesPerBar)
{
    // Seconds are bars × 60 × quarter notes per bar / bpm, truncated: 32 bars at 120 bpm in 4/4
    // give 32 × 60 × 4 / 120 = 64, shown as "1:04".
    const auto seconds = static_cast<int> (totalBars * 60.0 * quarterNotesPerBar / bpm);
    return juce::String (seconds / 60) + ":" + juce::String (seconds % 60).paddedLeft ('0', 2);
}

void RightBar::resized()
{
    const auto s = scale();
    const auto x = DisplayScale::pixels (8.0, s);
    // At scale 1, x is 8 pixels and y is 14, since 8 × 1.8 = 14.4 is truncated.
    const auto y = static_cast<int> (8.0f * s * 1.8f);
    const auto w = getWidth(), h = getHeight();

    collapseButton.setBounds (x, y, juce::jmax (0, w - 2 * x), juce::jmax (0, juce::jmin (w, h) - 2 * y));
}

juce::String RightBar::currentTime() const
{
    // The length comes from the shared current song; the tempo and meter are the ones this
    // instance last took from the host.
    return playingTime (state.global->current.totalBars(), dawInfo.bpm.load(), dawInfo.meter.load().quarterNotesPerBar());
}

juce::Rectangle<float> RightBar::getTimeArea() const
{
    const auto s = scale();
    const auto w = static_cast<float> (getWidth());
    const auto h = static_cast<float> (getHeight());
    // The time sits in a square of up to 40 scaled pixels at the bar's bottom, 4 scaled pixels in
    // from the left and the top and 4 up from the bottom.
    const auto square = juce::jmin (h, 40.0f * s);

    return { juce::jmin (w, 4.0f * s), h - square + 4.0f * s, juce::jmax (0.0f, w - 4.0f * s), juce::jmax (0.0f, square - 8.0f * s) };
}

bool RightBar::followPlayingTime()
{
    // The tempo comes from the host and the length from any editor's edit:
    // neither tells this bar, so it compares what it shows.
    auto time = currentTime();

    // The text is compared, not tempo or length, so a tempo change that leaves the same m:ss costs
    // no repaint.
    if (time == shownTime)
        return false;

    // With a margin for the glyphs' anti-aliased edges.
    shownTime.swapWith (time);
    repaint (getTimeArea().getSmallestIntegerContainer().expanded (2));
    return true;
}

void RightBar::paint (juce::Graphics& g)
{
    // A collapsed bar shows no playing time.
    if (state.local.collapsed)
        return;

    g.setColour (colour (12));
    g.setFont (Fonts::bold().withHeight (16.0f * scale()));
    // The time is read again rather than taken from shownTime, so a paint for any reason shows the
    // present values.
    g.drawText (currentTime(), getTimeArea(), juce::Justification::topLeft, true);
}
} // namespace Components
