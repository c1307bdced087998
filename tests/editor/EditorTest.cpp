// SPDX-License-Identifier: GPL-3.0-or-later
#include "editor/PluginEditor.h"
#include "plugin/PluginProcessor.h"
#include "services/Callbacks.h"

#include "EditorSnapshot.h"

#include "support/StateFixture.h"

#include <gtest/gtest.h>

namespace
{
class EditorTest : public FreshUserFolder
{
protected:
    // Wraps the processor's editor in a unique_ptr that owns it. The dynamic_cast yields null when
    // createEditor returns something other than a VelarinAudioProcessorEditor, so callers get an
    // empty pointer rather than a wrong type; the first test asserts against that.
    static std::unique_ptr<VelarinAudioProcessorEditor> editorFor (VelarinAudioProcessor& processor)
    {
        return std::unique_ptr<VelarinAudioProcessorEditor> (
            dynamic_cast<VelarinAudioProcessorEditor*> (processor.createEditor()));
    }

    // Lets the editors' 16 ms timers run until done() holds, for at most five seconds.
    template <typename Condition>
    static bool pumpUntil (Condition done)
    {
        // Checks done() before every round, so a condition that already holds costs no waiting;
        // 500 rounds of 10 ms bound the wait at about five seconds.
        for (int i = 0; i < 500 && ! done(); ++i)
            juce::MessageManager::getInstance()->runDispatchLoopUntil (10);

        // Asks once more after the loop, so the result reflects the state after the last round
        // even when the rounds ran out.
        return done();
    }
};
} // namespace

// Two processors share one global state, and the editor width kept there is what a newly opened
// editor starts from.
TEST_F (EditorTest, OpensAtTheSharedWidth)
{
    VelarinAudioProcessor first { VelarinAudioProcessorEditor::create }, second { VelarinAudioProcessorEditor::create };
    auto firstEditor = editorFor (first);
    ASSERT_NE (firstEditor, nullptr);
    // At scale 1 the editor opens at 1150 by 180.
    EXPECT_EQ (firstEditor->getBounds(), juce::Rectangle<int> (0, 0, 1150, 180));

    firstEditor->setSize (1400, 180);
    // Resizing one editor writes the new width into the shared global state, as a float.
    EXPECT_EQ (first.state.global->editorWidth, 1400.0f);

    auto secondEditor = editorFor (second);
    // The second editor is opened only after the resize, so it reads 1400 from the shared width.
    EXPECT_EQ (secondEditor->getWidth(), 1400);
}

TEST_F (EditorTest, SizeFollowsTheScaleWithinLimits)
{
    VelarinAudioProcessor processor { VelarinAudioProcessorEditor::create };
    // The scale is set before the editor exists, so the editor's first size already follows it.
    processor.state.global->setSetting (processor.state.global->scale, 1.25);
    auto editor = editorFor (processor);

    // 1150 × 1.25 = 1437.5, which ends up as 1437 wide; 180 × 1.25 = 225 high.
    EXPECT_EQ (editor->getBounds(), juce::Rectangle<int> (0, 0, 1437, 225));

    auto* constrainer = editor->getConstrainer();
    ASSERT_NE (constrainer, nullptr);
    EXPECT_EQ (constrainer->getMinimumWidth(), 1437);
    // The width may grow to 5000, while the height's minimum and maximum are both 225, so only the
    // width can be dragged.
    EXPECT_EQ (constrainer->getMaximumWidth(), 5000);
    EXPECT_EQ (constrainer->getMinimumHeight(), 225);
    EXPECT_EQ (constrainer->getMaximumHeight(), 225);

    // setSize alone lets the editor go past the limit; setSizeConstraints then applies the
    // constrainer again and brings 6000 back to 5000.
    editor->setSize (6000, 225);
    editor->setSizeConstraints();
    EXPECT_EQ (editor->getWidth(), 5000);
}

