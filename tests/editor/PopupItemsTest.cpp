// SPDX-License-Identifier: GPL-3.0-or-later
#include "editor/Fonts.h"
#include "editor/PopupItems.h"

#include "services/CacheFile.h"

#include "support/StateFixture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <ostream>

namespace juce
{
// Failures then show colours as AARRGGBB.
inline void PrintTo (const Colour& colour, std::ostream* os)
{
    *os << colour.toDisplayString (true);
}
} // namespace juce

namespace
{
// Paint fills with this colour first. Pixels the message leaves alone compare equal to it exactly.
const juce::Colour background = juce::Colours::black;

class PopupItemsTest : public StateFixture
{
protected:
    /** Paints the message as a menu would, over black, with its screen
        position (it has no parent) at topLeft. */
    juce::Image paint (Components::PopupMenuMessage& message, juce::Point<int> topLeft, int width, int height)
    {
        // The message has no parent, so these bounds are also its screen position. The
        // link-highlight test uses this to put the message under the real pointer or far from it.
        message.setBounds (topLeft.x, topLeft.y, width, height);

        // A software image makes getPixelAt read the exact painted values, which the exact colour
        // comparisons below require.
        juce::Image image (juce::Image::ARGB, width, height, true, juce::SoftwareImageType());
        juce::Graphics g (image);
        g.fillAll (background);
        message.paint (g);
        return image;
    }

};

// No screen reaches these coordinates, so the pointer can never be inside a message placed here.
const juce::Point<int> farFromAnyPointer { -100000, -100000 };
} // namespace

//==============================================================================
TEST_F (PopupItemsTest, AddPopupItemCarriesTextEnablementActionAndShortcut)
{
    juce::PopupMenu menu;
    auto runs = 0;

    // The arguments are text, enabled, ticked, action and shortcut description. The second item
    // has no action and no shortcut.
    Components::addPopupItem (menu, "Insert Chorus After", true, true, [&runs] { ++runs; }, "Ctrl+I");
    Components::addPopupItem (menu, "Delete", false, false, {}, {});

    juce::PopupMenu::MenuItemIterator it (menu);

    ASSERT_TRUE (it.next());
    const auto& first = it.getItem();
    EXPECT_EQ (first.text, "Insert Chorus After");
    EXPECT_TRUE (first.isEnabled);
    // The third argument was true, yet the item comes out unticked.
    EXPECT_FALSE (first.isTicked) << "isTicked is ignored";
    EXPECT_EQ (first.shortcutKeyDescription, "Ctrl+I");
    ASSERT_TRUE (first.action != nullptr);
    first.action();
    EXPECT_EQ (runs, 1);

    ASSERT_TRUE (it.next());
    EXPECT_EQ (it.getItem().text, "Delete");
    EXPECT_FALSE (it.getItem().isEnabled);
    EXPECT_TRUE (it.getItem().shortcutKeyDescription.isEmpty());

    EXPECT_FALSE (it.next());
}

//==============================================================================
TEST_F (PopupItemsTest, UpdateTextEditorRestylesAndReplacesOrKeepsTheText)
{
    struct Case
    {
        const char* text;
        const char* expected;
        double scale;
    };

    // "@!" keeps whatever the editor already holds. Any other text, including an empty one,
    // replaces it. Each is tried at scale 1.0, and the kept case also at 1.5.
    for (const auto& c : { Case { "@!", "MMM typed", 1.0 }, Case { "@!", "MMM typed", 1.5 }, Case { "NEWKEY", "NEWKEY", 1.0 }, Case { "", "", 1.0 } })
    {
        SCOPED_TRACE (juce::String (c.text) + " at " + juce::String (c.scale));
        setScale (c.scale);

        juce::TextEditor editor;
        editor.setBounds (0, 0, 300, 40);
        editor.setColour (juce::TextEditor::backgroundColourId, juce::Colours::white);
        editor.setColour (juce::TextEditor::outlineColourId, juce::Colours::white);
        editor.setFont (juce::Font (30.0f));
        // Every style set here differs from what updateTextEditor applies: font, justification and
        // colour. The checks below can only pass if each one is replaced.
        editor.setJustification (juce::Justification::centredRight);
        editor.setColour (juce::TextEditor::textColourId, juce::Colours::red);
        editor.setText ("MMM");
        editor.moveCaretToEnd();
        // The typing is done through the caret, so it lands in the undo history that the undo
        // check below looks at.
        editor.insertTextAtCaret (" typed");

        Components::updateTextEditor (editor, *state, c.text);

        EXPECT_EQ (editor.getText(), c.expected);
        EXPECT_EQ (editor.getFont().getTypefaceName(), Fonts::regular().getTypefaceName());
        // The font height is 16 times the scale, for example 24 at 1.5.
        EXPECT_FLOAT_EQ (editor.getFont().getHeight(), 16.0f * (float) c.scale);
        EXPECT_EQ (editor.getJustificationType(), juce::Justification (juce::Justification::centredLeft));
        EXPECT_EQ (editor.findColour (juce::TextEditor::textColourId), slot (0));
        EXPECT_EQ (editor.getCaretPosition(), 0) << "the start of the line is shown";

        // Undo must find nothing: the update clears the editor's history, so neither the typing
        // nor the replacement can be undone.
        editor.undo();
        EXPECT_EQ (editor.getText(), c.expected) << "nothing from before can be undone";

        // The kept text itself is restyled, not only text typed later.
        const auto snapshot = editor.createComponentSnapshot (editor.getLocalBounds());
        auto reddish = 0, inSlot0 = 0;

        for (int y = 0; y < snapshot.getHeight(); ++y)
        {
            for (int x = 0; x < snapshot.getWidth(); ++x)
            {
                const auto p = snapshot.getPixelAt (x, y);
                // Red is checked against blue with a 0x40 margin. The white background (red equal
                // to blue) is not counted, while the old red text would be.
                reddish += p.getRed() > p.getBlue() + 0x40 ? 1 : 0;
                inSlot0 += p == slot (0) ? 1 : 0;
            }
        }

        EXPECT_EQ (reddish, 0);
        // Text in slot 0 must show exactly when the editor holds text. An empty editor has none.
        EXPECT_EQ (inSlot0 > 0, juce::String (c.expected).isNotEmpty());
    }
}

