// SPDX-License-Identifier: GPL-3.0-or-later
// The row of the editor that the user reorders by dragging. Drags go through
// the framework's drag-and-drop, which follows a real pointer: those tests put
// the row in a window of its own on the (virtual) display and drive it with
// mouse events at the window, as the system would.

#include "editor/DragDropContainer.h"

#include "MouseEvents.h"

#include "support/Eventually.h"

#include <gtest/gtest.h>

#include <utility>
#include <vector>

namespace
{
using Move = std::pair<int, int>;

/** A component that leaves a band at its top to the item that holds it,
    where the item is grabbed, as the block components do. */
class Tile : public juce::Component
{
public:
    explicit Tile (int labelToShow) : label (labelToShow) {}

    bool hitTest (int, int y) override { return y >= grabBand; }

    static constexpr int grabBand = 10;
    const int label;
};

/** A row of labelled tiles that moves them in place, as the main window moves blocks. */
class FakeModel : public DragDropContainer::Model
{
public:
    explicit FakeModel (std::vector<int> labelsToShow, std::vector<float> weightsOfLabels = {})
        : labels (std::move (labelsToShow)), weights (std::move (weightsOfLabels)) {}

    int getNumItems() const override { return static_cast<int> (labels.size()); }

    void moveItem (int from, int to) override
    {
        moves.emplace_back (from, to);
        const auto label = labels[static_cast<size_t> (from)];
        labels.erase (labels.begin() + from);
        labels.insert (labels.begin() + to, label);
    }

    juce::Component* reloadComponent (int index, juce::Component*) override
    {
        auto* tile = new Tile (labels[static_cast<size_t> (index)]);
        tile->setSize (tileSize.x, tileSize.y);
        return tile;
    }

    juce::FlexItem getFlexItem (int index, const juce::FlexItem& base) const override
    {
        bases.emplace_back (index, base);
        const auto label = static_cast<size_t> (labels[static_cast<size_t> (index)]);
        auto item = base;
        item.flexGrow = weights.empty() ? 1.0f : weights[label];
        return item;
    }

    std::vector<int> labels;
    std::vector<float> weights; // by label; empty: all the same
    juce::Point<int> tileSize;
    std::vector<Move> moves;
    mutable std::vector<std::pair<int, juce::FlexItem>> bases;
};

/** The labels the row shows, left to right. */
std::vector<int> shownLabels (const DragDropContainer& row)
{
    std::vector<int> result;

    for (const auto* item : row.getItems())
        result.push_back (dynamic_cast<const Tile&> (*item->getChild()).label);

    return result;
}

/** One or more rows of 408 x 58 pixels, one above the other: four items of
    equal weight each take a 100-pixel placeholder at x = 4, 104, 204, 304. */
class Window : public juce::Component,
               public juce::DragAndDropContainer
{
public:
    explicit Window (std::initializer_list<FakeModel*> models)
    {
        for (auto* model : models)
            addAndMakeVisible (*rows.emplace_back (std::make_unique<DragDropContainer> (*model, juce::FlexBox())));

        setSize (rowWidth, rowHeight * static_cast<int> (rows.size()));
    }

    void resized() override
    {
        for (size_t i = 0; i < rows.size(); ++i)
            rows[i]->setBounds (0, rowHeight * static_cast<int> (i), rowWidth, rowHeight);
    }

    DragDropContainer& row (size_t i = 0) { return *rows[i]; }

    static constexpr int rowWidth = 408, rowHeight = 58;

private:
    std::vector<std::unique_ptr<DragDropContainer>> rows;
};

/** A point of placeholder i of a row of four, in its left or right half. */
juce::Point<int> inPlaceholder (int i, bool rightHalf, int rowTop = 0)
{
    return { 4 + 100 * i + (rightHalf ? 75 : 25), rowTop + 30 };
}

/** The grab band of item i of a row of four. */
juce::Point<int> grabPoint (int i, int rowTop = 0)
{
    return { 4 + 100 * i + 20, rowTop + 4 + Tile::grabBand / 2 };
}

class DragDropContainerDesktopTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        if (juce::Desktop::getInstance().getDisplays().getPrimaryDisplay() == nullptr)
            GTEST_SKIP() << "no display";
    }

    void TearDown() override
    {
        if (window != nullptr)
            finishDrags();

        window.reset();
    }

    /** Opens the rows in a window away from the display's own pointer,
        whose events would otherwise mix with ours. */
    void open (std::initializer_list<FakeModel*> models)
    {
        window = std::make_unique<Window> (models);
        window->setTopLeftPosition (20, 20);
        window->addToDesktop (0);
        window->setVisible (true);
        pump (50);
    }

    void send (juce::Point<int> pointInWindow, juce::ModifierKeys mods)
    {
        window->getPeer()->handleMouseEvent (juce::MouseInputSource::InputSourceType::mouse, pointInWindow.toFloat(), mods,
                                             juce::MouseInputSource::defaultPressure,
                                             juce::MouseInputSource::defaultOrientation, juce::Time::currentTimeMillis());
    }

    void press (juce::Point<int> p)
    {
        send (p, Mouse::none);
        send (p, Mouse::left);
    }

    void dragTo (juce::Point<int> p) { send (p, Mouse::left); }
    void release (juce::Point<int> p) { send (p, Mouse::none); }

    /** Grabs item i of the row at rowTop and drags it a little: the drag starts. */
    void startDrag (int i, int rowTop = 0)
    {
        press (grabPoint (i, rowTop));
        dragTo (grabPoint (i, rowTop) + juce::Point<int> (3, 0));
    }

    /** Lets the framework take down what is left of the last drag. */
    void finishDrags()
    {
        for (int i = 0; i < 100 && window->isDragAndDropActive(); ++i)
            pump (20);
    }

    std::unique_ptr<Window> window;
};
} // namespace

