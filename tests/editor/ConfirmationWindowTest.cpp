// SPDX-License-Identifier: GPL-3.0-or-later
#include "editor/bars/ConfirmationWindow.h"

#include "editor/Fonts.h"
#include "model/Encryption.h"

#include "MouseEvents.h"
#include "support/StateFixture.h"

#include <gtest/gtest.h>

#include <optional>
#include <ostream>
#include <vector>

namespace juce
{
// Google Test finds these printers by argument-dependent lookup because they sit in namespace
// juce, so a failed EXPECT_EQ shows a rectangle as its text form and not as raw bytes.
inline void PrintTo (const Rectangle<int>& r, std::ostream* os)
{
    *os << r.toString();
}

// Prints a colour with its alpha, so that colours differing only in alpha can be told apart in
// failure messages.
inline void PrintTo (const Colour& colour, std::ostream* os)
{
    *os << colour.toDisplayString (true);
}
} // namespace juce

namespace
{
juce::MouseEvent pressAt (juce::Component& component, juce::Point<float> position)
{
    // Every press in these tests is a left-button event at the given local position.
    return mouseEventAt (component, position, Mouse::left);
}

/** A press and release in the middle of a button, as the mouse delivers them. */
void click (Components::Button& button)
{
    // The same event serves as both press and release, so the release lands inside the button, as
    // a real click would.
    const auto e = pressAt (button, button.getLocalBounds().getCentre().toFloat());
    button.mouseDown (e);
    button.mouseUp (e);
}

/** Runs the message loop until done() holds; Return and Escape reach the
    window's listener through posted messages. */
template <typename Predicate>
bool pumpUntil (Predicate done)
{
    // Stops as soon as done() holds, or after 500 rounds of up to 10 ms each, which is about five
    // seconds.
    for (int i = 0; i < 500 && ! done(); ++i)
        juce::MessageManager::getInstance()->runDispatchLoopUntil (10);

    // Evaluated once more so the caller learns whether the condition finally held, even when the
    // loop ran out.
    return done();
}

bool closeTo (juce::Colour actual, juce::Colour expected)
{
    // Each channel, alpha included, may differ by at most 2, so colours that come out slightly off
    // after blending onto the snapshot still match.
    auto close = [] (juce::uint8 a, juce::uint8 b) { return std::abs (int (a) - int (b)) <= 2; };
    return close (actual.getAlpha(), expected.getAlpha()) && close (actual.getRed(), expected.getRed())
        && close (actual.getGreen(), expected.getGreen()) && close (actual.getBlue(), expected.getBlue());
}

bool sameFace (const juce::Font& a, const juce::Font& b)
{
    // Compares only the name and style; the height is checked separately in the layout test.
    return a.getTypefaceName() == b.getTypefaceName() && a.getTypefaceStyle() == b.getTypefaceStyle();
}

class ConfirmationWindowTest : public StateFixture
{
protected:
    void SetUp() override
    {
        StateFixture::SetUp();
        // The window is built after the fixture's SetUp because it takes the fixture's state by
        // reference.
        window = std::make_unique<Components::ConfirmationWindow> (*state);
    }

    void TearDown() override
    {
        // The window is destroyed before the fixture tears down, so it never outlives the state it
        // refers to.
        window.reset();
        StateFixture::TearDown();
    }

    /** The editor's set-up at scale 1: a 1150 x 180 window with a 300 x 150 box. */
    void layOutAsTheEditorDoes()
    {
        // With these sizes a centred box lands at x = (1150 - 300) / 2 = 425 and y = (180 - 150) /
        // 2 = 15, and the pixel coordinates in the tests below rest on that.
        window->setBounds (0, 0, 1150, 180);
        // The requested position is ignored, since the layout recentres the box; only its size
        // counts.
        window->setBox ({ 425, 15, 300, 150 });
    }

    /** Opens a name dialog that records what it confirms. */
    void openNameDialog (const juce::String& allowed = Encryption::BASE_TEXT, const juce::String& initialText = {})
    {
        // Each confirmed text is appended to confirmed, so a test can tell how many confirmations
        // happened and with which text.
        window->openWithEditor ("Rename Part", allowed, [this] (const juce::String& text) { confirmed.push_back (text); }, initialText);
    }

    juce::Image render() const
    {
        // The snapshot is taken at scale 1, so image pixels map one to one onto the window's
        // coordinates.
        return window->createComponentSnapshot (window->getLocalBounds(), true, 1.0f);
    }