TEST_F (EditorTest, AStoredScaleOutsideTheMenuOpensClampedButConstrainsAsStored)
{
    VelarinAudioProcessor processor { VelarinAudioProcessorEditor::create };
    // 2.0 is the stored value; the expected 2300 by 360 is 1150 × 2 by 180 × 2.
    processor.state.global->setSetting (processor.state.global->scale, 2.0);
    auto editor = editorFor (processor);

    // Opened at 1.5, then the constraints of 2.0 take over.
    EXPECT_EQ (editor->getBounds(), juce::Rectangle<int> (0, 0, 2300, 360));
}

TEST_F (EditorTest, ExpandedAndCollapsedLayouts)
{
    VelarinAudioProcessor processor { VelarinAudioProcessorEditor::create };
    auto editor = editorFor (processor);

    // Expanded: 40-wide bars on both sides, a 40-high top bar between them, and the main window
    // below it (1150 − 2 × 40 = 1070 wide, 180 − 40 = 140 high). The two overlay windows cover the
    // whole editor but start hidden.
    EXPECT_EQ (editor->leftBar.getBounds(), juce::Rectangle<int> (0, 0, 40, 180));
    EXPECT_EQ (editor->rightBar.getBounds(), juce::Rectangle<int> (1110, 0, 40, 180));
    EXPECT_EQ (editor->mainWindow.getBounds(), juce::Rectangle<int> (40, 40, 1070, 140));
    EXPECT_EQ (editor->topBar.getBounds(), juce::Rectangle<int> (40, 0, 1070, 40));
    EXPECT_TRUE (editor->topBar.isVisible());
    EXPECT_EQ (editor->confirmationWindow.getBounds(), juce::Rectangle<int> (0, 0, 1150, 180));
    EXPECT_EQ (editor->aboutWindow.getBounds(), juce::Rectangle<int> (0, 0, 1150, 180));
    EXPECT_FALSE (editor->aboutWindow.isVisible());
    EXPECT_FALSE (editor->confirmationWindow.isVisible());

    // The flag is written straight into the state, which does not change the layout by itself, so
    // setSizeConstraints is called by hand to apply it.
    processor.state.local.collapsed = true;
    editor->setSizeConstraints();
    // Collapsed, the editor is 40 high; the top bar keeps its width at zero height, and the main
    // window takes the 40 rows.
    EXPECT_EQ (editor->getHeight(), 40);
    EXPECT_EQ (editor->mainWindow.getBounds(), juce::Rectangle<int> (40, 0, 1070, 40));
    EXPECT_EQ (editor->topBar.getBounds(), juce::Rectangle<int> (40, 0, 1070, 0));
}

TEST_F (EditorTest, OpenEditorsCollapseTogether)
{
    VelarinAudioProcessor first { VelarinAudioProcessorEditor::create }, second { VelarinAudioProcessorEditor::create };
    auto firstEditor = editorFor (first);
    auto secondEditor = editorFor (second);

    // The other editor follows asynchronously, so the test polls until both heights reach 40
    // instead of checking at once.
    firstEditor->rightBar.toggleCollapsed();
    EXPECT_TRUE (pumpUntil ([&] { return firstEditor->getHeight() == 40 && secondEditor->getHeight() == 40; }));
    EXPECT_TRUE (second.state.local.collapsed);

    // Without "guisync" only the clicked editor moves.
    first.state.global->setSetting (first.state.global->guisync, false);
    // With guisync off, the second toggle expands only the first editor; the second stays
    // collapsed.
    firstEditor->rightBar.toggleCollapsed();
    EXPECT_TRUE (pumpUntil ([&] { return firstEditor->getHeight() == 180; }));
    juce::MessageManager::getInstance()->runDispatchLoopUntil (50); // time for a wrong move of the other

    EXPECT_FALSE (first.state.local.collapsed);
    EXPECT_TRUE (second.state.local.collapsed);
    EXPECT_EQ (firstEditor->getHeight(), 180);
    EXPECT_EQ (secondEditor->getHeight(), 40);
}

