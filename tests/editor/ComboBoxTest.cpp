// SPDX-License-Identifier: GPL-3.0-or-later
#include "editor/bars/ComboBox.h"

#include "editor/Paths.h"
#include "model/Arrangement.h"
#include "services/Fuzzy.h"

#include "EditorRootFixture.h"
#include "MouseEvents.h"
#include "support/ColourChecks.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <vector>

namespace
{
// A press and a release with the same left-button event, sent straight to the component's
// handlers, so no window or display is needed.
void click (juce::Component& c)
{
    const auto e = mouseEventOn (c, Mouse::left);
    c.mouseDown (e);
    c.mouseUp (e);
}

// Runs the message loop for the given time, so posted messages and timers get their turn.
void pump (int milliseconds)
{
    juce::MessageManager::getInstance()->runDispatchLoopUntil (milliseconds);
}

/** Runs the message loop until done() holds: text changes, Return and Escape
    reach the box through posted messages, and the list's watch is a timer. */
template <typename Predicate>
bool pumpUntil (Predicate done)
{
    // At most 200 rounds of 10 ms, about two seconds, before giving up. The condition is checked
    // once more on return, so the caller's assertion reports whether it finally held.
    for (int i = 0; i < 200 && ! done(); ++i)
        pump (10);

    return done();
}

bool hasDisplay()
{
    // On a machine without a screen there is no primary display, and the tests that need a real
    // window skip themselves.
    return juce::Desktop::getInstance().getDisplays().getPrimaryDisplay() != nullptr;
}

/** What the box told its owner. */
struct Calls
{
    // One counter per owner callback; texts keeps each search text reported in order, and returns
    // keeps the text each Return delivered.
    int change = 0, open = 0, close = 0, escape = 0, editorShow = 0, editorHide = 0;
    juce::StringArray texts, returns;
};

/** A box on a top-level component of its own, as the editor holds it, with
    an owner that keeps its rows in a list of names. */
class ComboBoxTest : public EditorRootFixture
{
protected:
    void SetUp() override
    {
        EditorRootFixture::SetUp();
        root->setBounds (100, 100, 400, 200);
        // The box gets the minus and plus paths, presumably for its previous and next buttons.
        combo = std::make_unique<Components::CustomComboBox> (*state, Paths::minus(), Paths::plus());
        root->addAndMakeVisible (*combo);
        combo->setBounds (10, 10, 300, 24);

        auto& c = *combo;
        c.getNumItems = [this] { return static_cast<int> (items.size()); };
        // A negative index asks the owner for the text of no row, answered with "current", which
        // the test for index -1 expects on the label.
        c.getItemText = [this] (int i) { return i < 0 ? juce::String ("current") : items[static_cast<size_t> (i)]; };
        c.onChange = [this] { ++calls.change; };
        c.onOpen = [this] { ++calls.open; };
        c.onClose = [this] { ++calls.close; };
        c.onEscape = [this] { ++calls.escape; };
        c.onEditorShow = [this] { ++calls.editorShow; };
        c.onEditorHide = [this] { ++calls.editorHide; };
        // Every callback only records that it ran, so each test checks exactly which callbacks
        // fired and how often.
        c.onTextChanged = [this] (const juce::String& t) { calls.texts.add (t); };
        c.onReturn = [this] (const juce::String& t) { calls.returns.add (t); };
    }

    void TearDown() override
    {
        // The box is destroyed first, before the fixture's own teardown runs.
        combo.reset();
        EditorRootFixture::TearDown();
    }

    void setItems (int count)
    {
        items.clear();

        // Rows are named "item 0" up to "item count-1", so a label's text shows which row is
        // selected.
        for (int i = 0; i < count; ++i)
            items.push_back ("item " + juce::String (i));
    }

    /** Puts the top-level component in a focused window; false without a display. */
    bool showOnDesktop()
    {
        if (! hasDisplay())
            return false;

        // Style flags 0 give a plain window without native decoration.
        root->addToDesktop (0);
        root->setVisible (true);
        // No window manager focuses the window on a virtual display.
        root->toFront (true);
        // Gives the new window time to appear and take the focus before the test opens the list.
        pump (100);
        return true;
    }

