// SPDX-License-Identifier: GPL-3.0-or-later
#include "editor/DragDropContainer.h"

#include <algorithm>

namespace
{
const juce::String dragSourceType ("DragDropContainer");

// Drags are drawn from a snapshot at four times the item's size, so that the
// image stays sharp on high-density screens.
constexpr float snapshotScale = 4.0f;

// While the mouse rests during a drag, drag events keep coming at this rate,
// so that the row keeps scrolling near its edges.
constexpr int autoRepeatMs = 50;

juce::int64 idOf (const DragDropContainer::Model& model)
{
    return static_cast<juce::int64> (reinterpret_cast<juce::pointer_sized_int> (&model));
}
} // namespace

//==============================================================================
juce::var DragDropContainer::Model::getDragSourceDescription (int)
{
    auto* description = new juce::DynamicObject();
    description->setProperty ("type", dragSourceType);
    description->setProperty ("id", idOf (*this));
    return description;
}

bool DragDropContainer::Model::isInterestedInDragSource (const juce::DragAndDropTarget::SourceDetails& details)
{
    const auto& description = details.description;
    const auto& id = description["id"];

    return description.isObject()
        && description["type"].toString() == dragSourceType
        && id.isInt64() && static_cast<juce::int64> (id) == idOf (*this);
}

//==============================================================================
DragDropContainer::Item::Item (DragDropContainer& owner, int indexInModel, std::unique_ptr<juce::Component> childToHold)
    : container (owner),
      model (owner.model),
      child (std::move (childToHold)),
      initialSize (child != nullptr ? child->getLocalBounds() : juce::Rectangle<int>()),
      index (indexInModel),
      currentIndex (indexInModel)
{
    if (child != nullptr)
    {
        addAndMakeVisible (*child);
        setSize (initialSize.getWidth(), initialSize.getHeight());
    }

    // Shown only where the child lets the mouse through: the grab band.
    setMouseCursor (juce::MouseCursor::DraggingHandCursor);
}

void DragDropContainer::Item::mouseDown (const juce::MouseEvent&)
{
    model.dragIndex = index < model.getNumItems() ? index : -1;
}

void DragDropContainer::Item::mouseDrag (const juce::MouseEvent& e)
{
    container.mouseDrag (e.getEventRelativeTo (getParentComponent()));
}

void DragDropContainer::Item::mouseUp (const juce::MouseEvent& e)
{
    if (container.draggedItem == nullptr)
        return;

    // A release over the row reaches the container as a drop; one outside it
    // (or after the drag was called off) still puts the item where it was last shown.
    const auto* dragContainer = juce::DragAndDropContainer::findParentDragContainerFor (&container);
    const auto dragGoesOn = dragContainer != nullptr && dragContainer->isDragAndDropActive();

    if (! getScreenBounds().contains (e.getScreenPosition()) || ! dragGoesOn)
        container.drop(); // deletes this item
}

void DragDropContainer::Item::resized()
{
    if (child != nullptr)
        child->setBounds (getLocalBounds());
}

//==============================================================================
DragDropContainer::DragDropContainer (Model& modelToUse, const juce::FlexBox& layout)
    : model (modelToUse), flexBox (layout)
{
    viewport.setViewedComponent (&content, false);
    addAndMakeVisible (viewport);

    // The row is laid out to fit and never scrolled by keys: a click on an
    // item leaves the keyboard focus to the row's owner.
    viewport.setWantsKeyboardFocus (false);

    // The items take the presses; the space between them is not ours.
    content.setInterceptsMouseClicks (false, true);

    pullFromModel();
}

DragDropContainer::~DragDropContainer()
{
    items.clear();
    ownedItems.clear();
    placeholders.clear();
    viewport.setViewedComponent (nullptr, false);
}

juce::Rectangle<int> DragDropContainer::getPlaceholderBounds (int i) const
{
    return juce::isPositiveAndBelow (i, static_cast<int> (placeholders.size()))
             ? placeholders[static_cast<size_t> (i)]->getBounds()
             : juce::Rectangle<int>();
}

void DragDropContainer::pullFromModel()
{
    // Whatever was dragged is gone with its item.
    draggedItem = nullptr;
    lastSwapItem = nullptr;
    items.clear();
    ownedItems.clear();
    placeholders.clear();

    const auto n = model.getNumItems();

    for (int i = 0; i < n; ++i)
    {
        auto& placeholder = *placeholders.emplace_back (std::make_unique<juce::Component>());
        placeholder.setInterceptsMouseClicks (false, false);
        content.addAndMakeVisible (placeholder);

        std::unique_ptr<juce::Component> child (model.reloadComponent (i, nullptr));

        if (child != nullptr)
            child->setVisible (true);

        auto& item = *ownedItems.emplace_back (std::make_unique<Item> (*this, i, std::move (child)));
        content.addAndMakeVisible (item);
        items.push_back (&item);
    }

    refreshTargets();
    placeItems();
}