// The tooltip window is one shared object; it takes the look and feel of the editor opened last
// and passes on to the next one still open when that editor goes.
TEST_F (EditorTest, TheTooltipWindowPassesToAnotherOpenEditor)
{
    VelarinAudioProcessor first { VelarinAudioProcessorEditor::create }, second { VelarinAudioProcessorEditor::create };
    auto firstEditor = editorFor (first);
    auto secondEditor = editorFor (second);

    EXPECT_EQ (&firstEditor->tooltipWindow->getLookAndFeel(), &secondEditor->lookAndFeel);

    secondEditor.reset();
    EXPECT_EQ (&firstEditor->tooltipWindow->getLookAndFeel(), &firstEditor->lookAndFeel);

    // Holding a SharedResourcePointer keeps the shared tooltip alive after the last editor is
    // destroyed, so its fallback to the default look and feel can be observed.
    juce::SharedResourcePointer<juce::TooltipWindow> tooltip; // keeps it alive to look at
    firstEditor.reset();
    EXPECT_EQ (&tooltip->getLookAndFeel(), &juce::LookAndFeel::getDefaultLookAndFeel());
}

TEST_F (EditorTest, LevelMetersRunUpTheEdges)
{
    EditorSnapshot::Options options;
    options.inputLevel = 1.0f;
    options.outputLevel = 0.5f;
    const auto image = EditorSnapshot::render (options);
    // The expected meter colour is the one the normal theme holds at this index.
    const auto meter = Themes::Normal().getColour (26);

    // Edges are anti-aliased: a pixel counts as meter-coloured within a few units.
    const auto isMeter = [&meter] (juce::Colour c)
    {
        // Each channel may differ by up to 4 units, so partly covered edge pixels still count.
        return std::abs (c.getRed() - meter.getRed()) <= 4 && std::abs (c.getGreen() - meter.getGreen()) <= 4
            && std::abs (c.getBlue() - meter.getBlue()) <= 4;
    };

    // With a full input level, the left edge is meter-coloured near the top. At y 170 only columns
    // 0 and 1 are, which makes the strip two pixels wide.
    EXPECT_TRUE (isMeter (image.getPixelAt (0, 5)));
    EXPECT_TRUE (isMeter (image.getPixelAt (1, 170)));
    EXPECT_FALSE (isMeter (image.getPixelAt (2, 170)));
    // The right strip shows the half output level: it is coloured near the bottom (y 170) but not
    // at y 60, in the upper part of the 180-high editor.
    EXPECT_TRUE (isMeter (image.getPixelAt (1149, 170)));
    EXPECT_FALSE (isMeter (image.getPixelAt (1149, 60)));
}

// meterViewers goes from 0 to 1 while the editor inside the block lives and back to 0 once it is
// destroyed.
TEST_F (EditorTest, AnEditorShowingMetersCountsAsAViewer)
{
    VelarinAudioProcessor processor { VelarinAudioProcessorEditor::create };
    EXPECT_EQ (processor.meterViewers.load(), 0);

    {
        auto editor = editorFor (processor);
        EXPECT_EQ (processor.meterViewers.load(), 1);
    }

    EXPECT_EQ (processor.meterViewers.load(), 0);
}

TEST_F (EditorTest, PageSwitchesReachEveryOpenEditor)
{
    VelarinAudioProcessor first { VelarinAudioProcessorEditor::create }, second { VelarinAudioProcessorEditor::create };
    auto firstEditor = editorFor (first);
    auto secondEditor = editorFor (second);
    auto& callbacks = first.state.global->callbacks;

    // The triggers go through the first instance's global callbacks and are checked without
    // pumping the message loop, so every open editor reacts synchronously.
    callbacks.trigger (Callbacks::Global::goToAbout);
    EXPECT_TRUE (firstEditor->aboutWindow.isVisible());
    EXPECT_TRUE (secondEditor->aboutWindow.isVisible());

    callbacks.trigger (Callbacks::Global::goToHome);
    EXPECT_FALSE (firstEditor->aboutWindow.isVisible());
    EXPECT_TRUE (firstEditor->leftBar.isVisible() && firstEditor->rightBar.isVisible());

    callbacks.trigger (Callbacks::Global::goToAbout);
    // Going to export from the about page hides the about window again.
    callbacks.trigger (Callbacks::Global::goToExport);
    EXPECT_FALSE (secondEditor->aboutWindow.isVisible());
}

