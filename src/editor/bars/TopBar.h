// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "editor/bars/Hint.h"
#include "editor/bars/ExportBar.h"
#include "editor/bars/HomeBar.h"
#include "editor/bars/ImportBar.h"
#include "editor/bars/SettingsMenu.h"
#include "editor/bars/TopBarBase.h"

#include <memory>

namespace Components
{
/** The strip across the top of the editor: the page bar of the current page on
    its left, the logo on its right. A click on the logo opens the settings menu.

    The page bars (home, import, export) derive from TopBarBase; they take the
    bounds pageBarArea() and are registered with the editor's Pages. */
class TopBar : public VLComponent
{
public:
    TopBar (State& stateToUse, ConfirmationWindow& confirmationWindow, DawInfo& dawInfo, AboutWindow& aboutWindow);
    ~TopBar() override;

    void mouseDown (const juce::MouseEvent& e) override;
    void paint (juce::Graphics& g) override;
    void resized() override;
    void setupCallbacks() override;

    /** Where the logo of a bar of width w and height h at scale s goes. */
    static juce::Rectangle<float> logoAreaFor (int w, int h, float s);

    /** The left part of the bar, where the page bars lie. */
    juce::Rectangle<int> pageBarArea() const noexcept { return pageBars; }

    juce::Rectangle<float> getLogoArea() const noexcept { return logoArea; }

    /** Where and how the settings menu opens, at the current size and scale. */
    juce::PopupMenu::Options menuOptions() const;

    /** Builds the settings menu as a click on the logo does: takes the reply,
        keeps its text in the "message" setting and marks it read. */
    juce::PopupMenu createMenu();

    /** Replaces showing the menu (tests); the default shows it asynchronously. */
    std::function<void (juce::PopupMenu&, const juce::PopupMenu::Options&, std::function<void (int)>)> showMenu;

    HomeBar homeBar;
    ImportBar importBar;
    ExportBar exportBar;
    SettingsMenu::Context menuContext;
    Hint hint;

private:
    /** What closing the menu with result does: clears popupOpen unless this bar is gone. */
    static void menuClosed (std::weak_ptr<int> alive, State& state, int result, const juce::String& link,
                            const std::function<void (const juce::URL&)>& openUrl);

    std::shared_ptr<int> aliveToken;
    std::unique_ptr<juce::Drawable> logo;
    juce::Rectangle<float> logoArea;
    juce::Rectangle<int> pageBars;
    juce::String lastLink;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (TopBar)
};
} // namespace Components