//==============================================================================
TEST_F (PopupItemsTest, MessageIsAsWideAsAShortTextAndOneLineHigh)
{
    for (const auto s : { 1.0, 1.5 })
    {
        SCOPED_TRACE (s);
        setScale (s);
        const auto font = Fonts::regular().withHeight (16.0f * (float) s);

        Components::PopupMenuMessage message (*state, "New version!", false, false);
        int w = 0, h = 0;
        message.getIdealSize (w, h);

        // The width is the text width rounded up. For short text it stays well below the 200 ×
        // scale cap.
        EXPECT_EQ (w, (int) std::ceil (font.getStringWidthFloat ("New version!")));
        EXPECT_LT (w, (int) (200 * s));
        // One line is the font height plus 2, and 10 is added once for padding. At scale 1.0 that
        // is 16 + 2 + 10 = 28.
        EXPECT_EQ (h, (int) ((font.getHeight() + 2.0f) + 10.0f));

        // Explicit line breaks count as lines.
        Components::PopupMenuMessage threeLines (*state, "Thanks\nfor\nplaying", false, false);
        threeLines.getIdealSize (w, h);
        // Three explicit lines give 18 × 3 + 10 = 64 at scale 1.0.
        EXPECT_EQ (h, (int) ((font.getHeight() + 2.0f) * 3.0f + 10.0f));
    }
}

TEST_F (PopupItemsTest, LongMessageIsCappedAt200AndWraps)
{
    const auto text = juce::String ("A new version of the plug-in is ready. Read what changed on our site: ")
                      + "new genres, faster search, and a guide track you can drag into the host.";

    for (const auto s : { 1.0, 1.5 })
    {
        SCOPED_TRACE (s);
        setScale (s);
        const auto font = Fonts::regular().withHeight (16.0f * (float) s);

        Components::PopupMenuMessage message (*state, text, true, true);
        int w = 0, h = 0;
        message.getIdealSize (w, h);

        // The width is capped at exactly 200 × scale, for example 300 at 1.5.
        EXPECT_EQ (w, (int) (200 * s));

        const auto lineHeight = font.getHeight() + 2.0f;
        // The line count is recovered from the height. The next check then demands that the height
        // is exactly that many lines plus 10.
        const auto lines = std::round (((float) h - 10.0f) / lineHeight);
        EXPECT_EQ (h, (int) (lineHeight * lines + 10.0f)) << "a whole number of lines";
        // There must be at least as many lines as the text's single-line width divided by the
        // capped width, rounded up.
        EXPECT_GE (lines, std::ceil (font.getStringWidthFloat (text) / (float) w));
    }
}

TEST_F (PopupItemsTest, MessageShowsAnUnreadDotAndItsText)
{
    // 200 × 40: the dot column is 16 pixels wide, the dot 6.4 across centred on (9, 20).
    for (const auto unread : { true, false })
    {
        SCOPED_TRACE (unread);
        Components::PopupMenuMessage message (*state, "Hello", unread, false);
        const auto image = paint (message, farFromAnyPointer, 200, 40);

        // Pixel (8, 19) lies inside the 6.4-pixel dot centred on (9, 20). It shows slot 22 only
        // for an unread message.
        EXPECT_EQ (image.getPixelAt (8, 19), unread ? slot (22) : background);
        EXPECT_EQ (image.getPixelAt (1, 1), background) << "no highlight without a link";

        auto brightestText = 0;

        for (int y = 0; y < 40; ++y)
            for (int x = 17; x < 200; ++x)
                brightestText = juce::jmax (brightestText, (int) image.getPixelAt (x, y).getGreen());

        // The text drawn right of the 16-pixel dot column must reach slot 3's green and nothing
        // brighter.
        EXPECT_EQ (brightestText, slot (3).getGreen());
    }
}

TEST_F (PopupItemsTest, MessageWithALinkIsHighlightedOnlyUnderThePointer)
{
    // The pointer is read once. Placing the message at pointer − (100, 20) puts the pointer at its
    // centre.
    const auto pointer = juce::Desktop::getMousePosition();

    struct Case
    {
        bool hasLink;
        juce::Point<int> topLeft;
        bool highlighted;
    };

    const Case cases[] {
        { true, pointer - juce::Point<int> (100, 20), true },
        { true, farFromAnyPointer, false },
        { false, pointer - juce::Point<int> (100, 20), false },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.hasLink ? "link " : "") + (c.highlighted ? "under the pointer" : ""));
        Components::PopupMenuMessage message (*state, "Hi", false, c.hasLink);
        const auto image = paint (message, c.topLeft, 200, 40);

        // The highlight fills all but a 1-pixel border. Both inner corners show slot 23 and the
        // outer corners stay background.
        EXPECT_EQ (image.getPixelAt (1, 1), c.highlighted ? slot (23) : background);
        EXPECT_EQ (image.getPixelAt (198, 38), c.highlighted ? slot (23) : background);
        EXPECT_EQ (image.getPixelAt (0, 0), background) << "the highlight leaves a 1-pixel border";
        EXPECT_EQ (image.getPixelAt (199, 39), background);
    }
}
