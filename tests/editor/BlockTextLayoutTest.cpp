// SPDX-License-Identifier: GPL-3.0-or-later
#include "BlockFixture.h"
#include "editor/BlockTextLayout.h"
#include "editor/Fonts.h"
#include "support/ColourChecks.h"

#include <cstdlib>

namespace Layout = BlockTextLayout;

namespace
{
const juce::String ellipsis { juce::CharPointer_UTF8 ("\xe2\x80\xa6") };

juce::Font nameFont (float s)   { return Fonts::regular().withHeight (16.0f * s); }
juce::Font numberFont (float s) { return Fonts::bold().withHeight (16.0f * s); }

/** The text area of a label strip at scale s, as a block of the row lays it
    out: 40 s high expanded; collapsed, the row's 40 s less its margins. */
juce::Rectangle<int> labelTextArea (int width, float s, bool collapsed)
{
    const auto height = collapsed ? DisplayScale::pixels (40.0, s) - 8 : DisplayScale::pixels (40.0, s);
    return juce::Rectangle<int> (0, 0, width, height).reduced (DisplayScale::pixels (4.0, s));
}

/** What a shown name may be: the whole name, or a prefix of it ending in an ellipsis. */
::testing::AssertionResult isWholeOrEllipsised (const juce::String& shown, const juce::String& name)
{
    if (shown == name)
        return ::testing::AssertionSuccess();

    if (shown.endsWith (ellipsis))
    {
        const auto prefix = shown.dropLastCharacters (ellipsis.length());

        if (prefix.isNotEmpty() && name.startsWith (prefix) && prefix.length() < name.length())
            return ::testing::AssertionSuccess();
    }

    return ::testing::AssertionFailure() << "\"" << shown << "\" misquotes \"" << name << "\"";
}
} // namespace

//==============================================================================
TEST (BlockTextLayout, NumbersAreWholeNamesEllipsisedAndNothingOverlaps)
{
    const juce::StringArray names { "Buildup", "Build", "Drop 12", "Air", "Lead-in/Transitional Phrase", "Outro/Fade Out 3" };
    const juce::StringArray numbers { "9", "19", "231", "1025" };
    const int widths[] = { 3, 8, 14, 20, 26, 34, 44, 56, 72, 100, 160, 260 };

    for (const auto s : { 0.75f, 1.0f, 1.5f })
    {
        for (const auto collapsed : { false, true })
        {
            for (const auto place : { Layout::NumberPlace::bottomRight, Layout::NumberPlace::bottomCentre })
            {
                for (const auto width : widths)
                {
                    const auto area = labelTextArea (width, s, collapsed);
                    const auto gap = DisplayScale::pixels (4.0, s);

                    for (const auto& name : names)
                    {
                        for (const auto& number : numbers)
                        {
                            SCOPED_TRACE (juce::String ("scale ") + juce::String (s) + (collapsed ? ", collapsed" : ", expanded")
                                          + (place == Layout::NumberPlace::bottomRight ? ", right" : ", centre") + ", width "
                                          + juce::String (width) + ", \"" + name + "\", " + number);

                            const auto l = Layout::label (area, name, nameFont (s), number, numberFont (s), place, gap);
                            const auto nameWidth = Layout::widthOf (name, nameFont (s));
                            const auto numberWidth = Layout::widthOf (number, numberFont (s));

                            // A number is whole or absent, and absent only when it
                            // cannot fit: expanded it has a line of its own.
                            if (l.number.isShown())
                            {
                                EXPECT_EQ (l.number.text, number);
                            }
                            else if (! collapsed)
                            {
                                EXPECT_GT (numberWidth, area.getWidth());
                            }

                            // A name is whole or ends in an ellipsis, so that it never
                            // reads as another name ("Buildup" as "Build"); it is absent
                            // only when not even its first letter fits.
                            if (l.name.isShown())
                            {
                                EXPECT_TRUE (isWholeOrEllipsised (l.name.text, name));
                            }
                            else
                            {
                                EXPECT_GT (Layout::widthOf (name.substring (0, 1) + ellipsis, nameFont (s)), area.getWidth());
                            }

                            // Collapsed, both stand whole side by side wherever they fit.
                            if (collapsed && nameWidth + gap + numberWidth <= area.getWidth())
                            {
                                EXPECT_EQ (l.name.text, name);
                                EXPECT_EQ (l.number.text, number);
                            }

                            if (! collapsed && nameWidth <= area.getWidth())
                            {
                                EXPECT_EQ (l.name.text, name);
                            }

                            // Each text has room for itself inside the strip, and
                            // the two never share a pixel.
                            for (const auto* p : { &l.name, &l.number })
                            {
                                if (! p->isShown())
                                    continue;

                                EXPECT_TRUE (area.contains (p->area)) << p->area.toString() << " in " << area.toString();
                                const auto font = p == &l.name ? nameFont (s) : numberFont (s);
                                EXPECT_EQ (p->area.getWidth(), Layout::widthOf (p->text, font));
                                EXPECT_GE ((float) p->area.getHeight() + 1.0f, font.getHeight());
                            }

                            if (l.name.isShown() && l.number.isShown())
                            {
                                EXPECT_FALSE (l.name.area.intersects (l.number.area))
                                    << l.name.area.toString() << " and " << l.number.area.toString();
                            }
                        }
                    }
                }
            }
        }
    }
}

