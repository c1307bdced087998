// SPDX-License-Identifier: GPL-3.0-or-later
#include "editor/bars/AboutWindow.h"

#include "services/Callbacks.h"

#include "BinaryData.h"

#include "MouseEvents.h"
#include "support/StateFixture.h"

#include <gtest/gtest.h>

#include <ostream>
#include <vector>

namespace juce
{
inline void PrintTo (const Colour& colour, std::ostream* os)
{
    *os << colour.toDisplayString (true);
}
} // namespace juce

namespace
{
juce::MouseEvent pressAt (juce::Component& component, juce::Point<float> position)
{
    return mouseEventAt (component, position, Mouse::left);
}

juce::MemoryBlock embeddedManual()
{
    return { BinaryData::manual_html, static_cast<size_t> (BinaryData::manual_htmlSize) };
}

class AboutWindowTest : public StateFixture
{
protected:
    void SetUp() override
    {
        StateFixture::SetUp();
        window = std::make_unique<Components::AboutWindow> (*state);

        // No real desktop here: the mouse is wherever the test puts it, and the manual opens nowhere.
        window->getMouseScreenPosition = [this] { return mouse; };
        window->openManual = [this] (const juce::File& file) { opened.push_back (file); };

        state->global->callbacks.add (Callbacks::Global::goToHome, &scope, [this] { ++wentHome; });

        window->setBounds (0, 0, 1200, 300);
        window->setVisible (true);
    }

    void TearDown() override
    {
        window.reset();
        StateFixture::TearDown();
    }

    /** Paints the window as the editor's timer would, with the mouse at a point. */
    juce::Image paintWithMouseAt (juce::Point<float> screenPosition)
    {
        mouse = screenPosition;
        return window->createComponentSnapshot (window->getLocalBounds(), true, 1.0f);
    }

    void press() { window->mouseDown (pressAt (*window, { 10.0f, 10.0f })); }

    std::unique_ptr<Components::AboutWindow> window;
    Taskel::ScopeTrackedFunctions::FunctionScope<void()> scope;
    juce::Point<float> mouse { -100.0f, -100.0f };
    std::vector<juce::File> opened;
    int wentHome = 0;
};

const juce::Point<float> onTheLogo { 600.0f, 60.0f };
const juce::Point<float> offTheLogo { 600.0f, 200.0f };
} // namespace

TEST_F (AboutWindowTest, TheLogosHotAreaFollowsTheWindowHeight)
{
    // 1200 x 300 at scale 1: column x 75..1125 from y 30, logo row 67.5 high,
    // hot area x 277.5..922.5, y 30..97.5; the mouse is rounded to whole pixels.
    struct Case
    {
        float x, y;
        bool hovered;
    };

    const std::vector<Case> cases {
        { 278.0f, 30.0f, true },   { 277.0f, 30.0f, false },  { 277.6f, 50.0f, true },
        { 277.4f, 50.0f, false },  { 922.0f, 97.0f, true },   { 923.0f, 60.0f, false },
        { 600.0f, 29.0f, false },  { 600.0f, 29.6f, true },   { 600.0f, 98.0f, false },
        { 600.0f, 97.4f, true },   { 100.0f, 60.0f, false },  { 1000.0f, 60.0f, false },
    };

    // The window lies elsewhere on screen, so the conversion into its own coordinates counts too.
    window->setTopLeftPosition (40, 500);

    for (const auto& c : cases)
    {
        paintWithMouseAt ({ c.x + 40.0f, c.y + 500.0f });
        EXPECT_EQ (window->isLogoHovered(), c.hovered) << c.x << ", " << c.y;
    }
}

TEST_F (AboutWindowTest, TheLogoIsDrawnInItsRowAndGrowsUnderTheMouse)
{
    struct Case
    {
        double scale;
        juce::Point<float> mouseAt;
        juce::Rectangle<float> logoRow;
    };

    // The logo row of a 1200 x 300 window is (75, 30, 1050, 67.5); under the
    // mouse it grows by half a pixel times the scale on every side.
    const std::vector<Case> cases {
        { 1.0, offTheLogo, { 75.0f, 30.0f, 1050.0f, 67.5f } },
        { 1.0, onTheLogo, { 74.5f, 29.5f, 1051.0f, 68.5f } },
        { 1.5, onTheLogo, { 74.25f, 29.25f, 1051.5f, 69.0f } },
    };

    const auto logo = juce::Drawable::createFromImageData (BinaryData::logo_svg, static_cast<size_t> (BinaryData::logo_svgSize));
    ASSERT_NE (logo, nullptr);

    // The columns of the logo, above the separator and away from the texts at both ends.
    auto differences = [] (const juce::Image& a, const juce::Image& b)
    {
        int count = 0;
        for (int y = 0; y < 105; ++y)
            for (int x = 350; x < 850; ++x)
                count += a.getPixelAt (x, y) != b.getPixelAt (x, y) ? 1 : 0;

        return count;
    };

    std::vector<juce::Image> paintings;

    for (const auto& c : cases)
    {
        setScale (c.scale);
        const auto painted = paintWithMouseAt (c.mouseAt);
        paintings.push_back (painted);

        juce::Image expected (juce::Image::ARGB, window->getWidth(), window->getHeight(), true);
        {
            juce::Graphics g (expected);
            g.fillAll (slot (0));
            logo->drawWithin (g, c.logoRow, juce::RectanglePlacement::centred, 1.0f);
        }

        EXPECT_EQ (differences (painted, expected), 0) << "scale " << c.scale << (c.mouseAt == onTheLogo ? ", hovered" : "");
    }

    // The three paintings really differ, so the comparison above can fail.
    EXPECT_GT (differences (paintings[0], paintings[1]), 0);
    EXPECT_GT (differences (paintings[1], paintings[2]), 0);
}