TEST (DragDropContainerTest, EachItemLiesOnThePlaceholderOfItsPosition)
{
    FakeModel model ({ 0, 1, 2 }, { 1.0f, 2.0f, 1.0f });
    DragDropContainer row (model, juce::FlexBox());
    row.setSize (408, 58);

    // The layout area is the row less 4 pixels all round; widths follow the weights.
    const std::vector<juce::Rectangle<int>> expected { { 4, 4, 100, 50 }, { 104, 4, 200, 50 }, { 304, 4, 100, 50 } };

    ASSERT_EQ (row.getItems().size(), 3u);

    for (int i = 0; i < 3; ++i)
    {
        const auto& item = *row.getItems()[static_cast<size_t> (i)];
        EXPECT_EQ (row.getPlaceholderBounds (i), expected[static_cast<size_t> (i)]);
        EXPECT_EQ (item.getBounds(), expected[static_cast<size_t> (i)]);
        EXPECT_EQ (item.getChild()->getBounds(), item.getLocalBounds());
        EXPECT_EQ (item.getIndex(), i);
        EXPECT_EQ (item.getCurrentIndex(), i);
    }

    // After a change, the owner of the model rebuilds the row: new components in the new order.
    const auto* before = row.getItems()[0]->getChild();
    model.moveItem (0, 2);
    row.pullFromModel();
    EXPECT_EQ (shownLabels (row), (std::vector<int> { 1, 2, 0 }));
    EXPECT_NE (row.getItems()[0]->getChild(), before);
    EXPECT_EQ (row.getItems()[0]->getBounds(), (juce::Rectangle<int> (4, 4, 200, 50)));
}

TEST (DragDropContainerTest, ComponentsThatComeWithASizeKeepTheirWidth)
{
    // A model that leaves the layout as the container offers it.
    struct SizedModel : FakeModel
    {
        using FakeModel::FakeModel;
        juce::FlexItem getFlexItem (int index, const juce::FlexItem& base) const override
        {
            bases.emplace_back (index, base);
            return base;
        }
    };

    SizedModel model ({ 0, 1, 2 });
    model.tileSize = { 30, 20 };
    DragDropContainer row (model, juce::FlexBox());
    model.bases.clear();
    row.setSize (408, 58);

    for (int i = 0; i < 3; ++i)
        EXPECT_EQ (row.getPlaceholderBounds (i).withHeight (0), (juce::Rectangle<int> (4 + 30 * i, 4, 30, 0)));

    // What the model is offered for each position: its own place in the order, nothing to grow.
    ASSERT_EQ (model.bases.size(), 3u);

    for (int i = 0; i < 3; ++i)
    {
        const auto& [index, base] = model.bases[static_cast<size_t> (i)];
        EXPECT_EQ (index, i);
        EXPECT_EQ (base.order, i);
        EXPECT_EQ (base.flexGrow, 0.0f);
        EXPECT_EQ (base.width, 30.0f);
        EXPECT_EQ (base.height, 20.0f);
    }
}

