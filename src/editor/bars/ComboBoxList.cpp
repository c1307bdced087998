// SPDX-License-Identifier: GPL-3.0-or-later
// The list window of the combo box: its rows, opening and closing it, and
// closing it whenever the box can no longer be seen or the host is left.

#include "editor/bars/ComboBox.h"

namespace Components
{
namespace
{
    // Inside a macOS app sandbox the host never counts as the application in
    // front, so there the list cannot be closed by that test.
    bool runsInAppSandbox()
    {
        static const bool sandboxed = juce::SystemStats::isRunningInAppExtensionSandbox()
                                   || juce::SystemStats::getEnvironmentVariable ("APP_SANDBOX_CONTAINER_ID", {}).isNotEmpty();
        return sandboxed;
    }

    bool peerFocused (const juce::Component& c)
    {
        auto* peer = c.getPeer();
        return peer != nullptr && peer->isFocused();
    }
} // namespace

//==============================================================================
ComboBox::ListBoxComponent::ListBoxComponent (ComboBox& owner, Model& m)
    : combo (owner), model (m)
{
    // The keyboard stays with the box and its search field.
    setWantsKeyboardFocus (false);
    setMouseClickGrabsKeyboardFocus (false);
}

void ComboBox::ListBoxComponent::paint (juce::Graphics& g)
{
    if (row < 0)
        return;

    const auto text = combo.getItemText ? combo.getItemText (row) : juce::String (row);
    const auto subText = combo.getItemSubText ? combo.getItemSubText (row) : juce::String();

    getLookAndFeel().drawPopupMenuItem (g, getLocalBounds(), false, true, isMouseOver(), row == combo.selectedIndex,
                                        false, text, subText, nullptr, nullptr);
}

void ComboBox::ListBoxComponent::mouseUp (const juce::MouseEvent& e)
{
    juce::Component::SafePointer<ComboBox> alive (&combo);

    if (getLocalBounds().contains (e.getPosition()) && row >= 0)
        combo.selectRow (row);

    if (alive != nullptr)
        alive->close();
}

//==============================================================================
int ComboBox::Model::getNumRows()
{
    return combo.numItems();
}

juce::Component* ComboBox::Model::refreshComponentForRow (int row, bool isSelected, juce::Component* existing)
{
    auto* item = dynamic_cast<ListBoxComponent*> (existing);

    if (item == nullptr)
    {
        delete existing; // the list hands over what it had made for this row
        item = new ListBoxComponent (combo, *this);
    }

    item->row = row < getNumRows() ? row : -1;
    item->selected = isSelected;
    item->repaint();
    return item;
}

//==============================================================================
ComboBox::Menu::Menu (ComboBox& owner, Model& m)
    : juce::ListBox ({}, &m), combo (owner)
{
    setWantsKeyboardFocus (false);
    setMouseClickGrabsKeyboardFocus (false);
    setOpaque (false);
}

void ComboBox::Menu::paint (juce::Graphics& g)
{
    getLookAndFeel().drawPopupMenuBackgroundWithOptions (g, getWidth(), getHeight(), juce::PopupMenu::Options());
}

void ComboBox::Menu::timerCallback()
{
    combo.checkStillWanted();
}

//==============================================================================
bool ComboBox::ClickAway::hitTest (int x, int y)
{
    // Presses on the combo box reach it: its box button closes the list itself.
    const auto boxArea = getLocalArea (&combo, combo.getLocalBounds());
    return ! boxArea.contains (x, y);
}

void ComboBox::ClickAway::mouseDown (const juce::MouseEvent&)
{
    combo.close();
}


//==============================================================================
void ComboBox::open()
{
    if (isOpen())
        return;

    auto* top = getTopLevelComponent();

    if (top != this)
    {
        clickAway = std::make_unique<ClickAway> (*this);
        top->addAndMakeVisible (*clickAway);
        clickAway->setBounds (top->getLocalBounds());
    }

    juce::Component::SafePointer<ComboBox> alive (this);

    if (onOpen)
        onOpen();

    if (alive == nullptr)
        return;

    const auto n = numItems();
    const auto height = juce::jmax (1, rowHeight);
    menu.setLookAndFeel (&getLookAndFeel());
    menu.setRowHeight (height);
    menu.getViewport()->setSingleStepSizes (20, height);
    menu.updateContent();

    const auto screen = getScreenBounds();
    const auto& displays = juce::Desktop::getInstance().getDisplays();
    const auto* display = displays.getDisplayForPoint (screen.getTopLeft());

    if (display == nullptr)
        display = displays.getPrimaryDisplay();

    auto listHeight = height * juce::jmin (juce::jmax (0, maxRows), n);

    if (display != nullptr)
        listHeight = juce::jmin (listHeight, juce::jmax (0, display->userArea.getBottom() - screen.getBottom()));

    menu.setBounds (screen.getX(), screen.getBottom(), screen.getWidth(), listHeight);
    menu.addToDesktop (juce::ComponentPeer::windowIsTemporary
                       | juce::ComponentPeer::windowHasDropShadow
                       | juce::ComponentPeer::windowIgnoresKeyPresses);
    menu.setAlwaysOnTop (true);
    menu.setVisible (true);
    hostHadFocus = false;
    menu.startWatching();
    menu.updateContent();

    if (isShowing())
        grabKeyboardFocus();
}

void ComboBox::closeWindow()
{
    clickAway.reset();
    menu.stopWatching();
    menu.setVisible (false);

    if (menu.isOnDesktop())
        menu.removeFromDesktop();

    menu.setLookAndFeel (nullptr);
}

void ComboBox::close()
{
    if (! isOpen())
        return;

    closeWindow();

    if (onClose)
        onClose();
}

void ComboBox::checkStillWanted()
{
    if (! runsInAppSandbox() && ! juce::Process::isForegroundProcess())
    {
        close();
        return;
    }

    if (! isShowing())
    {
        close();
        return;
    }

    // The editor's window hands the focus to the list's window on a press in
    // the list, so the host has lost it only when neither window holds it.
    // A window that never had it (a host that keeps it elsewhere) says nothing.
    const auto focused = peerFocused (*this) || peerFocused (menu);

    if (focused)
        hostHadFocus = true;
    else if (hostHadFocus)
    {
        close();
        return;
    }

    menu.repaint();
}

void ComboBox::parentHierarchyChanged()
{
    if (isOpen() && ! isShowing())
        close();
}

void ComboBox::visibilityChanged()
{
    parentHierarchyChanged();
}

} // namespace Components