void DragDropContainer::refreshTargets()
{
    for (size_t i = 0; i < items.size(); ++i)
    {
        const auto& item = *items[i];

        juce::FlexItem base (*placeholders[i]);
        base.order = static_cast<int> (i);
        base.flexGrow = 0.0f;
        base.flexShrink = 1.0f;
        base.flexBasis = 0.0f;
        base.alignSelf = juce::FlexItem::AlignSelf::autoAlign;

        if (item.initialSize.getWidth() >= 1)
            base.width = static_cast<float> (item.initialSize.getWidth());

        if (item.initialSize.getHeight() >= 1)
            base.height = static_cast<float> (item.initialSize.getHeight());

        flexBox.items.add (model.getFlexItem (item.index, base));
    }

    flexBox.performLayout (juce::Rectangle<int> (margin, margin,
                                                 juce::jmax (0, getWidth() - 2 * margin),
                                                 juce::jmax (0, getHeight() - 2 * margin)));

    auto area = getLocalBounds();

    for (const auto& placeholder : placeholders)
        area = area.getUnion (placeholder->getBounds());

    content.setSize (area.getWidth(), area.getHeight());
    flexBox.items.clear();
}

void DragDropContainer::placeItems()
{
    for (size_t i = 0; i < items.size(); ++i)
        items[i]->setBounds (placeholders[i]->getBounds());
}

void DragDropContainer::resized()
{
    viewport.setBounds (getLocalBounds());
    refreshTargets();
    placeItems();
}

//==============================================================================
void DragDropContainer::mouseDrag (const juce::MouseEvent& e)
{
    auto* dragContainer = juce::DragAndDropContainer::findParentDragContainerFor (this);

    if (dragContainer == nullptr || dragContainer->isDragAndDropActive())
        return;

    beginDragAutoRepeat (autoRepeatMs);

    const auto i = model.dragIndex;

    if (! juce::isPositiveAndBelow (i, static_cast<int> (ownedItems.size())))
        return;

    auto* item = ownedItems[static_cast<size_t> (i)].get();
    dragOffset = item->getPosition() - e.getPosition();
    draggedItem = item;

    // The drag passes over the items to the container below them.
    for (auto& each : ownedItems)
        each->setInterceptsMouseClicks (false, false);

    // The row shows a gap where the dragged item would land.
    item->setVisible (false);

    const auto snapshot = item->createComponentSnapshot (item->getLocalBounds(), true, snapshotScale);
    dragContainer->startDragging (model.getDragSourceDescription (i), item,
                                  juce::ScaledImage (snapshot, snapshotScale), true, &dragOffset, nullptr);
}

bool DragDropContainer::isInterestedInDragSource (const SourceDetails& details)
{
    return model.isInterestedInDragSource (details);
}

void DragDropContainer::itemDragMove (const SourceDetails& details)
{
    const auto pointerInViewport = viewport.getLocalPoint (this, details.localPosition);
    viewport.autoScroll (pointerInViewport.x, pointerInViewport.y, autoScrollDistance, 1);

    if (draggedItem == nullptr)
        return;

    const auto pointer = content.getLocalPoint (this, details.localPosition);
    const auto last = draggedItem->currentIndex;
    auto n = last;

    const auto hit = std::find_if (placeholders.begin(), placeholders.end(),
                                   [pointer] (const auto& p) { return p->getBounds().contains (pointer); });

    if (hit != placeholders.end())
    {
        const auto i = static_cast<int> (std::distance (placeholders.begin(), hit));
        const auto bounds = (*hit)->getBounds();
        const auto w = bounds.getWidth();
        const auto right = pointer.x >= bounds.getX() + juce::jmin (w, static_cast<int> (w * 0.5)) ? 1 : 0;

        // Positions are counted without the dragged item's own place.
        const auto t = i + right > last ? i + right - 1 : i + right;
        n = juce::jmin (t, static_cast<int> (items.size()) - 1);
    }
    else
    {
        lastSwapItem = nullptr;
    }

    // Without this, two neighbours would swap back and forth while the
    // pointer rests near their border.
    auto* swapItem = items[static_cast<size_t> (n)];

    if (swapItem == lastSwapItem)
        return;

    lastSwapItem = swapItem;

    if (n < last)
        for (int p = n; p < last; ++p)
            items[static_cast<size_t> (p)]->currentIndex = p + 1;
    else
        for (int p = last + 1; p <= n; ++p)
            items[static_cast<size_t> (p)]->currentIndex = p - 1;

    draggedItem->currentIndex = n;
    std::sort (items.begin(), items.end(), [] (const Item* a, const Item* b) { return a->currentIndex < b->currentIndex; });
    refreshTargets();

    auto& animator = juce::Desktop::getInstance().getAnimator();

    for (size_t p = 0; p < items.size(); ++p)
        if (items[p]->isVisible())
            animator.animateComponent (items[p], placeholders[p]->getBounds(), 1.0f, animationMs, false, 0.0, 0.0);
}

void DragDropContainer::itemDropped (const SourceDetails&)
{
    drop();
}

void DragDropContainer::drop()
{
    if (draggedItem == nullptr)
        return;

    for (auto& item : ownedItems)
        item->setInterceptsMouseClicks (true, true);

    // The model's owner may rebuild the row from within moveItem; nothing of
    // the old row is touched after it.
    model.moveItem (draggedItem->index, draggedItem->currentIndex);
    pullFromModel();
}
