// SPDX-License-Identifier: GPL-3.0-or-later
// What needs a real display: the editor in a window of its own, and popup
// menus. The test scripts give these tests a virtual display when there is none.

#include "editor/PluginEditor.h"
#include "editor/PopupItems.h"
#include "plugin/PluginProcessor.h"

#include "support/Eventually.h"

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

TEST_F (DesktopTest, AHelpTextStaysWhileThePointerRestsOnABlock)
{
    auto* block = editor->mainWindow.findBlockComponent (1);
    ASSERT_NE (block, nullptr);

    // The real pointer, so that the display server itself says which window
    // is under it once the tip's window is there.
    const auto target = block->description.getScreenBounds().getCentre();
    juce::Desktop::setMousePosition (target + juce::Point<int> (-8, 0));
    pump (50);
    juce::Desktop::setMousePosition (target);

    const auto& tip = *editor->tooltipWindow;

    for (int waited = 0; waited < 3000 && ! tip.isVisible(); waited += 10)
        pump (10);

    ASSERT_TRUE (tip.isVisible()) << "no help text after three seconds";
    EXPECT_FALSE (tip.getScreenBounds().contains (target)) << "the tip covers the pointer";

    int hiddenAt = -1;

    for (int elapsed = 0; elapsed < 2000 && hiddenAt < 0; elapsed += 10)
    {
        pump (10);

        if (! tip.isVisible())
            hiddenAt = elapsed;
    }

    EXPECT_EQ (hiddenAt, -1) << "the tip went away after " << hiddenAt << " ms";
}

TEST_F (DesktopTest, AButtonLeavesItsHoverLookWhenTheMenuItOpenedCloses)
{
    auto& button = editor->topBar.homeBar.arrangementButton;
    auto* peer = editor->getPeer();
    ASSERT_NE (peer, nullptr);

    // The real pointer moves there, and the window receives the buttons'
    // events as the display server would send them.
    const auto send = [&] (juce::Point<int> at, juce::ModifierKeys mods)
    {
        juce::Desktop::setMousePosition (editor->localPointToGlobal (at));
        pump (20);
        peer->handleMouseEvent (juce::MouseInputSource::InputSourceType::mouse, at.toFloat(), mods,
                                juce::MouseInputSource::defaultPressure, juce::MouseInputSource::defaultOrientation,
                                juce::Time::currentTimeMillis());
        pump (30);
    };

    const auto onButton = editor->getLocalPoint (&button, button.getLocalBounds().getCentre());
    const auto elsewhere = editor->getLocalPoint (&editor->mainWindow, editor->mainWindow.getLocalBounds().getCentre());
    auto& desktop = juce::Desktop::getInstance();

    bool menuShown = false;

    // A menu closes at once while the window has no focus yet (see showMenu).
    for (int attempt = 0; attempt < 10 && ! menuShown; ++attempt)
    {
        const auto windowsBefore = desktop.getNumComponents();
        editor->toFront (true);
        send (onButton, {});
        send (onButton, juce::ModifierKeys::leftButtonModifier);
        send (onButton, {});
        pump (70);
        menuShown = desktop.getNumComponents() > windowsBefore;
    }

    ASSERT_TRUE (menuShown);
    EXPECT_EQ (button.buttonState, Components::Button::hovered);

    // The pointer leaves for the menu, which is modal, and the menu closes.
    send (elsewhere, {});
    juce::PopupMenu::dismissAllActiveMenus();
    pump (200);

    EXPECT_EQ (button.buttonState, Components::Button::normal);
}

TEST_F (DesktopTest, ADialogOpenedFromAMenuItemClickedWithTheMouseTakesTheTyping)
{
    auto* peer = editor->getPeer();
    ASSERT_NE (peer, nullptr);
    editor->grabKeyboardFocus();
    ASSERT_TRUE (editor->hasKeyboardFocus (false));

    // A click on a menu item gives the menu's window the system's focus; the
    // item's action opens the dialog, and the focus comes back to the window.
    peer->handleFocusLoss();
    auto& dialog = editor->confirmationWindow;
    juce::String confirmed;
    dialog.openWithEditor ("Rename Part", "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ",
                           [&confirmed] (const juce::String& text) { confirmed = text; });
    peer->handleFocusGain();
    pump (50);

    EXPECT_TRUE (dialog.input.hasKeyboardFocus (false));

    for (const auto key : { juce::KeyPress ('H', juce::ModifierKeys::shiftModifier, 'H'), juce::KeyPress ('i', {}, 'i'),
                            juce::KeyPress (juce::KeyPress::returnKey) })
        peer->handleKeyPress (key);

    pump (50);
    EXPECT_EQ (confirmed, "Hi");
}