    // Each top-level window counts once; an open list adds one, as the drop-down test checks.
    static int windowsOnDesktop() { return juce::Desktop::getInstance().getNumComponents(); }

public:
    std::unique_ptr<Components::CustomComboBox> combo;
    std::vector<juce::String> items;
    Calls calls;
};

// Skips the test on a headless machine. It calls showOnDesktop, so it works only inside a
// ComboBoxTest body.
#define REQUIRE_DISPLAY()              \
    if (! showOnDesktop())             \
        GTEST_SKIP() << "no display";

//==============================================================================
TEST_F (ComboBoxTest, StepButtonsWrapAroundAtBothEnds)
{
    struct Case
    {
        int rows, start;
        bool next;
        int expected;
    };

    // Rows, start index, direction, expected index. From the last row next wraps to 0 and from row
    // 0 previous wraps to the last. A single row stays on 0. From -1, previous lands on the last
    // row and next on row 0.
    const Case cases[] = {
        { 5, 4, true, 0 },  { 5, 0, false, 4 }, { 5, 2, true, 3 },  { 5, 2, false, 1 },
        { 1, 0, true, 0 },  { 1, 0, false, 0 }, { 5, -1, false, 4 }, { 5, -1, true, 0 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (testing::Message() << c.rows << " rows from " << c.start << (c.next ? " next" : " previous"));
        setItems (c.rows);
        combo->selectedIndex = c.start;
        calls = {};

        click (c.next ? combo->nextButton : combo->previousButton);

        EXPECT_EQ (combo->selectedIndex, c.expected);
        // Each click reports a change once, even when the index stays the same, as in the
        // single-row cases.
        EXPECT_EQ (calls.change, 1);
        EXPECT_EQ (combo->label.getText(), items[static_cast<size_t> (c.expected)]);
        EXPECT_TRUE (combo->menu.isRowSelected (c.expected));
    }
}

TEST_F (ComboBoxTest, WithoutARowCountBothButtonsStayOnRowZero)
{
    // With no way to count or name the rows, both buttons settle on row 0 and the label shows that
    // index as "0".
    combo->getNumItems = nullptr;
    combo->getItemText = nullptr;
    combo->selectedIndex = 3;

    click (combo->nextButton);
    EXPECT_EQ (combo->selectedIndex, 0);
    click (combo->previousButton);
    EXPECT_EQ (combo->selectedIndex, 0);
    EXPECT_EQ (combo->label.getText(), "0");
    EXPECT_EQ (calls.change, 2);
}

TEST_F (ComboBoxTest, RefreshFallsBackToRowZeroWhenTheRowsShrink)
{
    setItems (5);
    combo->selectedIndex = 4;
    // Refreshing with an index still in range reports no change and just shows the row's text.
    combo->refresh();
    EXPECT_EQ (calls.change, 0);
    EXPECT_EQ (combo->label.getText(), "item 4");

    setItems (3);
    // Row 4 no longer exists among 3 rows, so the box falls back to row 0 and reports that as one
    // change.
    combo->refresh();

    EXPECT_EQ (combo->selectedIndex, 0);
    EXPECT_EQ (calls.change, 1);
    EXPECT_EQ (combo->label.getText(), "item 0");
    EXPECT_TRUE (combo->menu.isRowSelected (0));
}

TEST_F (ComboBoxTest, ANegativeIndexSelectsNoRowAndShowsTheOwnersText)
{
    setItems (5);
    combo->selectedIndex = 2;
    combo->refresh();
    ASSERT_TRUE (combo->menu.isRowSelected (2));

    // -1 clears the list's selection and takes the label text from getItemText(-1), without
    // reporting a change.
    combo->selectedIndex = -1;
    combo->refresh();

    EXPECT_EQ (combo->menu.getNumSelectedRows(), 0);
    EXPECT_EQ (combo->label.getText(), "current");
    EXPECT_EQ (calls.change, 0);
}

TEST_F (ComboBoxTest, LayoutPutsTwoSquaresAndTheBoxInARowAtTheDisplayScale)
{
    struct Case
    {
        double scale;
        int gap;
    };

    // The gap between parts is 8 pixels times the display scale. The buttons stay square at the
    // 30-pixel height whatever the scale. At scale 1 this gives previous at 0, next at 38, the box
    // at 76 and 224 wide, and the label at 82 and 182 wide: 6 pixels (0.2 × 30) in, with the
    // 30-pixel arrow square and 12 more pixels kept free.
    for (const auto& c : { Case { 1.0, 8 }, Case { 1.5, 12 }, Case { 0.75, 6 } })
    {
        SCOPED_TRACE (c.scale);
        setScale (c.scale);
        combo->setBounds (0, 0, 300, 30);
        combo->resized();

        EXPECT_EQ (combo->previousButton.getBounds(), juce::Rectangle<int> (0, 0, 30, 30));
        EXPECT_EQ (combo->nextButton.getBounds(), juce::Rectangle<int> (30 + c.gap, 0, 30, 30));
        EXPECT_EQ (combo->boxButton.getBounds(), juce::Rectangle<int> (60 + 2 * c.gap, 0, 240 - 2 * c.gap, 30));
        // The label starts 0.2 h into the box and leaves the arrow's square free.
        EXPECT_EQ (combo->label.getBounds(), juce::Rectangle<int> (66 + 2 * c.gap, 0, 240 - 2 * c.gap - 30 - 12, 30));
        // Only the font follows the scale: 16 pixels times the scale.
        EXPECT_FLOAT_EQ (combo->label.getFont().getHeight(), static_cast<float> (16.0 * c.scale));
    }
}

TEST_F (ComboBoxTest, ANarrowBoxGivesAllItsWidthToTheButtonsFirst)
{
    // A plain box without the state's scale, 40 by 20: the previous button takes its 20-pixel
    // square, the gap is 8, the next button gets the 12 pixels left, and the box and label get
    // none.
    Components::ComboBox plain;
    plain.setBounds (0, 0, 40, 20);

    EXPECT_EQ (plain.previousButton.getBounds(), juce::Rectangle<int> (0, 0, 20, 20));
    EXPECT_EQ (plain.nextButton.getBounds(), juce::Rectangle<int> (28, 0, 12, 20));
    EXPECT_EQ (plain.boxButton.getWidth(), 0);
    EXPECT_EQ (plain.label.getWidth(), 0);
    EXPECT_FLOAT_EQ (plain.label.getFont().getHeight(), 12.0f);
}

//==============================================================================
TEST_F (ComboBoxTest, ALetterOrDigitStartsASearchOnlyWhenTheOwnerAllowsIt)
{
    struct Case
    {
        bool allowed;
        juce::juce_wchar key;
        bool starts;
    };

    // A search starts only on an ASCII letter or digit, and only when typeToSearch allows it;
    // punctuation, space and é are not handled.
    const Case cases[] = {
        { false, 'a', false }, { true, 'a', true },  { true, 'Z', true },  { true, '7', true },
        { true, '-', false },  { true, ' ', false }, { true, 0xe9, false }, // é
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (testing::Message() << "key " << static_cast<int> (c.key) << (c.allowed ? "" : " not allowed"));
        // Closes any search field the previous case left open, so every case begins with the box
        // itself handling the key.
        combo->label.hideEditor (true);
        combo->typeToSearch = c.allowed;
        calls = {};

        // Key code 0 with the character as text, as a typed character arrives.
        const auto handled = combo->keyPressed (juce::KeyPress (0, {}, c.key));

        EXPECT_EQ (handled, c.starts);
        ASSERT_EQ (combo->getSearchField() != nullptr, c.starts);

        if (c.starts)
        {
            const auto text = juce::String::charToString (c.key);
            auto* field = combo->getSearchField();
            EXPECT_EQ (field->getText(), text);
            // The caret after the first letter and no selection mean the next letter is appended
            // to it instead of replacing it.
            EXPECT_EQ (field->getCaretPosition(), 1);
            EXPECT_TRUE (field->getHighlightedRegion().isEmpty());
            EXPECT_EQ (calls.texts, juce::StringArray (text));
            EXPECT_EQ (calls.editorShow, 1);

            // While the field is shown, keys are the field's.
            EXPECT_FALSE (combo->keyPressed (juce::KeyPress (0, {}, 'b')));
        }
    }
}

TEST_F (ComboBoxTest, TheSearchFieldTakesOnlyDigitsLatinLettersAndSpaces)
{
    struct Case
    {
        const char* typed;
        const char* kept;
    };

    // Each field opens with "q" and then gets the typed text; only ASCII letters, digits and
    // spaces are kept, so "ñ-a b_7ß" leaves "a b7".
    const Case cases[] = {
        { "\xc3\xa9", "" }, // é
        { "-", "" },
        { " ", " " },
        { "Ab9", "Ab9" },
        { "\xc3\xb1-a b_7\xc3\x9f", "a b7" }, // ñ and ß
    };

    combo->typeToSearch = true;

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.typed);
        combo->label.hideEditor (true);
        ASSERT_TRUE (combo->keyPressed (juce::KeyPress (0, {}, 'q')));
        auto* field = combo->getSearchField();
        ASSERT_NE (field, nullptr);

        field->insertTextAtCaret (juce::String::fromUTF8 (c.typed));

        EXPECT_EQ (field->getText(), "q" + juce::String (c.kept));
    }
}

