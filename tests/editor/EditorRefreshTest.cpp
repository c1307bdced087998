// SPDX-License-Identifier: GPL-3.0-or-later
// The editor on the (virtual) display, in a window whose look and feel sees
// every region the window paints: what a frame repaints, and that the window
// then shows what a whole repaint would.

#include "editor/PluginEditor.h"
#include "plugin/PluginProcessor.h"
#include "services/Callbacks.h"

#include "support/Eventually.h"
#include "support/StateFixture.h"

#include <gtest/gtest.h>

#include <functional>

namespace
{
/** The framework's renderer, which copies what it painted into shown when
    the paint is done (the repaint manager reuses its image for the next one). */
class CopyingRenderer : public juce::LowLevelGraphicsSoftwareRenderer
{
public:
    CopyingRenderer (const juce::Image& imageToUse, juce::Point<int> originToUse, const juce::RectangleList<int>& clip,
                     juce::Image& shownPicture)
        : juce::LowLevelGraphicsSoftwareRenderer (imageToUse, originToUse, clip),
          image (imageToUse), origin (originToUse), region (clip), shown (shownPicture)
    {
    }

    ~CopyingRenderer() override
    {
        for (auto r : region)
            for (int y = r.getY(); y < r.getBottom(); ++y)
                for (int x = r.getX(); x < r.getRight(); ++x)
                    if (shown.getBounds().contains (x - origin.x, y - origin.y))
                        shown.setPixelAt (x - origin.x, y - origin.y, image.getPixelAt (x, y).withAlpha (1.0f));
    }

private:
    juce::Image image;
    juce::Point<int> origin;
    juce::RectangleList<int> region;
    juce::Image& shown;
};

/** The look and feel of the window: the repaint manager asks it for the
    context of every paint, with exactly the region being painted. It keeps
    the sum of their areas, their union, and a copy of what the window shows. */
class CountingLookAndFeel : public juce::LookAndFeel_V4
{
public:
    std::unique_ptr<juce::LowLevelGraphicsContext> createGraphicsContext (const juce::Image& image, juce::Point<int> origin,
                                                                          const juce::RectangleList<int>& initialClip) override
    {
        for (auto r : initialClip)
        {
            area += static_cast<juce::int64> (r.getWidth()) * r.getHeight();
            region.add (r - origin);
        }

        return std::make_unique<CopyingRenderer> (image, origin, initialClip, shown);
    }

    void reset()
    {
        area = 0;
        region.clear();
    }

    juce::int64 area = 0;
    juce::RectangleList<int> region;

    /** What the window shows: each paint's renderer copies its region in as it ends. */
    juce::Image shown { juce::Image::ARGB, 2400, 800, true };
};

/** The host's window: the editor at its top left, the window as large as it. */
class HostWindow : public juce::Component
{
public:
    void childBoundsChanged (juce::Component* child) override { setSize (child->getWidth(), child->getHeight()); }
    void paint (juce::Graphics& g) override { g.fillAll (juce::Colours::black); }
};

class EditorRefreshTest : public FreshUserFolder
{
protected:
    void SetUp() override
    {
        FreshUserFolder::SetUp();
        processor = std::make_unique<VelarinAudioProcessor> (VelarinAudioProcessorEditor::create);
        open();
    }

    void TearDown() override
    {
        close();
        processor.reset();
        FreshUserFolder::TearDown();
    }

    void open()
    {
        editor.reset (dynamic_cast<VelarinAudioProcessorEditor*> (processor->createEditor()));
        window.setLookAndFeel (&counting);
        window.addAndMakeVisible (*editor);
        window.setSize (editor->getWidth(), editor->getHeight());

        // Away from where the pointer rests on the virtual screen.
        window.setTopLeftPosition (40, 700);
        window.addToDesktop (0);
        window.setVisible (true);
        settle();
    }

    void close()
    {
        window.removeFromDesktop();
        window.removeAllChildren();
        editor.reset();
        window.setLookAndFeel (nullptr);
    }

    /** Lets the window show itself, then forgets what it painted so far. */
    void settle()
    {
        pump (400);
        counting.reset();
    }

