// SPDX-License-Identifier: GPL-3.0-or-later
#include "editor/MuteCurtain.h"

#include "editor/Paths.h"
#include "services/Callbacks.h"

namespace Components
{
MuteCurtain::MuteCurtain (State& stateToUse)
    : VLComponent (stateToUse)
{
    beginHandle.isBegin = true;
    endHandle.isBegin = false;

    receiveUpdate();
    setupCallbacks();
}

void MuteCurtain::setupCallbacks()
{
    state.global->callbacks.add (Callbacks::Global::arrangement, &callbackScope, [this] { receiveUpdate(); });
    state.local.callbacks.add (Callbacks::Local::muteCurtain, &callbackScope, [this] { receiveUpdate(); });
}

int MuteCurtain::totalBars() const
{
    return state.global->current.totalBars();
}

float MuteCurtain::xOf (double bars, int total) const
{
    return total > 0 ? static_cast<float> (bars / total * getWidth()) : 0.0f;
}

void MuteCurtain::receiveUpdate()
{
    // The mask was drawn on a song of another length, perhaps: it is mapped,
    // not changed; only a drag writes it.
    const auto mask = state.local.bigMuteMask.load();
    const auto total = static_cast<double> (totalBars());

    beginHandle.value = juce::jmin (total - 1.0, mask.map (mask.begin, total));
    endHandle.value = juce::jmax (beginHandle.value + 1.0, mask.map (mask.end, total));

    resized();
}

void MuteCurtain::resized()
{
    const auto total = totalBars();
    const auto w = static_cast<float> (getWidth());
    const auto h = static_cast<float> (getHeight());
    const auto begin = xOf (beginHandle.value, total);
    const auto end = xOf (endHandle.value, total);

    leftCurtain = { 0.0f, 0.0f, begin, h };
    rightCurtain = { end, 0.0f, w - end, h };

    // Each triangle hangs from the top edge with its upright side on its edge
    // of the audible part and its tip m pixels inside it.
    const auto m = static_cast<float> (DisplayScale::pixels (12.0, scale()));

    beginHandle.path = Paths::right_arrow_control();
    beginHandle.path.applyTransform (juce::AffineTransform::scale (m).translated (begin, m));

    endHandle.path = Paths::left_arrow_control();
    endHandle.path.applyTransform (juce::AffineTransform::scale (m).translated (end, m));

    repaint();
}

bool MuteCurtain::hitTest (int x, int y)
{
    if (state.local.collapsed)
        return false;

    const auto point = juce::Point<int> (x, y).toFloat();

    if (leftCurtain.contains (point) || rightCurtain.contains (point))
        return false;

    return beginHandle.path.contains (point) || endHandle.path.contains (point);
}

//==============================================================================
void MuteCurtain::mouseMove (const juce::MouseEvent& e)
{
    // Where the two overlap, the begin handle wins.
    auto* handle = beginHandle.path.contains (e.position) ? &beginHandle
                 : endHandle.path.contains (e.position)   ? &endHandle
                                                          : nullptr;

    if (handle != hoveredHandle)
    {
        hoveredHandle = handle;
        repaint();
    }
}

void MuteCurtain::mouseExit (const juce::MouseEvent& e)
{
    // A drag that leaves the curtain goes on.
    if (! e.mods.isAnyMouseButtonDown())
        mouseUp (e);
}

void MuteCurtain::mouseDown (const juce::MouseEvent&)
{
    draggedHandle = hoveredHandle;
}

void MuteCurtain::mouseDrag (const juce::MouseEvent& e)
{
    if (draggedHandle == nullptr || getWidth() <= 0)
        return;

    const auto total = totalBars();
    const auto bar = static_cast<int> (static_cast<float> (total) * (e.position.x / static_cast<float> (getWidth())) + 0.5f);

    // Whole bars; the audible part keeps at least one, so one handle pushes the other.
    if (draggedHandle->isBegin)
    {
        beginHandle.value = juce::jlimit (0, total - 1, bar);

        if (beginHandle.value >= endHandle.value)
            endHandle.value = beginHandle.value + 1.0;
    }
    else
    {
        endHandle.value = juce::jlimit (1, total, bar);

        if (beginHandle.value >= endHandle.value)
            beginHandle.value = endHandle.value - 1.0;
    }

    resized();

    auto mask = state.local.bigMuteMask.load();
    mask.begin = beginHandle.value;
    mask.end = endHandle.value;
    mask.length = total;
    state.local.bigMuteMask.store (mask);

    state.local.callbacks.trigger (Callbacks::Local::muteCurtain);
}

void MuteCurtain::mouseUp (const juce::MouseEvent&)
{
    hoveredHandle = nullptr;
    draggedHandle = nullptr;
    repaint();
}

juce::String MuteCurtain::getTooltip()
{
    // Asked by the tooltip window's timer: the setting is read without its lock.
    if (hoveredHandle == nullptr || ! state.global->getCachedShowHelp())
        return {};

    return hoveredHandle->isBegin ? beginHelp : endHelp;
}

//==============================================================================
void MuteCurtain::paint (juce::Graphics& g)
{
    g.setColour (colour (2));

    if (leftCurtain.getWidth() > 0.0f)
        g.fillRect (leftCurtain);

    if (rightCurtain.getWidth() > 0.0f)
        g.fillRect (rightCurtain);

    if (state.local.collapsed)
        return;

    const auto total = totalBars();
    paintHandle (g, beginHandle, total);
    paintHandle (g, endHandle, total);
}

void MuteCurtain::paintHandle (juce::Graphics& g, const MuteHandle& handle, int total)
{
    // A press keeps the handle hovered until the release, so the line follows the whole drag.
    if (&handle == hoveredHandle)
    {
        const auto x = xOf (handle.value, total);
        g.setColour (colour (10));
        g.drawLine (x, 0.0f, x, static_cast<float> (getHeight()), 2.5f * scale());
        g.fillPath (handle.path);
    }
    else
    {
        // The handles hang in the dark sky, or over a white building: a light
        // triangle outlined like the buildings stands out from both.
        g.setColour (colour (3));
        g.fillPath (handle.path);
    }

    g.setColour (colour (1));
    g.strokePath (handle.path, juce::PathStrokeType (juce::jmax (1.0f, scale())));
}
} // namespace Components