TEST_F (ComboBoxTest, EveryChangeOfTheSearchTextReachesTheOwner)
{
    // Text changes reach the owner through posted messages, so a real window and the message loop
    // are needed here.
    REQUIRE_DISPLAY();
    combo->typeToSearch = true;
    ASSERT_TRUE (combo->keyPressed (juce::KeyPress (0, {}, 'r')));
    // Two characters inserted together are reported as one change with the whole text, "rap", not
    // letter by letter.
    combo->getSearchField()->insertTextAtCaret ("ap");

    ASSERT_TRUE (pumpUntil ([this] { return calls.texts.size() >= 2; }));
    // Deleting is reported as well, and the field stays open after it.
    combo->getSearchField()->keyPressed (juce::KeyPress (juce::KeyPress::backspaceKey));
    ASSERT_TRUE (pumpUntil ([this] { return calls.texts.size() >= 3; }));

    EXPECT_EQ (calls.texts, juce::StringArray ("r", "rap", "ra"));
    EXPECT_NE (combo->getSearchField(), nullptr);
}

TEST_F (ComboBoxTest, ReturnAndEscapeEndTheSearchAndCloseTheList)
{
    REQUIRE_DISPLAY();
    setItems (4);
    combo->typeToSearch = true;
    // The owner loads its first row on Return, as the browser does.
    combo->onReturn = [this] (const juce::String& t)
    {
        calls.returns.add (t);
        combo->selectedIndex = 0;
        combo->refresh();
    };

    for (const auto key : { juce::KeyPress::returnKey, juce::KeyPress::escapeKey })
    {
        const auto isReturn = key == juce::KeyPress::returnKey;
        SCOPED_TRACE (isReturn ? "Return" : "Escape");
        combo->selectedIndex = 2;
        combo->refresh();
        calls = {};
        // The list is opened first, so the test can check that ending the search also closes it.
        combo->open();
        ASSERT_TRUE (combo->keyPressed (juce::KeyPress (0, {}, 'i')));
        combo->getSearchField()->insertTextAtCaret ("tem");

        combo->getSearchField()->keyPressed (juce::KeyPress (key));

        // Return and Escape are handled through posted messages, so the loop runs until the list
        // has closed.
        ASSERT_TRUE (pumpUntil ([this] { return ! combo->isOpen(); }));
        EXPECT_EQ (combo->getSearchField(), nullptr);
        // Return passes the search text "item" to the owner, while Escape fires onEscape without
        // any Return. Both close the list and hide the field once.
        EXPECT_EQ (calls.returns, isReturn ? juce::StringArray ("item") : juce::StringArray());
        EXPECT_EQ (calls.escape, isReturn ? 0 : 1);
        EXPECT_EQ (calls.close, 1);
        EXPECT_EQ (calls.editorHide, 1);
        // The box shows what the owner selected, never the search text.
        EXPECT_EQ (combo->label.getText(), isReturn ? "item 0" : "i");
    }
}