    /** Pixels in which the window differs from a whole repaint of the editor;
        differingArea is where they are. The renderer places a path's edges
        after moving it to where the paint's image begins, in floats, so an
        anti-aliased diagonal (the corner resizer's) may come out a few levels
        apart in a small repaint and a whole one; stale content is further off. */
    int differencesFromWholeRepaint()
    {
        constexpr int tolerance = 6;
        juce::MessageManager::getInstance()->runDispatchLoopUntil (20);
        const auto whole = editor->createComponentSnapshot (editor->getLocalBounds(), true, 1.0f).convertedToFormat (juce::Image::ARGB);
        int count = 0;
        differingArea = {};
        firstDifferences.clear();

        for (int y = 0; y < whole.getHeight(); ++y)
        {
            for (int x = 0; x < whole.getWidth(); ++x)
            {
                const auto a = whole.getPixelAt (x, y), e = counting.shown.getPixelAt (x, y);
                const auto distance = juce::jmax (std::abs (a.getRed() - e.getRed()), std::abs (a.getGreen() - e.getGreen()),
                                                  std::abs (a.getBlue() - e.getBlue()));

                if (distance > tolerance)
                {
                    if (count < 6)
                        firstDifferences << juce::Point<int> (x, y).toString() << ": " << a.toDisplayString (false) << " / " << e.toDisplayString (false) << "; ";

                    differingArea = count++ == 0 ? juce::Rectangle<int> (x, y, 1, 1)
                                                 : differingArea.getUnion ({ x, y, 1, 1 });
                }
            }
        }

        return count;
    }

    juce::Rectangle<int> differingArea;
    juce::String firstDifferences;

    /** Whether every region painted lies within allowed (editor coordinates). */
    bool paintedOnlyWithin (const juce::RectangleList<int>& allowed) const
    {
        for (auto r : counting.region)
        {
            juce::RectangleList<int> outside (r);
            outside.subtract (allowed);

            if (! outside.isEmpty())
                return false;
        }

        return true;
    }

    CountingLookAndFeel counting;
    HostWindow window;
    std::unique_ptr<VelarinAudioProcessor> processor;
    std::unique_ptr<VelarinAudioProcessorEditor> editor;
};
} // namespace

TEST_F (EditorRefreshTest, AStoppedTransportWithNothingChangingPaintsNothing)
{
    pump (500);
    EXPECT_EQ (counting.area, 0);
    EXPECT_EQ (differencesFromWholeRepaint(), 0) << "within " << differingArea.toString() << ", " << firstDifferences;
}

TEST_F (EditorRefreshTest, AnEditorWithNothingToShowRestsWhileTheSongStands)
{
    using Editor = VelarinAudioProcessorEditor;
    const auto tickPeriod = [this] { return editor->getTickPeriodMs(); };

    EXPECT_TRUE (eventually ([&] { return tickPeriod() == Editor::restTickMs; }));

    processor->dawInfo.isPlaying = true;
    EXPECT_TRUE (eventually ([&] { return tickPeriod() == Editor::activeTickMs; }));

    processor->dawInfo.isPlaying = false;
    EXPECT_TRUE (eventually ([&] { return tickPeriod() == Editor::restTickMs; }));

    // A change that no event told wakes it too.
    processor->dawInfo.inputLevel = 0.5f;
    EXPECT_TRUE (eventually ([&] { return tickPeriod() == Editor::activeTickMs; }));
}

TEST_F (EditorRefreshTest, AMovingLevelRepaintsOnlyItsMeterStrip)
{
    for (const bool input : { true, false })
    {
        SCOPED_TRACE (input ? "input" : "output");
        counting.reset();
        (input ? processor->dawInfo.inputLevel : processor->dawInfo.outputLevel) = input ? 0.6f : 0.3f;
        pump (150);

        EXPECT_GT (counting.area, 0);
        EXPECT_TRUE (paintedOnlyWithin (editor->getMeterStrip (input)));
        EXPECT_EQ (differencesFromWholeRepaint(), 0) << "within " << differingArea.toString() << ", " << firstDifferences;
    }
}

TEST_F (EditorRefreshTest, AMovingPositionRepaintsOnlyTheMarkersOldAndNewColumns)
{
    auto& marker = editor->mainWindow.positionMarker;
    auto& position = processor->dawInfo.globalInfo->position;
    const auto total = marker.totalBars;
    ASSERT_GT (total, 0);

    for (const auto bars : { 3.0, 3.25, 17.5, 0.0 })
    {
        SCOPED_TRACE (bars);
        const auto before = position.load();
        counting.reset();
        position = bars;
        pump (150);

        juce::RectangleList<int> columns (editor->getLocalArea (&marker, marker.getColumns (before, total)));
        columns.add (editor->getLocalArea (&marker, marker.getColumns (bars, total)));

        EXPECT_GT (counting.area, 0);
        EXPECT_TRUE (paintedOnlyWithin (columns)) << counting.region.getBounds().toString() << " beyond " << columns.getBounds().toString();
        EXPECT_EQ (differencesFromWholeRepaint(), 0) << "within " << differingArea.toString() << ", " << firstDifferences;
    }
}

