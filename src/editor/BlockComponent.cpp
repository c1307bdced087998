// SPDX-License-Identifier: GPL-3.0-or-later
#include "editor/BlockComponent.h"

#include "editor/BlockRowFocus.h"
#include "editor/Paths.h"
#include "services/Callbacks.h"

namespace Components
{
namespace
{
constexpr auto maxHeight = static_cast<float> (Block::Height::maximum);
} // namespace

//==============================================================================
BlockComponent::Description::Description (BlockComponent& ownerToUse) : owner (ownerToUse) {}

bool BlockComponent::Description::hitTest (int, int)
{
    // Asked at every move of the mouse: the setting is read without its lock.
    return owner.state.global->getCachedShowHelp();
}

void BlockComponent::Description::mouseMove (const juce::MouseEvent& e) { owner.mouseMove (e.getEventRelativeTo (&owner)); }
void BlockComponent::Description::mouseExit (const juce::MouseEvent& e) { owner.mouseExit (e.getEventRelativeTo (&owner)); }
void BlockComponent::Description::mouseDown (const juce::MouseEvent& e) { owner.mouseDown (e.getEventRelativeTo (&owner)); }
void BlockComponent::Description::mouseDrag (const juce::MouseEvent& e) { owner.mouseDrag (e.getEventRelativeTo (&owner)); }
void BlockComponent::Description::mouseUp (const juce::MouseEvent& e)   { owner.mouseUp (e.getEventRelativeTo (&owner)); }

//==============================================================================
BlockComponent::BlockComponent (State& stateToUse, int indexToUse, ConfirmationWindow& window)
    : VLComponent (stateToUse), description (*this), index (indexToUse), confirmationWindow (window)
{
    addAndMakeVisible (description);
    receiveUpdate();
    setupCallbacks();
}

BlockComponent::~BlockComponent()
{
    // A row rebuilt while one of this block's menus is open: the menu can no
    // longer reach this component, so the editor's flag is released here.
    if (editPopupOpen || lengthPopupOpen)
    {
        state.local.popupOpen = false;
        state.local.hovering = false;
    }
}

void BlockComponent::setupCallbacks()
{
    auto& callbacks = state.local.callbacks;
    auto reload = [this] { receiveUpdate(); };

    callbacks.add (Callbacks::Local::collapsed, &callbackScope, reload);
    callbacks.add (Callbacks::Local::reloadBlocks, &callbackScope, reload);
    callbacks.add (Callbacks::Local::reloadBlock[type()], &callbackScope, reload);
    callbacks.add (Callbacks::Local::beatResolution, &callbackScope, reload);
}


//==============================================================================
void BlockComponent::receiveUpdate()
{
    // A component whose block has just left the row keeps what it showed
    // until the row is rebuilt.
    if (index < 0 || index >= static_cast<int> (state.shownSong().blocks.size()))
        return;

    info = state.getBlockInfoGUI (index);

    if (info.begin < info.end)
    {
        beginHandle.value = info.begin;
        endHandle.value = info.end;
    }
    else
    {
        // Edges that crossed after a change of length leave nothing audible.
        info.muted = true;
    }

    leftSlider.value = info.heights.left;
    rightSlider.value = info.heights.right;
    leftSlider.maximum = rightSlider.maximum = maxHeight;

    description.setTooltip (juce::String (genreTooltips[type()]) + "\n" + BlockRowFocus::keyHelp);
    updateBlockColour();

    const auto names = state.getBlockNames();

    if (index < names.size())
        info.name = names[index];

    resized();
    repaint();
}

void BlockComponent::prepareUpdate()
{
    // Edges that crossed on a shortened type stay as they were stored, so that
    // they come back when the type grows again.
    if (info.end > info.begin)
        state.local.setMuteMask (type(), { info.muted, info.begin, info.end, info.length });

    state.local.blockMarks[static_cast<size_t> (info.type)] = info.marks;
    updateHandlePaths();
    repaint();
}

void BlockComponent::reloadType()
{
    state.local.callbacks.trigger (Callbacks::Local::reloadBlock[type()]);
}

void BlockComponent::updateBlockColour()
{
    blockColour = colour (6);

    if (info.colorCoded)
    {
        // Eight tints an eighth of a turn apart; Air gets the orange itself.
        const auto tint = Colors::vl_orange.withRotatedHue (static_cast<float> (info.type + 1) * 0.125f);
        blockColour = blockColour.overlaidWith (tint.withAlpha (static_cast<juce::uint8> ((tint.getAlpha() + 1) / 2)));
    }
}

//==============================================================================
void BlockComponent::setMuted (bool muted)
{
    info.muted = muted;

    if (! muted)
    {
        info.begin = 0.0;
        info.end = info.bars;
    }

    prepareUpdate();
    reloadType();
}

void BlockComponent::setAllMuted (bool muted)
{
    const auto& song = state.global->current;

    for (int t = 0; t < Block::numTypes; ++t)
    {
        const auto blockType = static_cast<Block::Type> (t);
        auto mask = state.local.getMuteMask (blockType).rescaled (song.barsOf (blockType));
        mask.muted = muted;
        state.local.setMuteMask (blockType, mask);
    }

    state.local.callbacks.trigger (Callbacks::Local::reloadBlocks);
}

void BlockComponent::deleteBlock()
{
    const auto deletedType = info.type;
    const auto numBlocks = static_cast<int> (state.global->current.blocks.size());

    // Show at once the block that moves into this place.
    if (index + 1 < numBlocks)
        info = state.getBlockInfoGUI (index + 1);

    // The pointer leaves the deleted block's type as well as the next one's,
    // which would otherwise stay highlighted on their other blocks.
    info.marks = {};
    state.local.blockMarks[static_cast<size_t> (info.type)] = {};
    state.local.blockMarks[static_cast<size_t> (deletedType)] = {};

    editArrangement ([this] { state.deleteBlock (index); });
}

void BlockComponent::editArrangement (const std::function<void()>& edit)
{
    juce::Component::SafePointer<BlockComponent> self (this);
    edit();

    if (self != nullptr)
        receiveUpdate();
}

//==============================================================================
void BlockComponent::resized()
{
    const auto s = scale();
    const auto w = getWidth(), h = getHeight();

    const auto labelH = juce::jmin (h, DisplayScale::pixels (40.0, s));
    labelArea = { 0, h - labelH, w, labelH };

    // Export pictures leave room above the buildings for the song's title.
    const auto k = state.local.snapshotting ? 70.0 : 80.0;
    const auto muteH = juce::jmin (h - labelH, DisplayScale::pixels (k, s));
    muteArea = { 0, h - labelH - muteH, w, muteH };

    fullArea = getLocalBounds();

    const auto floor = static_cast<float> (labelArea.getY());
    const auto roof = [&] (int height) { return floor - static_cast<float> (height) / maxHeight * static_cast<float> (muteH); };

    building.clear();
    building.startNewSubPath (0.0f, floor);
    building.lineTo (0.0f, roof (leftSlider.value));
    building.lineTo (static_cast<float> (w), roof (rightSlider.value));
    building.lineTo (static_cast<float> (w), floor);
    building.closeSubPath();

    // The help text covers the name as it is drawn, and nothing where no name is.
    description.setBounds (getLabelLayout().name.area);

    // The handles and knobs stand on the areas just laid out.
    updateHandlePaths();
    updateKnobPaths();
}

double BlockComponent::columnOf (double bars) const
{
    if (info.bars <= 0)
        return muteArea.getX();

    return muteArea.getX() + muteArea.getWidth() * bars / info.bars;
}

int BlockComponent::beginColumn() const { return static_cast<int> (columnOf (beginHandle.value)); }
int BlockComponent::endColumn() const   { return static_cast<int> (columnOf (endHandle.value)); }

juce::Rectangle<int> BlockComponent::getMuteMaskBounds() const
{
    const auto x0 = beginColumn(), x1 = endColumn();
    return { x0, 0, x1 - x0, getHeight() };
}

void BlockComponent::updateHandlePaths()
{
    const auto m = static_cast<float> (DisplayScale::pixels (12.0, scale()));
    const auto y = static_cast<float> (muteArea.getBottom()) - m;

    // Both triangles stand on the floor, their upright side on an edge of the
    // audible stretch and their tip inside it.
    beginHandle.path = Paths::right_arrow_control();
    beginHandle.path.applyTransform (juce::AffineTransform::scale (m).translated (static_cast<float> (columnOf (beginHandle.value)), y));

    endHandle.path = Paths::left_arrow_control();
    endHandle.path.applyTransform (juce::AffineTransform::scale (m).translated (static_cast<float> (columnOf (endHandle.value)), y));
}

void BlockComponent::updateKnobPaths()
{
    const auto r = static_cast<float> (DisplayScale::pixels (12.0, scale()));
    const auto centreY = [this] (int height)
    {
        return static_cast<float> (muteArea.getY()) + static_cast<float> (muteArea.getHeight()) * (1.0f - static_cast<float> (height) / maxHeight);
    };

    leftSlider.knob = Paths::circle();
    leftSlider.knob.applyTransform (juce::AffineTransform::scale (r).translated (0.0f, centreY (leftSlider.value)));

    rightSlider.knob = Paths::circle();
    rightSlider.knob.applyTransform (juce::AffineTransform::scale (r).translated (static_cast<float> (muteArea.getWidth()), centreY (rightSlider.value)));
}

bool BlockComponent::hitTest (int x, int y)
{
    // The band around the label's top edge belongs to the row's drag-and-drop
    // item, which moves the block.
    return ! (labelArea.contains (x, y + 4) && ! labelArea.contains (x, y - 4));
}
} // namespace Components