//==============================================================================
TEST_F (ComboBoxTest, TheListDropsDownBelowTheBoxWithAtMostMaxRows)
{
    REQUIRE_DISPLAY();

    struct Case
    {
        int items, maxRows, shown;
    };

    // The list is 22 pixels per row, for at most maxRows rows: 3 items give 66 pixels, while 20 or
    // 8 items both give 176.
    for (const auto& c : { Case { 3, 8, 3 }, Case { 20, 8, 8 }, Case { 8, 8, 8 } })
    {
        SCOPED_TRACE (testing::Message() << c.items << " items, at most " << c.maxRows);
        setItems (c.items);
        combo->rowHeight = 22;
        combo->maxRows = c.maxRows;
        calls = {};
        const auto windowsBefore = windowsOnDesktop();

        combo->open();

        ASSERT_TRUE (combo->isOpen());
        EXPECT_EQ (windowsOnDesktop(), windowsBefore + 1);
        EXPECT_TRUE (combo->menu.isVisible());
        EXPECT_EQ (calls.open, 1);
        const auto box = combo->getScreenBounds();
        EXPECT_EQ (combo->menu.getScreenBounds(), juce::Rectangle<int> (box.getX(), box.getBottom(), box.getWidth(), 22 * c.shown));
        // While open, a click-away layer covers the whole top-level component, and the keyboard
        // focus stays on the box itself.
        ASSERT_NE (combo->clickAway, nullptr);
        EXPECT_EQ (combo->clickAway->getParentComponent(), root.get());
        EXPECT_EQ (combo->clickAway->getBounds(), root->getLocalBounds());
        EXPECT_TRUE (combo->hasKeyboardFocus (false));

        // Closing removes the layer and the list's window, and calls onClose once.
        combo->close();
        EXPECT_FALSE (combo->isOpen());
        EXPECT_EQ (combo->clickAway, nullptr);
        EXPECT_EQ (windowsOnDesktop(), windowsBefore);
        EXPECT_EQ (calls.close, 1);
    }
}