TEST_F (AboutWindowTest, TheSeparatorSpansTheColumnBelowTheLogoRow)
{
    struct Case
    {
        double scale;
        int width;
        int x, y;
        int expectedSlot;
    };

    // Scale 1: the bar lies at y 107.5..109.5 from x 75 to 1125.
    // Scale 1.5: 15 below the logo row and 3 thick, y 112.5..115.5.
    // A 600 wide window is narrower than its 1050 wide column: the bar crosses it.
    const std::vector<Case> cases {
        { 1.0, 1200, 600, 108, 3 },  { 1.0, 1200, 600, 106, 0 }, { 1.0, 1200, 600, 110, 0 },
        { 1.0, 1200, 75, 108, 3 },   { 1.0, 1200, 74, 108, 0 },  { 1.0, 1200, 1124, 108, 3 },
        { 1.0, 1200, 1125, 108, 0 }, { 1.5, 1200, 600, 113, 3 }, { 1.5, 1200, 600, 114, 3 },
        { 1.5, 1200, 600, 111, 0 },  { 1.5, 1200, 600, 116, 0 }, { 1.0, 600, 0, 108, 3 },
        { 1.0, 600, 599, 108, 3 },   { 1.0, 1200, 600, 250, 0 },
    };

    for (const auto& c : cases)
    {
        setScale (c.scale);
        window->setSize (c.width, 300);
        const auto image = paintWithMouseAt (offTheLogo);
        EXPECT_EQ (image.getPixelAt (c.x, c.y), slot (c.expectedSlot)) << "scale " << c.scale << ", width " << c.width << " at " << c.x << ", " << c.y;
    }
}

TEST_F (AboutWindowTest, VersionAndCreditSitAtTheEndsOfTheTextRow)
{
    EXPECT_STREQ (Components::AboutWindow::credit, "Created By Vornhide");

    // At scale 1 the text row is y 82.5..102.5 across the column x 75..1125.
    const auto image = paintWithMouseAt (offTheLogo);

    auto hasText = [&] (juce::Rectangle<int> area)
    {
        for (int y = area.getY(); y < area.getBottom(); ++y)
            for (int x = area.getX(); x < area.getRight(); ++x)
                if (image.getPixelAt (x, y) != slot (0))
                    return true;

        return false;
    };

    EXPECT_TRUE (hasText ({ 75, 82, 60, 21 }));     // "Version 126" starts at the left
    EXPECT_TRUE (hasText ({ 1065, 82, 60, 21 }));   // the credit ends at the right
    EXPECT_FALSE (hasText ({ 0, 82, 75, 21 }));     // nothing outside the column
    EXPECT_FALSE (hasText ({ 1125, 82, 75, 21 }));
    EXPECT_FALSE (hasText ({ 350, 104, 500, 3 }));  // nor between text row and separator
}

TEST_F (AboutWindowTest, ThePageSaysWhatAClickDoes)
{
    const juce::String hint (Components::AboutWindow::clickHint);
    EXPECT_TRUE (hint.contains ("manual"));
    EXPECT_TRUE (hint.contains ("close"));

    // At scale 1 the line lies below the separator, at y 119.5..139.5, and
    // the licence's under it, at y 139.5..159.5, centred in the column.
    const auto image = paintWithMouseAt (offTheLogo);
    int hintPainted = 0, licencePainted = 0, outside = 0;

    for (int y = 110; y < 300; ++y)
    {
        for (int x = 0; x < 1200; ++x)
        {
            if (image.getPixelAt (x, y) == slot (0))
                continue;

            const auto inColumn = x >= 75 && x < 1125;

            if (inColumn && y >= 119 && y < 139)
                ++hintPainted;
            else if (inColumn && y >= 139 && y < 161)
                ++licencePainted;
            else
                ++outside;
        }
    }

    EXPECT_GT (hintPainted, 100);
    EXPECT_GT (licencePainted, 100);
    EXPECT_EQ (outside, 0);
    EXPECT_TRUE (juce::String (Components::AboutWindow::licenceLine).contains ("General Public License, version 3 or later"));
}