    std::unique_ptr<Components::ConfirmationWindow> window;
    std::vector<juce::String> confirmed;
};
} // namespace

TEST_F (ConfirmationWindowTest, StartsHiddenWithEveryChildVisible)
{
    EXPECT_FALSE (window->isVisible());

    // isVisible reads each child's own flag, so the children report visible while the window that
    // holds them is still hidden.
    for (auto* child : std::initializer_list<juce::Component*> { &window->message, &window->input, &window->cancelButton, &window->confirmButton })
    {
        EXPECT_TRUE (child->isVisible());
        EXPECT_EQ (child->getParentComponent(), window.get());
    }

    EXPECT_TRUE (window->message.isReadOnly());
    EXPECT_TRUE (window->message.isMultiLine());
    EXPECT_FALSE (window->input.isMultiLine());
}

TEST_F (ConfirmationWindowTest, LaysOutTheBoxForEachScaleAndMode)
{
    struct Case
    {
        double scale;
        juce::Rectangle<int> windowBounds, requestedBox;
        bool withInput;
        juce::Rectangle<int> box, message, input, cancel, confirm;
    };

    // Each expected box is centred. At scale 1.25 that gives (1437 - 375) / 2 = 531 and (225 -
    // 187) / 2 = 19. Without input the message takes the top half of the box (150 / 2 = 75); with
    // input it takes 52 and the buttons move down from y 112 to y 117.
    const std::vector<Case> cases {
        // The editor's sizes: window 1150 s x 180 s, box 300 s x 150 s.
        { 1.0, { 0, 0, 1150, 180 }, { 0, 0, 300, 150 }, false,
          { 425, 15, 300, 150 }, { 425, 15, 300, 75 }, {}, { 450, 112, 100, 30 }, { 600, 112, 100, 30 } },
        { 1.0, { 0, 0, 1150, 180 }, { 0, 0, 300, 150 }, true,
          { 425, 15, 300, 150 }, { 425, 15, 300, 52 }, { 450, 68, 250, 30 }, { 450, 117, 100, 30 }, { 600, 117, 100, 30 } },
        { 1.25, { 0, 0, 1437, 225 }, { 0, 0, 375, 187 }, false,
          { 531, 19, 375, 187 }, { 531, 19, 375, 93 }, {}, { 562, 140, 125, 37 }, { 749, 140, 125, 37 } },
        { 1.25, { 0, 0, 1437, 225 }, { 0, 0, 375, 187 }, true,
          { 531, 19, 375, 187 }, { 531, 19, 375, 65 }, { 562, 86, 312, 37 }, { 562, 147, 125, 37 }, { 749, 147, 125, 37 } },
        { 0.75, { 0, 0, 862, 135 }, { 0, 0, 225, 112 }, false,
          { 319, 11, 225, 112 }, { 319, 11, 225, 56 }, {}, { 337, 84, 75, 22 }, { 450, 84, 75, 22 } },
        { 0.75, { 0, 0, 862, 135 }, { 0, 0, 225, 112 }, true,
          { 319, 11, 225, 112 }, { 319, 11, 225, 39 }, { 338, 51, 187, 22 }, { 337, 87, 75, 22 }, { 450, 87, 75, 22 } },
        // Wherever the caller puts the box, the layout centres it.
        { 1.0, { 0, 0, 1150, 180 }, { 3, 900, 300, 150 }, false,
          { 425, 15, 300, 150 }, { 425, 15, 300, 75 }, {}, { 450, 112, 100, 30 }, { 600, 112, 100, 30 } },
        // A box lower than its contents: the strip takes what is left, the buttons overhang.
        { 1.0, { 0, 0, 1150, 180 }, { 0, 0, 300, 40 }, true,
          { 425, 70, 300, 40 }, { 425, 70, 300, 14 }, { 450, 82, 250, 30 }, { 450, 95, 100, 30 }, { 600, 95, 100, 30 } },
    };

    for (const auto& c : cases)
    {
        // Both orders are run: setting the box after opening must lay out the same as opening
        // after the box is set.
        for (const bool openFirst : { false, true })
        {
            SCOPED_TRACE (juce::String ("scale ") + juce::String (c.scale) + (c.withInput ? ", with input" : ", without input")
                          + (openFirst ? ", opened before the box was set" : ""));

            // The scale is set before any opening, so the fonts and sizes checked below come from
            // this case's scale.
            state->global->setSetting (state->global->scale, c.scale);

            // Opening in the other mode first shows that every opening lays out afresh.
            auto open = [&] (bool withInput)
            {
                if (withInput)
                    openNameDialog();
                else
                    window->open ("Unsaved Changes Will Be Lost", [] {});
            };

            open (! c.withInput);

            if (openFirst)
                open (c.withInput);

            window->setBounds (c.windowBounds);
            window->setBox (c.requestedBox);

            if (! openFirst)
                open (c.withInput);

            EXPECT_EQ (window->getBox(), c.box);
            EXPECT_EQ (window->message.getBounds(), c.message);
            EXPECT_EQ (window->input.isVisible(), c.withInput);
            if (c.withInput)
            {
                EXPECT_EQ (window->input.getBounds(), c.input);
            }
            EXPECT_EQ (window->cancelButton.getBounds(), c.cancel);
            EXPECT_EQ (window->confirmButton.getBounds(), c.confirm);

            const auto s = static_cast<float> (c.scale);
            // Font heights scale linearly, for example 16 × 1.25 = 20 for the message and 22 ×
            // 0.75 = 16.5 for the field.
            EXPECT_FLOAT_EQ (window->message.getFont().getHeight(), 16.0f * s);
            EXPECT_TRUE (sameFace (window->message.getFont(), Fonts::regular()));
            EXPECT_EQ (window->message.findColour (juce::TextEditor::textColourId), slot (3));
            EXPECT_FLOAT_EQ (window->input.getFont().getHeight(), 22.0f * s);
            EXPECT_TRUE (sameFace (window->input.getFont(), Fonts::light()));
            EXPECT_EQ (window->input.findColour (juce::TextEditor::textColourId), slot (0));
        }
    }
}