TEST_F (ComboBoxTest, TheListNeverReachesBelowTheDisplay)
{
    REQUIRE_DISPLAY();
    const auto bottom = juce::Desktop::getInstance().getDisplays().getPrimaryDisplay()->userArea.getBottom();
    // The top-level component sits 100 pixels above the bottom of the usable area, so the box ends
    // about 66 pixels above it, far short of 25 rows of 20.
    root->setTopLeftPosition (100, bottom - 100);
    pump (50);
    setItems (30);
    combo->rowHeight = 20;
    combo->maxRows = 25;

    combo->open();

    const auto list = combo->menu.getScreenBounds();
    // The list still starts right under the box but is cut off at the display's bottom instead of
    // moving up.
    EXPECT_EQ (list.getY(), combo->getScreenBounds().getBottom());
    EXPECT_EQ (list.getBottom(), bottom);
}

TEST_F (ComboBoxTest, AClickOnARowSelectsItOnlyWhenReleasedOnIt)
{
    REQUIRE_DISPLAY();

    for (const auto releasedOnRow : { true, false })
    {
        SCOPED_TRACE (releasedOnRow ? "released on the row" : "released elsewhere");
        setItems (5);
        combo->selectedIndex = 0;
        combo->refresh();
        calls = {};
        combo->open();

        // Row 2 is driven by calling the row component's mouse handlers directly.
        auto* row = dynamic_cast<Components::ComboBox::ListBoxComponent*> (combo->menu.getComponentForRowNumber (2));
        ASSERT_NE (row, nullptr);
        row->mouseDown (mouseEventOn (*row, Mouse::left));
        // The release at y = -30 lies above the row, outside it.
        row->mouseUp (mouseEventAt (*row, releasedOnRow ? juce::Point<float> (5.0f, 5.0f) : juce::Point<float> (5.0f, -30.0f), Mouse::left));

        // The list closes in both cases, but only a release on the row selects it and reports a
        // change.
        EXPECT_EQ (combo->selectedIndex, releasedOnRow ? 2 : 0);
        EXPECT_EQ (calls.change, releasedOnRow ? 1 : 0);
        EXPECT_FALSE (combo->isOpen());
        EXPECT_EQ (calls.close, 1);
    }
}