TEST_F (AboutWindowTest, AClickActsOnWhatTheLastPaintShowed)
{
    struct Case
    {
        juce::Point<float> mouseAtPaint, mouseAtClick;
        bool guisync;
        bool opensManual, goesHome, hides;
    };

    const std::vector<Case> cases {
        { onTheLogo, onTheLogo, true, true, false, false },
        { onTheLogo, onTheLogo, false, true, false, false },
        // The mouse left the logo after the last paint: still the manual.
        { onTheLogo, offTheLogo, true, true, false, false },
        { offTheLogo, offTheLogo, true, false, true, false },
        { offTheLogo, offTheLogo, false, false, false, true },
        // The mouse reached the logo after the last paint: still a click elsewhere.
        { offTheLogo, onTheLogo, true, false, true, false },
    };

    for (const auto& c : cases)
    {
        opened.clear();
        wentHome = 0;
        window->setVisible (true);
        state->global->setSetting (state->global->guisync, c.guisync);

        paintWithMouseAt (c.mouseAtPaint);
        mouse = c.mouseAtClick;
        press();

        SCOPED_TRACE (juce::String ("paint ") + c.mouseAtPaint.toString() + ", click " + c.mouseAtClick.toString()
                      + ", guisync " + (c.guisync ? "on" : "off"));
        EXPECT_EQ (opened.size(), c.opensManual ? 1u : 0u);
        EXPECT_EQ (wentHome, c.goesHome ? 1 : 0);
        EXPECT_EQ (window->isVisible(), ! c.hides);
    }
}

TEST_F (AboutWindowTest, GuiSyncIsOnWhenNeverSet)
{
    paintWithMouseAt (offTheLogo);
    press();
    EXPECT_EQ (wentHome, 1);
    EXPECT_TRUE (window->isVisible()); // the editors hide their about pages themselves
}

TEST_F (AboutWindowTest, AClickOnTheLogoOpensTheManualItWrote)
{
    paintWithMouseAt (onTheLogo);
    press();

    ASSERT_EQ (opened.size(), 1u);
    EXPECT_EQ (opened[0], Cache::getDirectory().getChildFile ("Velarin Manual.html"));

    juce::MemoryBlock written;
    ASSERT_TRUE (opened[0].loadFileAsData (written));
    EXPECT_EQ (written, embeddedManual());
}

TEST_F (AboutWindowTest, WriteManualReplacesAnOlderCopy)
{
    const auto file = Cache::getDirectory().getChildFile ("Velarin Manual.html");
    ASSERT_TRUE (file.replaceWithText ("<html>the manual of an older version, and longer than you would think</html>"
                                       + juce::String::repeatedString ("-", 200000)));

    EXPECT_EQ (Components::AboutWindow::writeManual(), file);

    juce::MemoryBlock written;
    ASSERT_TRUE (file.loadFileAsData (written));
    EXPECT_EQ (written, embeddedManual());
}

TEST_F (AboutWindowTest, AManualThatCannotBeWrittenIsNotOpened)
{
    // A folder in the way of the file.
    ASSERT_TRUE (Cache::getDirectory().getChildFile ("Velarin Manual.html").getChildFile ("inside").createDirectory());

    EXPECT_EQ (Components::AboutWindow::writeManual(), juce::File());

    paintWithMouseAt (onTheLogo);
    press();
    EXPECT_TRUE (opened.empty());
    EXPECT_TRUE (window->isVisible());
    EXPECT_EQ (wentHome, 0);
}

TEST_F (AboutWindowTest, TheManualIsASelfContainedPage)
{
    const auto text = juce::String::createStringFromData (BinaryData::manual_html, BinaryData::manual_htmlSize);

    EXPECT_TRUE (text.startsWith ("<!DOCTYPE html>"));
    EXPECT_TRUE (text.contains ("<style>"));
    EXPECT_TRUE (text.trimEnd().endsWith ("</html>"));

    // It opens from a local file, offline: nothing may reach out.
    for (const auto* outside : { "http:", "https:", "<script", "<link", "src=", "@import", "url(" })
        EXPECT_FALSE (text.containsIgnoreCase (outside)) << outside;

    // Every link inside the page leads to an anchor that exists.
    for (auto rest = text; rest.contains ("href=\"");)
    {
        rest = rest.fromFirstOccurrenceOf ("href=\"", false, false);
        const auto target = rest.upToFirstOccurrenceOf ("\"", false, false);
        ASSERT_TRUE (target.startsWith ("#")) << target;
        EXPECT_TRUE (text.contains ("id=\"" + target.substring (1) + "\"")) << target;
    }
}
