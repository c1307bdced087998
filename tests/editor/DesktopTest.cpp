// What needs a real display: the editor in a window of its own, and popup
// menus. The test scripts give these tests a virtual display when there is none.

#include "editor/PluginEditor.h"
#include "editor/PopupItems.h"
#include "plugin/PluginProcessor.h"

#include <gtest/gtest.h>

namespace
{
class DesktopTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        if (juce::Desktop::getInstance().getDisplays().getPrimaryDisplay() == nullptr)
            GTEST_SKIP() << "no display";

        Cache::getDirectory().deleteRecursively();
        processor = std::make_unique<VelarinAudioProcessor> (VelarinAudioProcessorEditor::create);
        editor.reset (dynamic_cast<VelarinAudioProcessorEditor*> (processor->createEditor()));
        editor->addToDesktop (juce::ComponentPeer::windowHasTitleBar);
        editor->setVisible (true);

        // A virtual display has no window manager to focus the window, and
        // menus close at once in a process that has no focused window.
        editor->toFront (true);
        pump (100);
    }

    void TearDown() override
    {
        editor.reset();
        processor.reset();
        Cache::getDirectory().deleteRecursively();
    }

    static void pump (int milliseconds)
    {
        juce::MessageManager::getInstance()->runDispatchLoopUntil (milliseconds);
    }

    /** Shows a menu from the editor; true once its window is on the screen. A
        menu closes at once while no window of the process has the focus, which
        a virtual display without a window manager gives only after a moment:
        the menu is shown again, a few times at most, until it stays. */
    bool showMenu (int& chosen)
    {
        auto& desktop = juce::Desktop::getInstance();
        const auto windowsBefore = desktop.getNumComponents();

        for (int attempt = 0; attempt < 10; ++attempt)
        {
            juce::PopupMenu menu;
            menu.setLookAndFeel (&editor->lookAndFeel);
            Components::addPopupItem (menu, "@Arrangement", false, false, {}, {});
            Components::addPopupItem (menu, "Rename", true, false, [&chosen] { chosen = 1; }, "R");
            Components::addPopupItem (menu, "Delete", true, false, [&chosen] { chosen = 2; }, {});

            editor->toFront (true);
            menu.showMenuAsync (juce::PopupMenu::Options().withTargetComponent (editor.get()).withStandardItemHeight (20));
            pump (100);

            if (desktop.getNumComponents() > windowsBefore)
                return true;
        }

        return false;
    }

    std::unique_ptr<VelarinAudioProcessor> processor;
    std::unique_ptr<VelarinAudioProcessorEditor> editor;
};
} // namespace

TEST_F (DesktopTest, TheEditorLivesInAWindowOfItsOwn)
{
    ASSERT_NE (editor->getPeer(), nullptr);
    EXPECT_TRUE (editor->isShowing());

    // The host may drag the corner: the width follows within its limits, the height never.
    editor->setBoundsConstrained ({ 0, 0, 1600, 400 });
    pump (50);
    EXPECT_EQ (editor->getWidth(), 1600);
    EXPECT_EQ (editor->getHeight(), 180);
    EXPECT_EQ (processor->state.global->editorWidth, 1600.0f);
}

TEST_F (DesktopTest, PopupMenusOpenAndCloseWithTheEditor)
{
    int chosen = 0;
    ASSERT_TRUE (showMenu (chosen));
    EXPECT_TRUE (juce::PopupMenu::dismissAllActiveMenus());
    pump (50);

    ASSERT_TRUE (showMenu (chosen));
    editor.reset(); // closing the editor closes its menus, which call into its components
    pump (50);
    EXPECT_FALSE (juce::PopupMenu::dismissAllActiveMenus());
    EXPECT_EQ (chosen, 0);
}
