// SPDX-License-Identifier: GPL-3.0-or-later
#include "editor/bars/ComboBox.h"

#include "editor/DisplayScale.h"
#include "editor/Fonts.h"
#include "editor/Paths.h"

namespace Components
{
// Every paint callback is wired before boxLookChanged runs, so the label already has its colours
// when the box first paints.
CustomComboBox::CustomComboBox (State& stateToUse, juce::Path previousIcon, juce::Path nextIcon)
    : state (stateToUse)
{
    // getGap and getFont are read at layout and paint time, so they follow the display scale as it
    // changes rather than the scale at construction.
    getGap = [this] { return 8.0f * DisplayScale::of (state); };
    getFont = [this] { return Fonts::regular().withHeight (16.0f * DisplayScale::of (state)); };

    // iconPainter returns one paint callback per button state; each callback holds its own copy of
    // the path and its colour slot, so the two arrow buttons differ only in icon.
    auto iconPainter = [this] (juce::Path icon, int slot)
    {
        return [this, icon, slot] (juce::Graphics& g, Button& b) { paintBtn (g, b, colour (slot), icon, state); };
    };

    previousButton.paintNormal = iconPainter (previousIcon, 13);
    previousButton.paintHover = iconPainter (previousIcon, 14);
    previousButton.paintPressed = iconPainter (previousIcon, 15);
    nextButton.paintNormal = iconPainter (nextIcon, 13);
    nextButton.paintHover = iconPainter (nextIcon, 14);
    nextButton.paintPressed = iconPainter (nextIcon, 15);

    // One painter serves all three states of the box, and hover is taken from isMouseOverBox at
    // paint time, not from the state the button was painted in.
    auto boxPainter = [this] (juce::Graphics& g, Button& b) { paintBox (g, b, isMouseOverBox()); };
    boxButton.paintNormal = boxPainter;
    boxButton.paintHover = boxPainter;
    boxButton.paintPressed = boxPainter;

    boxLookChanged();
}

void CustomComboBox::paintBox (juce::Graphics& g, Button& box, bool hovered)
{
    const auto w = static_cast<float> (box.getWidth());
    const auto h = static_cast<float> (box.getHeight());
    const auto textColour = colour (hovered || label.isBeingEdited() ? 20 : 19);

    // The hue of the theme may have turned since the last paint.
    updateLabelColours();
    g.fillAll (colour (hovered ? 18 : 17));

    // The right-most square of the box is the arrow's.
    const auto arrowArea = juce::Rectangle<float> (juce::jmax (0.0f, w - h), 0.0f, juce::jmin (w, h), h);
    // The arrow is scaled to a fifth of the height and moved to the centre of the right square:
    // for a 100 by 20 box the area starts at 80, so the scale is 4 and the centre is (90, 10).
    auto arrow = Paths::down_arrow();
    arrow.applyTransform (juce::AffineTransform::scale (0.2f * h).translated (arrowArea.getCentre()));
    g.setColour (textColour);
    g.fillPath (arrow);
}

void CustomComboBox::boxLookChanged()
{
    updateLabelColours();
    boxButton.repaint();
}

void CustomComboBox::updateLabelColours()
{
    const auto hovered = isMouseOverBox();
    const auto textColour = colour (hovered || label.isBeingEdited() ? 20 : 19);
    label.setColour (juce::Label::textColourId, textColour);
    label.setColour (juce::Label::textWhenEditingColourId, colour (20));

    // The search field is recoloured only when its colour differs, since applyColourToAllText
    // rewrites all of its existing text.
    if (auto* field = getSearchField(); field != nullptr && field->findColour (juce::TextEditor::textColourId) != colour (20))
    {
        field->setColour (juce::TextEditor::textColourId, colour (20));
        field->applyColourToAllText (colour (20));
    }
}

// A new look and feel sets the label colours again and repaints the box.
void CustomComboBox::lookAndFeelChanged()
{
    boxLookChanged();
}
} // namespace Components
