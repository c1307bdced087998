// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "editor/VLComponent.h"

#include <functional>

namespace Components
{
/** The about page: an overlay over the whole editor with the logo, the version
    and the credit. A click on the logo opens the manual that ships inside the
    plug-in; a click anywhere else closes the page. */
class AboutWindow : public VLComponent
{
public:
    explicit AboutWindow (State& stateToUse);
    ~AboutWindow() override;

    void mouseDown (const juce::MouseEvent& e) override;
    void mouseMove (const juce::MouseEvent& e) override;
    void mouseExit (const juce::MouseEvent& e) override;
    void lookAndFeelChanged() override;
    void paint (juce::Graphics& g) override;
    void resized() override;
    void setupCallbacks() override;

    /** Writes the embedded manual into the program's folder, replacing the copy of
        any earlier version, and returns it; an empty File when it could not be written. */
    static juce::File writeManual();

    /** Whether the mouse was over the logo when the window last painted. */
    bool isLogoHovered() const noexcept { return logoHovered; }

    /** Shows the written manual; the default opens it in the web browser. */
    std::function<void (const juce::File&)> openManual;

    /** The mouse position on screen; the default asks the desktop. */
    std::function<juce::Point<float>()> getMouseScreenPosition;

    static constexpr const char* manualFileName = "Velarin Manual.html";
    static constexpr const char* credit = "Created By Vornhide";

    /** The line below the separator that tells what a click does. */
    static constexpr const char* clickHint = "Click the logo to open the manual. Click anywhere else to close.";

    /** The line below that one: Velarin's licence. */
    static constexpr const char* licenceLine = "Free software under the GNU General Public License, version 3 or later.";

private:
    /** The content column: its left edge and top, its height, the logo row's
        height, and what is left below that row. */
    struct Column
    {
        float x0, y0, h0, ph, r;
    };

    Column getColumn() const;

    /** Where the mouse makes the logo grow: the logo's row, without its ends. */
    juce::Rectangle<float> getHotArea() const;

    /** The mouse position in this window, whole pixels, as paint reads it. */
    juce::Point<float> mousePosition() const;

    std::unique_ptr<juce::Drawable> logo;
    bool logoHovered = false;
    float contentWidth = 0.0f;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (AboutWindow)
};
} // namespace Components