TEST (BlockTextLayout, OnOneLineTheNameKeepsThreeLettersBeforeTheNumberGivesWay)
{
    const auto s = 1.0f;
    const auto gap = 4;
    const auto nameW = [] (const juce::String& t) { return Layout::widthOf (t, nameFont (1.0f)); };
    const auto numberW = Layout::widthOf ("19", numberFont (s));
    const auto line = [&] (int width) { return Layout::label ({ 0, 0, width, 16 }, "Buildup", nameFont (s), "19", numberFont (s),
                                                              Layout::NumberPlace::bottomRight, gap); };

    struct Case
    {
        const char* what;
        int width;
        juce::String name, number; // name "*": shortened to the full width, longer than "Bui…"
    };

    const auto threeLetters = nameW ("Bui" + ellipsis) + gap + numberW;
    const Case cases[] = {
        { "both whole", nameW ("Buildup") + gap + numberW, "Buildup", "19" },
        { "the name shortened beside the number", threeLetters, "Bui" + ellipsis, "19" },
        { "too narrow for three letters and the number", threeLetters - 1, "*", "" },
        { "the name alone, shortened to a letter", nameW ("B" + ellipsis), "B" + ellipsis, "" },
        { "the number alone", numberW, "", "19" },
        { "nothing", numberW - 1, "", "" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        const auto l = line (c.width);
        EXPECT_EQ (l.number.text, c.number);

        if (c.name == "*")
        {
            EXPECT_TRUE (isWholeOrEllipsised (l.name.text, "Buildup"));
            EXPECT_GT (l.name.text.length(), 4);
        }
        else
        {
            EXPECT_EQ (l.name.text, c.name);
        }
    }
}

TEST (BlockTextLayout, TheEdgeValueBreaksIntoLinesRatherThanBeCut)
{
    const auto font = Fonts::regular().withHeight (16.0f);
    const juce::Point<int> padding { 4, 2 };
    const auto roomFor = [&] (const juce::String& t) { return Layout::widthOf (t, font) + 2 * padding.x; };

    struct Case
    {
        juce::String value;
        int bars, width;
        const char* lines; // "|" between lines
    };

    const Case cases[] = {
        { "2.25", 16, 200, "2.25 / 16" },
        { "2.25", 16, roomFor ("2.25 / 16"), "2.25 / 16" },
        { "2.25", 16, roomFor ("2.25 / 16") - 1, "2.25|/ 16" },
        { "2.25", 16, roomFor ("2.25") - 1, "" },
        { "3", 16, roomFor ("/ 16"), "3|/ 16" },
        { "3", 16, roomFor ("/ 16") - 1, "3" },
        { "3", 16, roomFor ("3") - 1, "" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.value + " of " + juce::String (c.bars) + " in " + juce::String (c.width));
        const juce::Rectangle<int> area { 10, 0, c.width, 140 };
        const auto v = Layout::edgeValue (area, c.value, c.bars, font, padding);
        EXPECT_EQ (v.lines.joinIntoString ("|"), c.lines);

        if (v.isShown())
        {
            EXPECT_TRUE (area.contains (v.box));
            EXPECT_LE (std::abs (v.box.getCentreX() - area.getCentreX()), 1);
            EXPECT_EQ (v.box.getCentreY(), area.getCentreY());
            EXPECT_EQ (v.box.getHeight(), v.lines.size() * v.lineHeight + 2 * padding.y);
        }
    }

    // A strip too low for two lines keeps the value alone.
    EXPECT_EQ (Layout::edgeValue ({ 0, 0, roomFor ("2.25"), 30 }, "2.25", 16, font, padding).lines.joinIntoString ("|"), "2.25");
}

//==============================================================================
// The label as a block paints it: the texts stand where the layout puts them,
// and the help text covers the name as drawn.
namespace
{
class BlockLabelTest : public BlockFixture
{
protected:
    void SetUp() override
    {
        BlockFixture::SetUp();
        // A Buildup of 4 bars after two Drops of 8: the next block starts at bar 21.
        load ({ T::Chorus, T::Chorus, T::PreChorus }, Genre::EDMHouseElectronic);
    }

    /** The pixels of the label strip's text: those that differ from the strip's colour. */
    static juce::RectangleList<int> inkOf (const juce::Image& image, juce::Rectangle<int> strip, juce::Colour background)
    {
        juce::RectangleList<int> ink;
        const auto inside = strip.reduced (2); // the strip's outline is not text

        for (int y = inside.getY(); y < inside.getBottom(); ++y)
            for (int x = inside.getX(); x < inside.getRight(); ++x)
                if (! near (image.getPixelAt (x, y), background, 40))
                    ink.addWithoutMerging ({ x, y, 1, 1 });

        return ink;
    }
};
} // namespace

TEST_F (BlockLabelTest, NarrowLabelsDrawOnlyWhatTheLayoutPlaces)
{
    auto& buildup = block (2);
    ASSERT_EQ (buildup.getInfo().name, "Buildup");

    for (const auto collapsed : { false, true })
    {
        state->local.collapsed = collapsed;
        state->local.callbacks.trigger (Callbacks::Local::collapsed);

        for (const auto w : { 16, 30, 44, 60, 90, 200 })
        {
            SCOPED_TRACE (juce::String (collapsed ? "collapsed" : "expanded") + ", width " + juce::String (w));
            buildup.setBounds (0, 0, w, collapsed ? 32 : height);

            const auto l = buildup.getLabelLayout();
            EXPECT_TRUE (! l.number.isShown() || l.number.text == "21");
            EXPECT_TRUE (! l.name.isShown() || isWholeOrEllipsised (l.name.text, "Buildup"));
            EXPECT_EQ (buildup.description.getBounds(), l.name.area) << "the help text covers the name";

            const auto image = buildup.createComponentSnapshot (buildup.getLocalBounds(), true, 1.0f);
            const auto ink = inkOf (image, buildup.getLabelArea(), slot (8));

            // Every pixel of text lies in the name's or the number's place (a
            // pixel of anti-aliasing aside), and each text placed is drawn.
            juce::RectangleList<int> placed;

            for (const auto* p : { &l.name, &l.number })
                if (p->isShown())
                    placed.add (p->area.expanded (1));

            auto outside = ink;
            outside.subtract (placed);
            EXPECT_TRUE (outside.isEmpty()) << "text drawn at " << outside.getBounds().toString();

            // And each reads as placed: its pixels are those of its text alone
            // on the strip ("Bui…", not a cut "Buil").
            for (const auto* p : { &l.name, &l.number })
            {
                if (! p->isShown())
                    continue;

                const auto font = p == &l.name ? nameFont (1.0f) : numberFont (1.0f);
                juce::Image expected (juce::Image::ARGB, w, buildup.getHeight(), true);
                {
                    juce::Graphics g (expected);
                    g.fillAll (slot (8));
                    g.setColour (slot (3));
                    g.setFont (font);
                    g.drawText (p->text, p->area, juce::Justification::centredLeft, false);
                }

                auto differing = 0;

                for (int y = p->area.getY(); y < p->area.getBottom(); ++y)
                    for (int x = p->area.getX(); x < p->area.getRight(); ++x)
                        differing += near (image.getPixelAt (x, y), expected.getPixelAt (x, y), 8) ? 0 : 1;

                EXPECT_EQ (differing, 0) << "\"" << p->text << "\" is not what is drawn";
            }
        }
    }
}