TEST_F (ConfirmationWindowTest, PaintsOnlyTheBoxAndTheField)
{
    layOutAsTheEditorDoes();
    openNameDialog();
    const auto withField = render();

    window->open ("Unsaved Changes Will Be Lost", [] {});
    const auto withoutField = render();

    // Menus, lists and dialogs share this fill of slot 0 at alpha 0xEC.
    const auto boxColour = slot (0).withAlpha (static_cast<juce::uint8> (0xEC));

    struct Probe
    {
        const char* what;
        const juce::Image& image;
        int x, y;
        juce::Colour expected;
    };

    const std::vector<Probe> probes {
        { "outside the box", withField, 10, 10, juce::Colours::transparentBlack },
        { "just left of the box", withField, 424, 90, juce::Colours::transparentBlack },
        { "left outline", withField, 425, 90, juce::Colours::black },
        { "right outline", withField, 724, 90, juce::Colours::black },
        { "top outline", withField, 575, 15, juce::Colours::black },
        { "bottom outline", withField, 575, 164, juce::Colours::black },
        { "box inside", withField, 428, 18, boxColour },
        { "input field", withField, 452, 70, slot (6) },
        { "no field without input", withoutField, 452, 70, boxColour },
        { "Cancel face", withField, 455, 121, slot (13) },
        { "Confirm face", withField, 605, 121, slot (13) },
    };

    for (const auto& p : probes)
        EXPECT_PRED2 (closeTo, p.image.getPixelAt (p.x, p.y), p.expected) << p.what;
}

TEST_F (ConfirmationWindowTest, ButtonsPaintTheirStateInTheirOwnSlot)
{
    layOutAsTheEditorDoes();
    window->open ("Unsaved Changes Will Be Lost", [] {});

    // Button states 2 and 3 both paint in slot 15, so two states share one face colour.
    for (const auto& [buttonState, expectedSlot] : std::vector<std::pair<int, int>> { { 0, 13 }, { 1, 14 }, { 2, 15 }, { 3, 15 } })
    {
        window->cancelButton.buttonState = buttonState;
        window->confirmButton.buttonState = buttonState;
        const auto image = render();

        // Without a field the buttons start at y 112, so y 116 lies inside both faces.
        EXPECT_PRED2 (closeTo, image.getPixelAt (455, 116), slot (expectedSlot)) << "Cancel, state " << buttonState;
        EXPECT_PRED2 (closeTo, image.getPixelAt (605, 116), slot (expectedSlot)) << "Confirm, state " << buttonState;
    }
}