TEST_F (EditorRefreshTest, ANewPlayingTimeRepaintsOnlyItsText)
{
    auto& bar = editor->rightBar;
    const auto text = editor->getLocalArea (&bar, bar.getTimeArea().getSmallestIntegerContainer().expanded (2));

    processor->dawInfo.bpm = 90.0;
    pump (150);
    EXPECT_GT (counting.area, 0);
    EXPECT_TRUE (paintedOnlyWithin (text));
    EXPECT_EQ (differencesFromWholeRepaint(), 0) << "within " << differingArea.toString() << ", " << firstDifferences;

    // A tempo that leaves the text as it is paints nothing.
    counting.reset();
    processor->dawInfo.bpm = 90.0001;
    pump (150);
    EXPECT_EQ (counting.area, 0);
}

TEST_F (EditorRefreshTest, ANewTrackNameRepaintsOnlyItsStrip)
{
    auto& main = editor->mainWindow;
    const auto strip = editor->getLocalArea (&main, main.getTrackNameArea().expanded (4));

    for (const auto* name : { "Bass", "Lead vocals", "" })
    {
        SCOPED_TRACE (name);
        counting.reset();
        juce::AudioProcessor::TrackProperties properties;
        properties.name = name;
        processor->updateTrackProperties (properties);
        pump (150);

        EXPECT_GT (counting.area, 0);
        EXPECT_TRUE (paintedOnlyWithin (strip));
        EXPECT_EQ (differencesFromWholeRepaint(), 0) << "within " << differingArea.toString() << ", " << firstDifferences;
    }
}

TEST_F (EditorRefreshTest, EveryOutsideChangeShowsAsAWholeRepaintWouldShowIt)
{
    // A project of this instance as the host keeps it: the verse muted, the hue turned.
    juce::MemoryBlock project;
    {
        VelarinAudioProcessor other;
        auto mask = other.state.local.getMuteMask (Block::Type::Verse);
        mask.muted = true;
        other.state.local.setMuteMask (Block::Type::Verse, mask);
        other.state.local.hue = 0.375f;
        other.getStateInformation (project);
    }

    VelarinAudioProcessor second { VelarinAudioProcessorEditor::create };
    std::unique_ptr<VelarinAudioProcessorEditor> secondEditor (dynamic_cast<VelarinAudioProcessorEditor*> (second.createEditor()));
    auto& state = processor->state;
    auto& global = state.global.get();

    struct Case
    {
        const char* name;
        std::function<void()> change;
        bool paints = true;
    };

    const std::vector<Case> cases {
        { "the host restores the project", [&] { processor->setStateInformation (project.getData(), static_cast<int> (project.getSize())); } },
        { "another editor mutes its own instance", [&] { secondEditor->mainWindow.findBlockComponent (0)->setMuted (true); }, false },
        { "another editor inserts a block", [&] { second.state.insertBlock (Block::Type::Break, 1); } },
        { "undo", [&] { state.undo(); } },
        { "the hue turns without an event", [&] { state.local.hue = 0.625f; state.local.theme.applyHue (0.625f); } },
        { "the base colours", [&] { state.local.theme.useBaseColours = true; } },
        { "the theme", [&] { state.setTheme (Themes::Modern()); } },
        { "the scale from the menu", [&] { global.setSetting (global.scale, 1.25); global.callbacks.trigger (Callbacks::Global::resize); } },
        { "the scale from another process", [&] { global.setSetting (global.scale, 1.0); } },
        { "collapsed", [&] { editor->rightBar.toggleCollapsed(); } },
        { "expanded", [&] { editor->rightBar.toggleCollapsed(); } },
        { "a label hovered in the row", [&] { state.local.hovering = true; } },
        { "a menu open", [&] { state.local.popupOpen = true; } },
        { "unsaved changes", [&] { global.current.modified = ! global.current.modified; } },
        { "a message arrives", [&] { global.network.receiveReply ("news"); } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        counting.reset();
        c.change();
        pump (250);

        if (c.paints)
        {
            EXPECT_GT (counting.area, 0);
        }

        EXPECT_EQ (differencesFromWholeRepaint(), 0) << "within " << differingArea.toString() << ", " << firstDifferences;
    }
}
