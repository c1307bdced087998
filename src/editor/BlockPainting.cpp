// SPDX-License-Identifier: GPL-3.0-or-later
#include "editor/BlockComponent.h"

#include "editor/Fonts.h"
#include "editor/Paths.h"
#include "services/Contrast.h"

#include <cmath>

namespace Components
{
// Colours are theme slots: 0 label text in base-colour mode and the edge value's
// backdrop, 1 outlines, 2 the veil over what is muted, 3 text, 6 the block,
// 7 hover outlines and the grab line, 8 the label, 9 handles at rest, 10 handles
// and knobs under the mouse.

juce::Colour BlockComponent::labelColour() const
{
    return state.local.theme.useBaseColours ? blockColour : colour (8);
}

namespace
{
/** An edge's value with two decimals at most, and none for whole bars: "2.5", "3", "0.33". */
juce::String valueText (double value)
{
    // (The nudge keeps 0.29, which is 28.999... hundredths in binary, at 0.29.)
    const auto truncated = std::trunc (value * 100.0 + 1.0e-9) / 100.0;
    auto text = juce::String (truncated, 2, false);

    if (text.containsChar ('.'))
        text = text.trimCharactersAtEnd ("0").trimCharactersAtEnd (".");

    return text;
}

juce::Font labelNameFont (float s)   { return Fonts::regular().withHeight (16.0f * s); }
juce::Font labelNumberFont (float s) { return Fonts::bold().withHeight (16.0f * s); }
juce::Font edgeValueFont (float s)   { return Fonts::regular().withHeight (16.0f * s); }
} // namespace

juce::String BlockComponent::edgeValueText (double value, int bars)
{
    return valueText (value) + " / " + juce::String (bars);
}

BlockTextLayout::Label BlockComponent::getLabelLayout() const
{
    const auto s = scale();

    // While a label is hovered every block shows its length; otherwise the bar
    // at which the next block starts.
    const auto lengthShown = state.local.hovering || lengthPopupOpen;
    const auto number = juce::String (lengthShown ? info.bars : info.blockBegin + info.bars + 1);
    const auto place = lengthShown ? BlockTextLayout::NumberPlace::bottomCentre : BlockTextLayout::NumberPlace::bottomRight;
    const auto inset = DisplayScale::pixels (4.0, s);

    return BlockTextLayout::label (labelArea.reduced (inset), info.name, labelNameFont (s), number, labelNumberFont (s), place, inset);
}

BlockTextLayout::EdgeValue BlockComponent::getEdgeValueLayout() const
{
    const auto s = scale();
    const auto value = info.marks.hoverBegin ? beginHandle.value : endHandle.value;
    const juce::Point<int> padding { DisplayScale::pixels (4.0, s), DisplayScale::pixels (2.0, s) };

    return BlockTextLayout::edgeValue (fullArea, valueText (value), info.bars, edgeValueFont (s), padding);
}

void BlockComponent::paint (juce::Graphics& g)
{
    const auto pointerOverBlock = isMouseOver (true); // the component or its description
    const auto* parent = getParentComponent();

    // Asking the system where the pointer is costs a round trip to the display
    // server: only the block under the pointer (or its item) asks.
    const auto pointer = pointerOverBlock || (parent != nullptr && parent->isMouseOver (true))
                             ? getMouseXYRelative()
                             : juce::Point<int> (-0x10000, -0x10000);

    if (! state.local.collapsed)
    {
        paintHeightSliders (g);
        paintBuilding (g, pointer, pointerOverBlock);
        paintEdgeValue (g);
    }

    paintLabel (g, pointer, pointerOverBlock);
}

void BlockComponent::paintHeightSliders (juce::Graphics& g)
{
    const auto& marks = info.marks;

    if (! marks.hoverSliders || ! isMouseOverOrDragging())
        return;

    // The zone shows both knobs, a knob under the mouse shows alone, and the
    // command key shows both.
    const auto command = juce::ModifierKeys::currentModifiers.isCommandDown();
    g.setColour (colour (10));

    if (marks.hoverLeftKnob || ! marks.hoverRightKnob || command)
        g.fillPath (leftSlider.knob);

    if (marks.hoverRightKnob || ! marks.hoverLeftKnob || command)
        g.fillPath (rightSlider.knob);
}

bool BlockComponent::shinesWhole (juce::Colour colourOfTheStretch) const
{
    return ! info.muted && beginColumn() <= 0 && endColumn() >= getWidth() && colourOfTheStretch.isOpaque();
}

void BlockComponent::paintBuilding (juce::Graphics& g, juce::Point<int> pointer, bool pointerOverBlock)
{
    const auto s = scale();
    const auto& marks = info.marks;
    const auto veil = colour (2);
    const auto highlighted = marks.hoverBlock || editPopupOpen;

    // Where the whole block is audible, its bright fill covers the veiled one.
    if (! shinesWhole (blockColour))
    {
        g.setColour (blockColour.isTransparent() ? veil : blockColour.overlaidWith (veil));
        g.fillPath (building);
        g.setColour (veil);
        g.fillPath (building);
    }

    if (info.muted)
    {
        if (highlighted && hoveredHandle == nullptr)
        {
            // Clipped to the shape: a border inside it, half the stroke wide.
            juce::Graphics::ScopedSaveState saved (g);
            g.reduceClipRegion (building);
            g.setColour (colour (7));
            g.strokePath (building, juce::PathStrokeType (6.0f * s));
        }
    }
    else
    {
        const auto x0 = beginColumn(), x1 = endColumn();
        const auto h = getHeight();

        juce::Graphics::ScopedSaveState saved (g);
        g.reduceClipRegion (x0, 0, x1 - x0, h);

        // The audible part shines.
        g.setColour (blockColour);
        g.fillPath (building);

        const auto pointerInStretch = x0 <= pointer.x && pointer.x < x1 && 0 <= pointer.y && pointer.y < h;
        const auto showHandles = building.contains (pointer.toFloat()) && pointerInStretch && pointerOverBlock && ! state.local.popupOpen;

        // What follows is drawn inside the shape; clipping to a path is costly,
        // so only when there is something to draw.
        if (! marks.hoverSliders && (marks.hoverBegin || marks.hoverEnd || highlighted || showHandles))
            g.reduceClipRegion (building);

        const auto bar = DisplayScale::pixels (3.0, s);

        // Over the knob zone the stretch shows nothing more; over a handle,
        // the handle and its edge light up; elsewhere both handles show.
        if (marks.hoverBegin && ! marks.hoverSliders)
        {
            g.setColour (colour (10));
            g.fillPath (beginHandle.path, juce::AffineTransform::translation (-1.0f, 0.0f));
            g.fillRect (x0, muteArea.getY(), bar, muteArea.getHeight());
        }
        else if (marks.hoverEnd && ! marks.hoverSliders)
        {
            g.setColour (colour (10));
            g.fillPath (endHandle.path);
            g.fillRect (static_cast<int> (static_cast<float> (x1) - 3.0f * s), muteArea.getY(), bar, muteArea.getHeight());
        }
        else if (! marks.hoverSliders)
        {
            if (highlighted)
            {
                g.setColour (colour (7));
                g.strokePath (building, juce::PathStrokeType (6.0f * s));
                g.drawRect (x0, 0, x1 - x0, h, bar);
            }

            if (showHandles)
            {
                g.setColour (colour (9));
                g.fillPath (beginHandle.path, juce::AffineTransform::translation (-1.0f, 0.0f));
                g.fillPath (endHandle.path);
            }
        }
    }

    g.setColour (colour (1));
    g.strokePath (building, juce::PathStrokeType (2.0f * s));
}

void BlockComponent::paintEdgeValue (juce::Graphics& g)
{
    const auto& marks = info.marks;

    if (! isMouseOver() || state.local.popupOpen || ! (marks.hoverBegin || marks.hoverEnd))
        return;

    const auto layout = getEdgeValueLayout();

    if (! layout.isShown())
        return;

    // The value stands over the white stretch, the veil, an edge between them
    // or the sky: a dark backdrop of its own keeps the white text legible on all.
    const auto s = scale();
    g.setColour (colour (0).withMultipliedAlpha (0.85f));
    g.fillRoundedRectangle (layout.box.toFloat(), 3.0f * s);

    g.setColour (colour (3));
    g.setFont (edgeValueFont (s));
    auto lines = layout.box.withSizeKeepingCentre (layout.box.getWidth(), layout.lines.size() * layout.lineHeight);

    for (const auto& line : layout.lines)
        g.drawText (line, lines.removeFromTop (layout.lineHeight), juce::Justification::centred, false);
}

void BlockComponent::paintLabel (juce::Graphics& g, juce::Point<int> pointer, bool pointerOverBlock)
{
    const auto s = scale();
    const auto& marks = info.marks;
    const auto veil = colour (2);
    const auto label = labelColour();
    const auto highlighted = marks.hoverLabel || editPopupOpen;
    const auto frame = DisplayScale::pixels (3.0, s);
    const auto layout = getLabelLayout();

    if (! shinesWhole (label))
    {
        g.setColour (label.overlaidWith (veil));
        g.fillRect (labelArea);
        paintInfo (g, layout, pointer, pointerOverBlock);
        g.setColour (veil);
        g.fillRect (labelArea);
    }

    if (info.muted)
    {
        if (highlighted)
        {
            g.setColour (colour (7));
            g.drawRect (labelArea, frame);
        }
    }
    else
    {
        const auto x0 = beginColumn(), x1 = endColumn();

        juce::Graphics::ScopedSaveState saved (g);
        g.reduceClipRegion (x0, 0, x1 - x0, getHeight());
        g.reduceClipRegion (labelArea);

        g.setColour (label);
        g.fillRect (labelArea);
        paintInfo (g, layout, pointer, pointerOverBlock);

        if (highlighted)
        {
            // The audible part of the strip gets a frame with its edges marked.
            const auto margin = DisplayScale::pixels (1.5, s);
            g.setColour (colour (7));
            g.drawRect (labelArea, frame);
            g.drawRect (x0 - margin, 0, x1 - x0 + 2 * margin, getHeight(), frame);
        }
    }

    g.setColour (colour (1));
    g.drawRect (labelArea.toFloat(), s);

    // In the band where the row's item takes the mouse, the line shows where to grab.
    const auto* parent = getParentComponent();

    if (parent != nullptr && parent->isMouseOver (true) && ! hitTest (pointer.x, pointer.y))
    {
        const auto y = static_cast<float> (labelArea.getY());
        g.setColour (colour (7));
        g.drawLine (static_cast<float> (labelArea.getX()), y, static_cast<float> (labelArea.getRight()), y, 3.0f * s);
    }
}

void BlockComponent::paintInfo (juce::Graphics& g, const BlockTextLayout::Label& layout, juce::Point<int> pointer, bool pointerOverBlock)
{
    const auto s = scale();

    // White on the label strip, unless the strip's hue makes it too light
    // for white: then the dark of the base-colour look.
    const auto baseColours = state.local.theme.useBaseColours;
    g.setColour (Contrast::legibleOn (labelColour(), colour (baseColours ? 0 : 3), colour (baseColours ? 3 : 0)));

    // The layout has made every text fit its rectangle: nothing is cut here.
    if (layout.name.isShown())
    {
        g.setFont (labelNameFont (s));
        g.drawText (layout.name.text, layout.name.area, juce::Justification::centredLeft, false);
    }

    if (layout.number.isShown())
    {
        g.setFont (labelNumberFont (s));
        g.drawText (layout.number.text, layout.number.area, juce::Justification::centredLeft, false);
    }

    // The arrow marks the label as the opener of the length menu.
    if (labelArea.contains (pointer) && pointerOverBlock && ! state.local.popupOpen && ! state.local.collapsed)
    {
        const auto x = static_cast<float> (labelArea.getX() + labelArea.getWidth() / 2) + 14.0f * s;
        const auto y = static_cast<float> (labelArea.getBottom()) - 12.0f * s;
        g.fillPath (Paths::down_arrow(), juce::AffineTransform::scale (5.0f * s).translated (x, y));
    }
}
} // namespace Components