TEST_F (ConfirmationWindowTest, TheFieldKeepsOnlyTheAllowedCharacters)
{
    struct Case
    {
        juce::String allowed, entered, kept;
    };

    const std::vector<Case> cases {
        { "abc", "a1b2c", "abc" },
        { "abc", "xyz", "" },
        { Encryption::BASE_TEXT, "My Song, Take 2!", "My Song Take 2" },
        { Encryption::BASE_TEXT, juce::String (juce::CharPointer_UTF8 ("Caf\xc3\xa9 \xe2\x82\xac" "5")), "Caf 5" },
        { {}, "anything", "" },
    };

    for (const auto& c : cases)
    {
        openNameDialog (c.allowed);
        window->input.insertTextAtCaret (c.entered); // the path of typing and pasting alike
        EXPECT_EQ (window->input.getText(), c.kept) << c.entered;
    }
}

TEST_F (ConfirmationWindowTest, AnInitialTextIsSelectedWholeAndTypingReplacesIt)
{
    layOutAsTheEditorDoes();
    openNameDialog (Encryption::BASE_TEXT, "Big Hit");

    EXPECT_TRUE (window->isVisible());
    EXPECT_EQ (window->input.getText(), "Big Hit");
    // The whole initial text, 7 characters, is selected, so the next insertion replaces it
    // outright.
    EXPECT_EQ (window->input.getHighlightedRegion(), juce::Range<int> (0, 7));

    window->input.insertTextAtCaret ("Summer");
    EXPECT_EQ (window->input.getText(), "Summer");

    // The next dialog without an initial text starts empty.
    openNameDialog();
    EXPECT_EQ (window->input.getText(), "");
}

TEST_F (ConfirmationWindowTest, ReturnConfirmsWithTheFieldsText)
{
    layOutAsTheEditorDoes();

    // The empty string is included so that confirming with an empty field also passes its text to
    // the action.
    for (const juce::String typed : { "Chorus Two", "" })
    {
        confirmed.clear();
        openNameDialog();
        window->input.insertTextAtCaret (typed);

        // Return is handled through a posted message, so the action runs only once the loop below
        // pumps it.
        window->input.keyPressed (juce::KeyPress (juce::KeyPress::returnKey));
        ASSERT_TRUE (pumpUntil ([this] { return ! confirmed.empty(); }));

        EXPECT_EQ (confirmed, std::vector<juce::String> { typed });
        EXPECT_FALSE (window->isVisible());
    }
}

TEST_F (ConfirmationWindowTest, EscapeDoesNothing)
{
    layOutAsTheEditorDoes();
    openNameDialog();
    window->input.insertTextAtCaret ("abc");
    window->input.keyPressed (juce::KeyPress (juce::KeyPress::escapeKey));

    // Posted after the key's message, so it runs once the key has been handled.
    std::optional<bool> visibleAfterEscape;
    juce::MessageManager::callAsync ([&] { visibleAfterEscape = window->isVisible(); });
    ASSERT_TRUE (pumpUntil ([&] { return visibleAfterEscape.has_value(); }));

    // The window stays open, and the text and the list of confirmations are untouched.
    EXPECT_TRUE (*visibleAfterEscape);
    EXPECT_EQ (window->input.getText(), "abc");
    EXPECT_TRUE (confirmed.empty());
}

TEST_F (ConfirmationWindowTest, ButtonsAndPressesDecideBetweenConfirmAndCancel)
{
    enum class Gesture { confirmButton, cancelButton, pressOutsideBox, pressInsideBox };

    struct Case
    {
        Gesture gesture;
        bool confirms, staysOpen;
    };

    // Only a press inside the box leaves the dialog open; every other gesture closes it, and only
    // the confirm button runs the action.
    const std::vector<Case> cases {
        { Gesture::confirmButton, true, false },
        { Gesture::cancelButton, false, false },
        { Gesture::pressOutsideBox, false, false },
        { Gesture::pressInsideBox, false, true },
    };

    layOutAsTheEditorDoes();

    for (const auto& c : cases)
    {
        for (const bool withInput : { false, true })
        {
            int plainConfirmations = 0;
            confirmed.clear();

            if (withInput)
            {
                openNameDialog();
                window->input.insertTextAtCaret ("Outro");
            }
            else
            {
                window->open ("Delete Big Hit?", [&] { ++plainConfirmations; });
            }

            switch (c.gesture)
            {
                case Gesture::confirmButton:   click (window->confirmButton); break;
                case Gesture::cancelButton:    click (window->cancelButton); break;
                // x 424 is one pixel left of the box, so the press counts as outside.
                case Gesture::pressOutsideBox: window->mouseDown (pressAt (*window, { 424.0f, 90.0f })); break;
                // This is the box's bottom-left pixel, still inside the box.
                case Gesture::pressInsideBox:  window->mouseDown (pressAt (*window, { 425.0f, 164.0f })); break;
            }

            SCOPED_TRACE (static_cast<int> (c.gesture));
            EXPECT_EQ (window->isVisible(), c.staysOpen);

            if (withInput)
                EXPECT_EQ (confirmed, c.confirms ? std::vector<juce::String> { "Outro" } : std::vector<juce::String> {});
            else
                EXPECT_EQ (plainConfirmations, c.confirms ? 1 : 0);
        }
    }
}