TEST_F (EditorTest, SnapshotsShowTheCollapsedHeightAndThePlayPosition)
{
    EditorSnapshot::Options options;
    options.collapsed = true;
    options.scale = 1.5;
    // Scale 1.5 collapsed: 40 × 1.5 = 60 high, 1150 × 1.5 = 1725 wide.
    const auto collapsed = EditorSnapshot::render (options);
    EXPECT_EQ (collapsed.getHeight(), 60);
    EXPECT_EQ (collapsed.getWidth(), 1725);

    // At position 0 the marker's right half lies on the first column of the block row.
    const auto expanded = EditorSnapshot::render ({});
    // x 40 is the first column right of the 40-wide left bar; x 38 still lies inside the bar.
    EXPECT_EQ (expanded.getPixelAt (40, 100), juce::Colours::red);
    EXPECT_NE (expanded.getPixelAt (38, 100), juce::Colours::red);
}

namespace
{
/** How many pixels of the component's picture have exactly this colour. */
int pixelsOf (juce::Component& component, juce::Colour colour)
{
    // Snapshot at scale 1; pixels are compared exactly, so anti-aliased edge pixels that only come
    // near the colour are not counted.
    const auto image = component.createComponentSnapshot (component.getLocalBounds(), true, 1.0f);
    int count = 0;

    for (int y = 0; y < image.getHeight(); ++y)
        for (int x = 0; x < image.getWidth(); ++x)
            count += image.getPixelAt (x, y) == colour ? 1 : 0;

    return count;
}
} // namespace

TEST_F (EditorTest, AThemeChangeRecoloursTheIconsAtOnceWithoutAResize)
{
    VelarinAudioProcessor processor { VelarinAudioProcessorEditor::create };
    auto editor = editorFor (processor);
    auto& palette = editor->leftBar.paletteButton;

    // The icon at rest has one colour in both themes; under the mouse it has the theme's icon colour.
    palette.buttonState = Components::Button::hovered;
    // The two icon colours must differ, or the checks after the theme switch could not tell the
    // themes apart.
    const auto normalIcon = Themes::Normal().getColour (12), modernIcon = Themes::Modern().getColour (12);
    ASSERT_NE (normalIcon, modernIcon);
    ASSERT_GT (pixelsOf (palette, normalIcon), 0);

    // The bounds are kept to show that the icons recolour without any resize.
    const auto size = editor->getBounds();
    processor.state.setTheme (Themes::Modern());

    EXPECT_EQ (editor->getBounds(), size);
    EXPECT_GT (pixelsOf (palette, modernIcon), 0);
    EXPECT_EQ (pixelsOf (palette, normalIcon), 0);

    // The base colours, switched on at the palette itself, reach the icon too.
    editor->leftBar.paletteButton.onShiftClick();
    // After the shift-click the icon is back to the normal theme's colour, and none of the modern
    // one remains.
    EXPECT_GT (pixelsOf (palette, normalIcon), 0);
    EXPECT_EQ (pixelsOf (palette, modernIcon), 0);
}