TEST_F (ComboBoxTest, APressBesideTheBoxClosesTheListAndTheBoxButtonToggles)
{
    REQUIRE_DISPLAY();
    setItems (5);

    click (combo->boxButton);
    ASSERT_TRUE (combo->isOpen());
    auto& away = *combo->clickAway;
    // The box button's centre in the layer's coordinates. The layer refuses hits there, so a press
    // on the box reaches the box button instead of being taken as a click away.
    const auto onBox = away.getLocalPoint (combo.get(), combo->boxButton.getBounds().getCentre());
    EXPECT_FALSE (away.hitTest (onBox.x, onBox.y));
    // (200, 150) lies inside the 400 by 200 top-level component and away from the box, so the
    // layer takes it.
    EXPECT_TRUE (away.hitTest (200, 150));
    EXPECT_EQ (root->getComponentAt (onBox), &combo->boxButton);

    // A second click on the box closes the list it opened.
    click (combo->boxButton);
    EXPECT_FALSE (combo->isOpen());
    EXPECT_EQ (calls.close, 1);

    click (combo->boxButton);
    ASSERT_TRUE (combo->isOpen());
    // A press on the layer beside the box closes the list.
    combo->clickAway->mouseDown (mouseEventAt (*combo->clickAway, { 200.0f, 150.0f }, Mouse::left));
    EXPECT_FALSE (combo->isOpen());
    EXPECT_EQ (calls.open, 2);
    EXPECT_EQ (calls.close, 2);
    // The layer is gone, leaving the box as the only child.
    EXPECT_EQ (root->getNumChildComponents(), 1);
}

