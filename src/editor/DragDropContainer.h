// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>
#include <vector>

/**
    A row of components that the user reorders by dragging. It knows nothing
    of what the components show: a Model counts them, builds them, sizes them
    and carries out a move.

    A press on an item records its index in the model; dragging it hides it and
    starts the framework's drag (a parent must be a juce::DragAndDropContainer).
    While the drag moves over the row the other items slide aside to show where
    it would land; the release asks the model to move it there and rebuilds the
    row. The owner of the model calls pullFromModel() after every change.
*/
class DragDropContainer : public juce::Component,
                          public juce::DragAndDropTarget
{
public:
    class Model
    {
    public:
        virtual ~Model() = default;

        virtual int getNumItems() const = 0;

        /** Moves the item at from so that it ends at position to. */
        virtual void moveItem (int from, int to) = 0;

        /** The component of position index. The container owns it from then on
            (old is always null when the container asks). */
        virtual juce::Component* reloadComponent (int index, juce::Component* old) = 0;

        /** The layout of position index, starting from base. */
        virtual juce::FlexItem getFlexItem (int index, const juce::FlexItem& base) const = 0;

        /** Names this model as the source of a drag. */
        virtual juce::var getDragSourceDescription (int index);

        /** By default only drags that started in a container of this model are taken. */
        virtual bool isInterestedInDragSource (const juce::DragAndDropTarget::SourceDetails& details);

        /** The item last pressed, -1 when none. */
        int dragIndex = -1;
    };

    /** One position of the row: holds the model's component for it, and takes
        the presses the component lets through (that is where it is grabbed). */
    class Item : public juce::Component
    {
    public:
        Item (DragDropContainer& container, int index, std::unique_ptr<juce::Component> child);

        void mouseDown (const juce::MouseEvent& e) override;
        void mouseDrag (const juce::MouseEvent& e) override;
        void mouseUp (const juce::MouseEvent& e) override;
        void resized() override;

        /** Its position in the model, fixed for its life. */
        int getIndex() const noexcept { return index; }

        /** Where it would land now. */
        int getCurrentIndex() const noexcept { return currentIndex; }

        juce::Component* getChild() const noexcept { return child.get(); }

    private:
        friend class DragDropContainer;

        DragDropContainer& container;
        Model& model;
        const std::unique_ptr<juce::Component> child;
        const juce::Rectangle<int> initialSize;
        const int index;
        int currentIndex;

        JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Item)
    };

    DragDropContainer (Model& model, const juce::FlexBox& flexBox);
    ~DragDropContainer() override;

    /** Deletes every item and builds the row afresh from the model. */
    void pullFromModel();

    /** Lays the placeholders out for the current order. */
    void refreshTargets();

    void resized() override;

    /** Starts dragging the model's pressed item (items pass their drags here). */
    void mouseDrag (const juce::MouseEvent& e) override;

    bool isInterestedInDragSource (const SourceDetails& details) override;
    void itemDragEnter (const SourceDetails&) override {}
    void itemDragMove (const SourceDetails& details) override;
    void itemDragExit (const SourceDetails&) override {}
    void itemDropped (const SourceDetails& details) override;

    /** The items in the order they are shown. */
    const std::vector<Item*>& getItems() const noexcept { return items; }

    /** The place the layout gives position i, in the coordinates of the items' parent. */
    juce::Rectangle<int> getPlaceholderBounds (int i) const;

    /** The item being dragged, null when none. */
    Item* getDraggedItem() const noexcept { return draggedItem; }

    static constexpr int margin = 4;
    static constexpr int animationMs = 100;
    static constexpr int autoScrollDistance = 50;

private:
    /** Ends a drag: the model moves the dragged item to where it was last shown. */
    void drop();

    /** Each item on the placeholder of its position. */
    void placeItems();

    Model& model;
    std::vector<std::unique_ptr<Item>> ownedItems;
    std::vector<Item*> items;
    std::vector<std::unique_ptr<juce::Component>> placeholders;
    Item* draggedItem = nullptr;
    Item* lastSwapItem = nullptr;
    juce::Point<int> dragOffset;
    juce::FlexBox flexBox;
    juce::Viewport viewport;
    juce::Component content;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (DragDropContainer)
};