TEST (DragDropContainerTest, APressRecordsTheItemInTheModel)
{
    FakeModel model ({ 0, 1, 2, 3 });
    DragDropContainer row (model, juce::FlexBox());
    row.setSize (408, 58);
    auto& third = *row.getItems()[2];

    third.mouseDown (mouseEventAt (third, { 20.0f, 5.0f }, Mouse::left));
    EXPECT_EQ (model.dragIndex, 2);

    // A row the model has outgrown (not rebuilt yet) names no item.
    model.labels.resize (2);
    third.mouseDown (mouseEventAt (third, { 20.0f, 5.0f }, Mouse::left));
    EXPECT_EQ (model.dragIndex, -1);
}

TEST (DragDropContainerTest, OnlyDragsOfItsOwnModelAreTaken)
{
    FakeModel mine ({ 0, 1 }), other ({ 0, 1 });
    DragDropContainer row (mine, juce::FlexBox());

    auto details = [] (const juce::var& description)
    {
        return juce::DragAndDropTarget::SourceDetails (description, nullptr, {});
    };

    EXPECT_TRUE (row.isInterestedInDragSource (details (mine.getDragSourceDescription (1))));
    EXPECT_FALSE (row.isInterestedInDragSource (details (other.getDragSourceDescription (1))));
    EXPECT_FALSE (row.isInterestedInDragSource (details ("DragDropContainer")));
    EXPECT_FALSE (row.isInterestedInDragSource (details ({})));
}