TEST_F (EditorTest, PagesSwitchInThisEditorAloneWithoutGuiSync)
{
    VelarinAudioProcessor first { VelarinAudioProcessorEditor::create }, second { VelarinAudioProcessorEditor::create };
    auto firstEditor = editorFor (first);
    auto secondEditor = editorFor (second);
    auto& global = first.state.global.get();
    using Page = Components::Pages::Page;

    // With guisync off, page requests stay in the editor that makes them.
    global.setSetting (global.guisync, false);
    // The about window is shown by hand, so the test can check that a page switch hides it.
    firstEditor->aboutWindow.setVisible (true);

    // What prepares a page runs once per switch, before the page shows.
    int preparations = 0;
    // The preparation callback sees the left bar already hidden, so the bars are hidden before it
    // runs.
    firstEditor->pages.onShow (Page::share, [&]
    {
        ++preparations;
        EXPECT_FALSE (firstEditor->leftBar.isVisible());
    });

    firstEditor->pages.request (Page::share);
    EXPECT_EQ (preparations, 1);

    EXPECT_EQ (firstEditor->pages.getCurrentPage(), Page::share);
    EXPECT_FALSE (firstEditor->leftBar.isVisible() || firstEditor->rightBar.isVisible());
    EXPECT_FALSE (firstEditor->aboutWindow.isVisible());
    // The second editor neither moves nor hides its bars.
    EXPECT_EQ (secondEditor->pages.getCurrentPage(), Page::home);
    EXPECT_TRUE (secondEditor->leftBar.isVisible() && secondEditor->rightBar.isVisible());

    // With it on, a request reaches every open editor.
    global.setSetting (global.guisync, true);
    // A request from the second editor now moves the first one as well.
    secondEditor->pages.request (Page::import);
    EXPECT_EQ (firstEditor->pages.getCurrentPage(), Page::import);
    EXPECT_EQ (secondEditor->pages.getCurrentPage(), Page::import);
    EXPECT_FALSE (secondEditor->leftBar.isVisible());

    firstEditor->pages.request (Page::home);
    // Back on home, the bars of both editors are shown again.
    EXPECT_TRUE (firstEditor->leftBar.isVisible() && secondEditor->rightBar.isVisible());
}

TEST_F (EditorTest, ThePositionMarkerFollowsAnEditOfTheSongAtOnce)
{
    VelarinAudioProcessor processor { VelarinAudioProcessorEditor::create };
    auto editor = editorFor (processor);
    auto& marker = editor->mainWindow.positionMarker;
    const auto& song = processor.state.global->current;
    ASSERT_EQ (marker.totalBars, song.totalBars());

    // The marker's bar count follows an insert and a length change with no pumping in between.
    processor.state.insertBlock (Block::Type::Break, 0);
    EXPECT_EQ (marker.totalBars, song.totalBars());

    processor.state.setLength (Block::Type::Verse, Length::Thirtytwo);
    EXPECT_EQ (marker.totalBars, song.totalBars());
}

TEST_F (EditorTest, CtrlZUndoesAndCtrlShiftZRedoesTheLastEdit)
{
    VelarinAudioProcessor processor { VelarinAudioProcessorEditor::create };
    auto editor = editorFor (processor);
    const auto& blocks = processor.state.global->current.blocks;
    const auto count = blocks.size();

    // The editor asks for keyboard focus, so key presses can reach it.
    EXPECT_TRUE (editor->getWantsKeyboardFocus());
    processor.state.insertBlock (Block::Type::Air, 0);
    ASSERT_EQ (blocks.size(), count + 1);

    using Mods = juce::ModifierKeys;
    // Command-z (Ctrl on Windows and Linux) undoes the insert, and keyPressed reports it as
    // handled.
    EXPECT_TRUE (editor->keyPressed (juce::KeyPress ('z', Mods::commandModifier, 'z')));
    EXPECT_EQ (blocks.size(), count);

    // Adding shift redoes the insert; the key code is the upper-case Z.
    EXPECT_TRUE (editor->keyPressed (juce::KeyPress ('Z', Mods::commandModifier | Mods::shiftModifier, 'Z')));
    EXPECT_EQ (blocks.size(), count + 1);

    // A plain z is not consumed and is left for others.
    EXPECT_FALSE (editor->keyPressed (juce::KeyPress ('z', Mods::noModifiers, 'z')));
}