TEST_F (ComboBoxTest, TheListClosesWhenTheHostWindowLosesFocusOrGoes)
{
    struct Case
    {
        const char* what;
        std::function<void (ComboBoxTest&, std::unique_ptr<juce::Component>&)> act;
    };

    // Each case acts on a fresh, open box in a different way: another window takes the focus, the
    // editor is hidden, removed from the screen, loses the box, or is destroyed.
    const Case cases[] = {
        { "another window takes the focus", [] (ComboBoxTest&, std::unique_ptr<juce::Component>& other)
          {
              other = std::make_unique<juce::Component>();
              other->setBounds (600, 100, 100, 100);
              other->addToDesktop (0);
              other->setVisible (true);
              other->toFront (true);
          } },
        { "the editor is hidden", [] (ComboBoxTest& t, auto&) { t.root->setVisible (false); } },
        { "the editor leaves the screen", [] (ComboBoxTest& t, auto&) { t.root->removeFromDesktop(); } },
        { "the box is taken out of the editor", [] (ComboBoxTest& t, auto&) { t.root->removeChildComponent (t.combo.get()); } },
        { "the editor is destroyed", [] (ComboBoxTest& t, auto&)
          {
              t.combo.reset();
              t.root.reset();
          } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        // Each case builds and later tears down its own fixture state, so an editor one case
        // destroyed or removed does not affect the next.
        SetUp();
        REQUIRE_DISPLAY();
        calls = {};
        setItems (5);
        const auto windowsBefore = windowsOnDesktop();
        combo->open();
        // Let the list's watch see the window in front first.
        pump (100);
        ASSERT_TRUE (combo->isOpen());

        std::unique_ptr<juce::Component> other;
        // The case may fill other with a window of its own, and that window counts in the check
        // below.
        c.act (*this, other);

        // The list watches the window through a timer, so the loop runs until it has closed, or
        // the box no longer exists.
        ASSERT_TRUE (pumpUntil ([this] { return combo == nullptr || ! combo->isOpen(); }));
        // Back to the starting count once the list window is gone, one fewer when the editor left
        // the desktop or was destroyed, and one more for the other window. A hidden editor stays
        // on the desktop and counts as before.
        EXPECT_EQ (windowsOnDesktop(), windowsBefore - (root == nullptr || ! root->isOnDesktop() ? 1 : 0) + (other != nullptr ? 1 : 0));

        if (combo != nullptr)
        {
            EXPECT_EQ (combo->clickAway, nullptr);
            EXPECT_EQ (calls.close, 1);
        }

        // The other window is removed before teardown, so it does not count in the next case.
        other.reset();
        TearDown();
    }
}

//==============================================================================
TEST_F (ComboBoxTest, TypingFindsTheExpectedArrangementFirst)
{
    // The search field keeps its text only while it has the keyboard focus.
    REQUIRE_DISPLAY();
    // The owner ranks its rows the way the arrangement browser does.
    std::vector<juce::String> names;

    // The rows are the names of the included arrangements, in their original order.
    for (const auto& a : Arrangements::getIncludedArrangements())
        names.push_back (a.name);

    items = names;
    combo->typeToSearch = true;
    // Every text change re-sorts the rows by fuzzy similarity, best first. Query and names are
    // both upper-cased, so case does not matter.
    combo->onTextChanged = [this] (const juce::String& text)
    {
        calls.texts.add (text);
        const auto query = text.toUpperCase();
        Fuzzy::Token token (query);
        std::sort (items.begin(), items.end(), [&token] (const juce::String& a, const juce::String& b)
                   { return token.getSimilarity (a.toUpperCase()) > token.getSimilarity (b.toUpperCase()); });
    };
    // Return loads whatever row is now first, which is the best match for the full search text.
    combo->onReturn = [this] (const juce::String&)
    {
        combo->selectedIndex = 0;
        combo->refresh();
        ++calls.change;
    };

    struct Case
    {
        const char* typed;
        const char* first;
    };

    const Case cases[] = {
        { "summer", "That Summer Feeling" },
        { "rap th", "Rap This" },
        { "dance party", "Dance Party" },
        { "club an", "Club Anthem" },
        { "latin", "Latin Rhythm" },
        { "wonderfl", "Wonderful Frame" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.typed);
        // Each case starts from the original order, so an earlier sort cannot decide the result.
        items = names;
        calls = {};
        combo->open();
        const juce::String typed (c.typed);
        // The first letter opens the search field and the rest is inserted into it, as typing
        // would do.
        ASSERT_TRUE (combo->keyPressed (juce::KeyPress (0, {}, typed[0])));
        combo->getSearchField()->insertTextAtCaret (typed.substring (1));
        // Waits until the owner has seen the whole typed text, so the rows are sorted for all of
        // it before Return.
        ASSERT_TRUE (pumpUntil ([&] { return calls.texts.contains (typed); }));

        combo->getSearchField()->keyPressed (juce::KeyPress (juce::KeyPress::returnKey));
        // The field closes only after Return is handled, and by then the label shows the row the
        // owner loaded.
        ASSERT_TRUE (pumpUntil ([this] { return combo->getSearchField() == nullptr; }));

        EXPECT_EQ (combo->label.getText(), c.first);
        EXPECT_EQ (calls.change, 1);
        EXPECT_FALSE (combo->isOpen());
    }
}

//==============================================================================
TEST_F (ComboBoxTest, TheBoxIsPaintedInTheThemesComboBoxColours)
{
    setItems (3);
    combo->refresh();
    // Painted without any window, so this test needs no display.
    const auto image = combo->createComponentSnapshot (combo->getLocalBounds());
    const auto box = combo->boxButton.getBounds();
    // The middle of the arrow's square, which is as wide as the box is high, at the box's right
    // end.
    const auto arrowCentre = juce::Point<int> (box.getRight() - box.getHeight() / 2, box.getCentreY());

    // The box's face near its left edge is in colour 17 and the arrow in 19.
    EXPECT_TRUE (near (image.getPixelAt (box.getX() + 2, 2), slot (17)));
    EXPECT_TRUE (near (image.getPixelAt (arrowCentre.x, arrowCentre.y), slot (19)));
    // The corner pixel of the previous button is its border, colour 12, and a pixel inside it is
    // its face, colour 13.
    EXPECT_TRUE (near (image.getPixelAt (0, 0), slot (12)));
    EXPECT_TRUE (near (image.getPixelAt (3, 3), slot (13)));
    EXPECT_EQ (combo->label.findColour (juce::Label::textColourId), slot (19));
}
} // namespace