//==============================================================================
TEST_F (DragDropContainerDesktopTest, TheDraggedItemLandsWhereThePointerShowsIt)
{
    struct Case
    {
        const char* what;
        int from;
        juce::Point<int> target;
        std::vector<int> shownWhileDragging;
        Move move;
    };

    // Positions are counted without the dragged item's own place.
    const Case cases[] = {
        { "second into the right half of the fourth", 1, inPlaceholder (3, true), { 0, 2, 3, 1 }, { 1, 3 } },
        { "second into the left half of the fourth", 1, inPlaceholder (3, false), { 0, 2, 1, 3 }, { 1, 2 } },
        { "first onto the left half of its own place", 0, inPlaceholder (0, false), { 0, 1, 2, 3 }, { 0, 0 } },
        { "first onto the right half of its own place", 0, inPlaceholder (0, true), { 0, 1, 2, 3 }, { 0, 0 } },
        { "first into the left half of the second", 0, inPlaceholder (1, false), { 0, 1, 2, 3 }, { 0, 0 } },
        { "first into the right half of the second", 0, inPlaceholder (1, true), { 1, 0, 2, 3 }, { 0, 1 } },
        { "third onto the right half of the second", 2, inPlaceholder (1, true), { 0, 1, 2, 3 }, { 2, 2 } },
        { "third onto the left half of the second", 2, inPlaceholder (1, false), { 0, 2, 1, 3 }, { 2, 1 } },
        { "fourth onto the left half of the first", 3, inPlaceholder (0, false), { 3, 0, 1, 2 }, { 3, 0 } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        FakeModel model ({ 0, 1, 2, 3 });
        open ({ &model });
        auto& row = window->row();

        startDrag (c.from);
        ASSERT_TRUE (window->isDragAndDropActive());
        ASSERT_NE (row.getDraggedItem(), nullptr);
        EXPECT_FALSE (row.getDraggedItem()->isVisible());

        dragTo (c.target);
        EXPECT_EQ (shownLabels (row), c.shownWhileDragging);
        EXPECT_EQ (row.getDraggedItem()->getCurrentIndex(), c.move.second);

        // The others slide onto the places of their new positions; the dragged one leaves a gap.
        pump (300);
        for (int p = 0; p < 4; ++p)
        {
            if (const auto* item = row.getItems()[static_cast<size_t> (p)]; item->isVisible())
            {
                EXPECT_EQ (item->getBounds(), row.getPlaceholderBounds (p)) << p;
            }
        }

        release (c.target);
        EXPECT_EQ (model.moves, std::vector<Move> { c.move });

        // The row is rebuilt from the model, and takes presses again.
        EXPECT_EQ (row.getDraggedItem(), nullptr);
        EXPECT_EQ (shownLabels (row), model.labels);

        for (int p = 0; p < 4; ++p)
        {
            auto* item = row.getItems()[static_cast<size_t> (p)];
            EXPECT_TRUE (item->isVisible());
            EXPECT_EQ (window->getComponentAt (grabPoint (p)), item);
        }

        finishDrags();
        window.reset();
    }
}

TEST_F (DragDropContainerDesktopTest, ADragReleasedOutsideTheWindowLandsWhereItWasLastShown)
{
    FakeModel model ({ 0, 1, 2, 3 });
    open ({ &model });

    startDrag (1);
    dragTo (inPlaceholder (3, true));
    dragTo ({ 200, 150 }); // below the window
    release ({ 200, 150 });

    EXPECT_EQ (model.moves, (std::vector<Move> { { 1, 3 } }));
    EXPECT_EQ (shownLabels (window->row()), (std::vector<int> { 0, 2, 3, 1 }));
}

TEST_F (DragDropContainerDesktopTest, AnotherRowRefusesTheDrag)
{
    FakeModel top ({ 0, 1, 2, 3 }), bottom ({ 10, 11, 12, 13 });
    open ({ &top, &bottom });
    const auto bottomTop = Window::rowHeight;

    startDrag (1);
    dragTo (inPlaceholder (3, true, bottomTop));
    EXPECT_EQ (shownLabels (window->row (1)), (std::vector<int> { 10, 11, 12, 13 }));
    release (inPlaceholder (3, true, bottomTop));

    // The other row is never asked; the dragged item stays where it was last shown.
    EXPECT_TRUE (bottom.moves.empty());
    EXPECT_EQ (top.moves, (std::vector<Move> { { 1, 1 } }));
    EXPECT_EQ (shownLabels (window->row (0)), (std::vector<int> { 0, 1, 2, 3 }));
}

TEST_F (DragDropContainerDesktopTest, TheOnlyItemIsMovedOntoItself)
{
    FakeModel model ({ 7 });
    open ({ &model });

    press ({ 24, 9 });
    dragTo ({ 300, 9 });
    dragTo ({ 100, 30 });
    release ({ 100, 30 });

    EXPECT_EQ (model.moves, (std::vector<Move> { { 0, 0 } }));
}

TEST_F (DragDropContainerDesktopTest, NoSecondDragWhileOneIsUnderWay)
{
    FakeModel model ({ 0, 1, 2, 3 });
    open ({ &model });
    auto& row = window->row();

    startDrag (0);
    auto* dragged = row.getDraggedItem();
    ASSERT_NE (dragged, nullptr);

    // Another item pressed meanwhile (a second finger) and dragged.
    auto& fourth = *row.getItems()[3];
    fourth.mouseDown (mouseEventAt (fourth, { 20.0f, 5.0f }, Mouse::left));
    fourth.mouseDrag (mouseEventAt (fourth, { 40.0f, 5.0f }, Mouse::left));

    EXPECT_EQ (row.getDraggedItem(), dragged);
    EXPECT_EQ (window->getNumCurrentDrags(), 1);
    EXPECT_TRUE (fourth.isVisible());

    dragTo (inPlaceholder (2, true));
    release (inPlaceholder (2, true));
    EXPECT_EQ (model.moves, (std::vector<Move> { { 0, 2 } }));
}

TEST_F (DragDropContainerDesktopTest, OnlyTheGrabBandStartsADrag)
{
    FakeModel model ({ 0, 1, 2, 3 });
    open ({ &model });

    // A press the component takes for itself.
    press ({ 124, 40 });
    dragTo ({ 330, 40 });
    EXPECT_FALSE (window->isDragAndDropActive());
    release ({ 330, 40 });

    // A press on the band released without a drag.
    press (grabPoint (1));
    release (grabPoint (1));

    EXPECT_TRUE (model.moves.empty());
    EXPECT_EQ (window->row().getDraggedItem(), nullptr);
}

TEST_F (DragDropContainerDesktopTest, ARebuildDuringADragCallsItOff)
{
    FakeModel model ({ 0, 1, 2, 3 });
    open ({ &model });
    auto& row = window->row();

    startDrag (1);
    dragTo (inPlaceholder (3, true));

    // Another editor changed the arrangement.
    model.labels = { 5, 6 };
    row.pullFromModel();
    EXPECT_EQ (row.getDraggedItem(), nullptr);

    dragTo (inPlaceholder (0, true));
    release (inPlaceholder (0, true));

    EXPECT_TRUE (model.moves.empty());
    EXPECT_EQ (shownLabels (row), (std::vector<int> { 5, 6 }));
}
