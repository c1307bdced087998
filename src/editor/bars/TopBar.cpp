// SPDX-License-Identifier: GPL-3.0-or-later
#include "editor/bars/TopBar.h"

#include "BinaryData.h"

namespace Components
{
// By default the menu is shown asynchronously. aliveToken is used only for its lifetime, which the
// menu callback checks through a weak pointer. The logo comes from embedded SVG data and may be
// null, which paint checks for.
TopBar::TopBar (State& stateToUse, ConfirmationWindow& confirmationWindow, DawInfo& dawInfo, AboutWindow& aboutWindow)
    : VLComponent (stateToUse),
      showMenu ([] (juce::PopupMenu& menu, const juce::PopupMenu::Options& options, std::function<void (int)> done)
                { menu.showMenuAsync (options, std::move (done)); }),
      homeBar (stateToUse, confirmationWindow, dawInfo),
      importBar (stateToUse, confirmationWindow, dawInfo),
      exportBar (stateToUse, confirmationWindow, dawInfo),
      menuContext (stateToUse, dawInfo, aboutWindow, confirmationWindow),
      hint (stateToUse),
      aliveToken (std::make_shared<int> (0)),
      logo (juce::Drawable::createFromImageData (BinaryData::logo_svg, static_cast<size_t> (BinaryData::logo_svgSize)))
{
    // Hints from the menu and from the home bar both go to the one Hint overlay.
    menuContext.showHint = [this] (const juce::String& text) { hint.show (text); };
    homeBar.showHint = [this] (const juce::String& text) { hint.show (text); };
    addAndMakeVisible (homeBar);
    // The import bar, the export bar and the hint start hidden; only the home bar shows at first.
    addChildComponent (importBar);
    addChildComponent (exportBar);
    addChildComponent (hint);
    setupCallbacks();
}

TopBar::~TopBar() = default;

void TopBar::setupCallbacks()
{
    // The top bar listens to nothing: the editor switches its page bars.
}

juce::Rectangle<float> TopBar::logoAreaFor (int w, int h, float s)
{
    const auto logoWidth = juce::jmin (static_cast<int> (s * 150.0f), w);
    const auto m = static_cast<int> (0.1f * static_cast<float> (h));
    // Example with w = 1000, h = 40 and s = 1: the logo width is 150, the margin is 4 and the
    // height is 32 − 2 = 30. That gives a rectangle at x 854, y 4, 142 wide and 30 high, ending 4
    // px from the right edge.
    const auto height = juce::jmax (juce::jmax (h - 2 * m, 0) - static_cast<int> (static_cast<float> (h) * 0.05f), 0);

    return juce::Rectangle<int> (w - logoWidth + m, m, juce::jmax (logoWidth - 2 * m, 0), height).toFloat();
}

void TopBar::resized()
{
    const auto w = getWidth(), h = getHeight();
    logoArea = logoAreaFor (w, h, scale());

    // This uses the same width formula as logoAreaFor, so the page bars end exactly where the
    // logo's slot begins. All four children share these bounds.
    const auto logoWidth = juce::jmin (static_cast<int> (scale() * 150.0f), w);
    pageBars = { 0, 0, w - logoWidth, h };
    homeBar.setBounds (pageBars);
    importBar.setBounds (pageBars);
    exportBar.setBounds (pageBars);
    hint.setBounds (pageBars);
}

void TopBar::paint (juce::Graphics& g)
{
    if (logo != nullptr)
        logo->drawWithin (g, logoArea, juce::RectanglePlacement::xRight | juce::RectanglePlacement::yMid, 1.0f);

    if (state.global->network.hasUnreadReply())
    {
        g.setColour (colour (7));
        // When a reply is unread, an 8 px dot sits just left of the logo.
        g.fillEllipse (logoArea.getX() - 8.0f, 8.0f, 8.0f, 8.0f);
    }
}

juce::PopupMenu::Options TopBar::menuOptions() const
{
    const auto s = scale();
    // The menu is 180 px at scale 1, capped at the bar's width, and lines up with the right edge
    // of the bar on screen.
    const auto menuWidth = juce::jmin (static_cast<int> (180.0f * s), getWidth());
    const auto screen = getScreenBounds();

    return juce::PopupMenu::Options()
        .withTargetScreenArea (screen.withLeft (screen.getRight() - menuWidth))
        .withMinimumWidth (menuWidth)
        .withPreferredPopupDirection (juce::PopupMenu::Options::PopupDirection::downwards)
        .withStandardItemHeight (static_cast<int> (20.0f * s));
}

juce::PopupMenu TopBar::createMenu()
{
    // The reply is taken before the menu is built, so the text is kept in the "message" setting
    // even if the menu is never used.
    const auto reply = state.global->network.takeReply();
    state.global->setSetting (state.global->message, reply.text);

    const auto message = SettingsMenu::parseReply (reply.text);
    // The link is kept so the click handler can copy it into the closing callback.
    lastLink = message.link;

    auto menu = SettingsMenu::build (menuContext, message, reply.unread);
    menu.setLookAndFeel (&getLookAndFeel());
    return menu;
}

void TopBar::mouseDown (const juce::MouseEvent& e)
{
    const auto p = e.getEventRelativeTo (this).position;

    // Half-open on the right and bottom, as the logo's pixels are.
    if (! (p.x >= logoArea.getX() && p.x < logoArea.getRight() && p.y >= logoArea.getY() && p.y < logoArea.getBottom()))
        return;

    auto menu = createMenu();
    const auto options = menuOptions();
    // The flag is set before the menu shows and cleared in menuClosed.
    state.local.popupOpen = true;
    repaint(); // the notification dot goes

    // The closing callback holds copies of the link and openUrl and reaches the bar only through
    // the weak pointer.
    showMenu (menu, options, [alive = std::weak_ptr<int> (aliveToken), &s = state, link = lastLink,
                              openUrl = menuContext.openUrl] (int result)
    {
        menuClosed (alive, s, result, link, openUrl);
    });
}

void TopBar::menuClosed (std::weak_ptr<int> alive, State& s, int result, const juce::String& link,
                         const std::function<void (const juce::URL&)>& openUrl)
{
    // A bar destroyed meanwhile leaves the flag to whoever opened the next menu.
    if (! alive.expired())
        s.local.popupOpen = false;

    // Only the message item opens anything, and only when its reply carried a link and an opener
    // is set.
    if (result == SettingsMenu::messageItemId && link.isNotEmpty() && openUrl)
        openUrl (juce::URL (link));
}
} // namespace Components
