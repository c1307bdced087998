// SPDX-License-Identifier: GPL-3.0-or-later
#include "editor/BlockComponent.h"

// Hover, edge drags, roof drags and presses. Moves are handled at most once per 8 ms
// tick; each handled move writes the type's mask and hover flags and makes
// every component of the type reload.

namespace Components
{
namespace
{
/** The knob zone reaches this many pixels above the roof. */
constexpr float knobZone = 15.0f;

BlockMarks onlyLabel()
{
    BlockMarks m;
    m.hoverLabel = true;
    return m;
}
} // namespace

void BlockComponent::mouseMove (const juce::MouseEvent& e)
{
    handleMove (e);
}

void BlockComponent::mouseDrag (const juce::MouseEvent& e)
{
    handleMove (e);
}

void BlockComponent::handleMove (const juce::MouseEvent& e)
{
    // At most one handled move per 8 ms: each makes every block of the type
    // reload. A clock instead of a timer per block: a long row in many open
    // editors would otherwise wake the message thread thousands of times a second.
    const auto now = clock();

    if (! moveReady && now - lastHandledMove < moveIntervalMs)
        return;

    moveReady = false;
    lastHandledMove = now;

    if (state.local.popupOpen || state.local.collapsed)
        return;

    auto& marks = info.marks;
    marks.hoverLabel = lengthPopupOpen;
    state.local.hovering = false;

    const auto x = e.position.x, y = e.position.y;

    if (draggedHandle != nullptr)
    {
        dragHandle (x);
    }
    else if (e.mods.isAnyMouseButtonDown() && marks.hoverSliders)
    {
        mouseDragHeightSlider (y);
    }
    else if (labelArea.contains (e.getPosition()))
    {
        info.marks = onlyLabel();
        hoveredHandle = nullptr;
        hoveredSlider = nullptr;
        state.local.hovering = true;
    }
    else if (info.muted)
    {
        // Handles and knobs are hidden on a muted type: only the building lights up.
        hoveredHandle = nullptr;
        hoveredSlider = nullptr;
        BlockMarks m;
        m.hoverBlock = building.contains (x, y);
        info.marks = m;
    }
    else if (getMuteMaskBounds().contains (e.getPosition()) && building.contains (x, y))
    {
        hoveredSlider = nullptr;
        BlockMarks m;
        m.hoverBlock = true;

        // Where the two triangles overlap, the end handle wins.
        if (endHandle.path.contains (x, y))
        {
            hoveredHandle = &endHandle;
            m.hoverEnd = true;
        }
        else if (beginHandle.path.contains (x, y))
        {
            hoveredHandle = &beginHandle;
            m.hoverBegin = true;
        }
        else
        {
            hoveredHandle = nullptr;
        }

        info.marks = m;
    }
    else if (building.contains (x, y))
    {
        hoveredHandle = nullptr;
        hoveredSlider = nullptr;
        info.marks = {};
    }
    else if (building.contains (x, y + knobZone))
    {
        hoveredHandle = nullptr;
        BlockMarks m;
        m.hoverSliders = true;

        if (leftSlider.knob.contains (x, y))
        {
            hoveredSlider = &leftSlider;
            m.hoverLeftKnob = true;
        }
        else if (rightSlider.knob.contains (x, y))
        {
            hoveredSlider = &rightSlider;
            m.hoverRightKnob = true;
        }
        else
        {
            hoveredSlider = nullptr;
        }

        info.marks = m;
    }
    else
    {
        hoveredHandle = nullptr;
        hoveredSlider = nullptr;
        info.marks = {};
    }

    prepareUpdate();
    reloadType();
}

void BlockComponent::dragHandle (float x)
{
    const auto bars = info.bars;
    const auto resolution = info.beatResolution;
    const auto position = static_cast<double> (static_cast<float> (bars) * (x / static_cast<float> (getWidth())));
    const auto p = static_cast<int> (position / resolution + 0.5) * resolution;

    // The stretch never gets shorter than a quarter bar, nor than one step of the resolution.
    const auto gap = juce::jmax (0.25, resolution);

    if (draggedHandle->isBegin)
    {
        beginHandle.value = juce::jlimit (0.0, static_cast<double> (bars - 1), p);

        if (endHandle.value - beginHandle.value < gap)
            endHandle.value = beginHandle.value + gap;
    }
    else
    {
        endHandle.value = juce::jlimit (1.0, static_cast<double> (bars), p);

        if (endHandle.value - beginHandle.value <= gap)
            beginHandle.value = endHandle.value - gap;
    }

    info.begin = beginHandle.value;
    info.end = endHandle.value;
}

void BlockComponent::mouseDragHeightSlider (float y)
{
    const auto y1 = y + 5.0f * scale();
    const auto v = [this, y1] (float maximum)
    {
        return static_cast<int> ((1.0f - (y1 - static_cast<float> (muteArea.getY())) / static_cast<float> (muteArea.getHeight())) * maximum + 0.5f);
    };

    if (draggedSlider != nullptr)
    {
        draggedSlider->value = juce::jlimit (1, static_cast<int> (draggedSlider->maximum), v (draggedSlider->maximum));
    }
    else
    {
        // Pressed in the zone but on no knob: the whole roof moves, keeping its slope.
        const auto p = v (leftSlider.maximum);
        const auto d = heightDifference;
        const auto half = static_cast<int> (d * 0.5);
        leftSlider.value = juce::jlimit (1, 7, p - half);
        rightSlider.value = juce::jlimit (1, 7, p - half + d);
    }

    info.heights = { leftSlider.value, rightSlider.value };

    // Straight into the arrangement while the roof moves; the mouse-up records
    // the whole drag as one step of the history.
    state.global->current.setBlockHeights (index, info.heights);
}

void BlockComponent::mouseDown (const juce::MouseEvent& e)
{
    heightDifference = rightSlider.value - leftSlider.value;

    if (state.local.collapsed)
        return;

    if (state.local.popupOpen)
    {
        state.local.popupOpen = false;
        return;
    }

    const auto& blocks = state.global->current.blocks;

    if (juce::isPositiveAndBelow (index, static_cast<int> (blocks.size())))
    {
        heightsAtPress = blocks[static_cast<size_t> (index)].height;
        modifiedAtPress = state.global->current.modified;
    }

    const auto x = e.position.x, y = e.position.y;
    const auto mods = e.mods;
    const auto inBuilding = building.contains (x, y);
    const auto inLabel = labelArea.contains (e.getPosition());
    const auto inStretch = beginColumn() <= e.x && e.x < endColumn() && 0 <= e.y && e.y < getHeight();

    if (mods.isPopupMenu() && (inBuilding || inLabel) && inStretch)
    {
        mouseUp (e);
        launchEditPopup (e.getPosition());
    }
    else if (hoveredHandle != nullptr)
    {
        draggedHandle = hoveredHandle;
    }
    else if (hoveredSlider != nullptr)
    {
        draggedSlider = hoveredSlider;
    }
    else if (inBuilding)
    {
        if (mods.isCommandDown())
        {
            prepareUpdate();
            duplicate();
        }
        else if (mods.isShiftDown())
        {
            deleteBlock();
        }
        else if (info.muted)
        {
            setMuted (false);
        }
        else if (! mods.isPopupMenu() && inStretch)
        {
            setMuted (true);
        }
    }
    else if (inLabel)
    {
        launchLengthPopup();
    }
    else if (mods.isShiftDown())
    {
        setAllMuted (true);
    }
    else if (mods.isCommandDown())
    {
        setAllMuted (false);
    }
}

void BlockComponent::mouseUp (const juce::MouseEvent&)
{
    auto& marks = info.marks;
    marks.hoverEnd = marks.hoverBegin = marks.hoverLeftKnob = marks.hoverRightKnob = false;
    hoveredHandle = draggedHandle = nullptr;
    hoveredSlider = draggedSlider = nullptr;

    const auto before = heightsAtPress;
    heightsAtPress.reset();

    prepareUpdate();
    reloadType();

    // Last: the history step tells every editor, and the row may be rebuilt.
    if (before.has_value())
        state.recordHeightsEdit (index, *before, modifiedAtPress);
}

void BlockComponent::mouseExit (const juce::MouseEvent&)
{
    // A handle or knob left behind would take the next press after the mouse comes back.
    hoveredHandle = nullptr;
    hoveredSlider = nullptr;
    info.marks = {};
    info.marks.hoverLabel = lengthPopupOpen;
    state.local.hovering = false;
    prepareUpdate();
    reloadType();
}
} // namespace Components