TEST_F (ConfirmationWindowTest, OpenWithoutActionConfirmsQuietly)
{
    layOutAsTheEditorDoes();
    // With a null action, confirming must still close the window.
    window->open ("Nothing to do", nullptr);
    click (window->confirmButton);
    EXPECT_FALSE (window->isVisible());
}

TEST_F (ConfirmationWindowTest, AnActionCanAskAgainWithTheSameActionAndCharacters)
{
    layOutAsTheEditorDoes();

    int calls = 0;
    juce::String saved;
    window->openWithEditor ("Save Arrangement As...", Encryption::BASE_TEXT, [&] (const juce::String& name)
    {
        ++calls;

        // An empty name reopens the dialog from inside its own action, with the same action and
        // allowed characters.
        if (name.isEmpty())
            window->reopen ("Name cannot be empty!");
        else
            saved = name;
    });

    // The field is empty at this point, so the first call takes the reopen branch and the window
    // stays visible.
    click (window->confirmButton);

    EXPECT_EQ (calls, 1);
    EXPECT_TRUE (window->isVisible());
    EXPECT_TRUE (window->input.isVisible());
    EXPECT_EQ (window->message.getText(), "Name cannot be empty!");
    EXPECT_EQ (window->input.getText(), "");

    window->input.insertTextAtCaret ("Night-Drive");
    window->input.keyPressed (juce::KeyPress (juce::KeyPress::returnKey));
    ASSERT_TRUE (pumpUntil ([&] { return calls == 2; }));

    // The hyphen is not in the allowed set, so "Night-Drive" arrives as "NightDrive" and the
    // action stores it on its second call.
    EXPECT_EQ (saved, "NightDrive");
    EXPECT_FALSE (window->isVisible());
}

TEST_F (ConfirmationWindowTest, ReopenEmptiesTheFieldAndItsHistoryAndShowsTheButtons)
{
    layOutAsTheEditorDoes();
    openNameDialog();
    window->input.insertTextAtCaret ("abc");
    // The buttons and the window are hidden first so that reopen is shown to make all of them
    // visible again.
    window->cancelButton.setVisible (false);
    window->confirmButton.setVisible (false);
    window->setVisible (false);

    window->reopen ("Try again");

    EXPECT_TRUE (window->isVisible());
    EXPECT_EQ (window->message.getText(), "Try again");
    EXPECT_EQ (window->input.getText(), "");
    // undo() returns false, which shows the field's undo history was cleared along with its text.
    EXPECT_FALSE (window->input.undo());
    EXPECT_EQ (window->input.getText(), "");
    EXPECT_TRUE (window->cancelButton.isVisible());
    EXPECT_TRUE (window->confirmButton.isVisible());
}

TEST_F (ConfirmationWindowTest, OpenAfterOpenWithEditorHidesTheFieldAndDropsTheTextAction)
{
    layOutAsTheEditorDoes();
    openNameDialog();

    int plainConfirmations = 0;
    window->open ("Unsaved Changes Will Be Lost", [&] { ++plainConfirmations; });

    EXPECT_FALSE (window->input.isVisible());
    // The message takes back the no-field height of 75, as in the first layout case.
    EXPECT_EQ (window->message.getBounds(), juce::Rectangle<int> (425, 15, 300, 75));

    click (window->confirmButton);
    // Only the newer plain action runs; the text action from the earlier name dialog is never
    // called.
    EXPECT_EQ (plainConfirmations, 1);
    EXPECT_TRUE (confirmed.empty());
}
