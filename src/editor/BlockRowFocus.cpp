// SPDX-License-Identifier: GPL-3.0-or-later
#include "editor/BlockRowFocus.h"

#include "editor/BlockComponent.h"
#include "editor/MainWindow.h"
#include "services/Callbacks.h"

namespace Components
{
namespace
{
/** The ring: a bright band (theme slot 7, the hover outlines) between two dark
    ones (slot 1, the block outlines), so that one of them stands out on the
    white blocks, the veils and the sky alike. Unscaled pixels. */
constexpr float outerThickness = 5.0f;
constexpr float innerThickness = 2.5f;
constexpr float cornerSize = 4.0f;

/** The framework marks keys that have no character with the bits above the
    low byte of their codes; an F key shows them on every system. */
int extendedKeyFlag() { return juce::KeyPress::F1Key & ~0xff; }

bool isLetter (const juce::KeyPress& key, juce::juce_wchar letter)
{
    return juce::CharacterFunctions::toLowerCase (static_cast<juce::juce_wchar> (key.getKeyCode())) == letter;
}
} // namespace

const juce::String BlockRowFocus::keyHelp { "Keys: Tab, arrows, M mute, Ins, Del, F2" };

BlockRowFocus::BlockRowFocus (MainWindow& window)
    : VLComponent (window.state), mainWindow (window)
{
    // The blocks, the curtain and the marker below keep the mouse.
    setInterceptsMouseClicks (false, false);
    setWantsKeyboardFocus (true);
    setMouseClickGrabsKeyboardFocus (false);

    // A press anywhere in the main window tells which block it was on.
    mainWindow.addMouseListener (this, true);
    setupCallbacks();
}

BlockRowFocus::~BlockRowFocus()
{
    mainWindow.removeMouseListener (this);
}

void BlockRowFocus::setupCallbacks()
{
    auto refresh = [this]
    {
        setFocusedIndex (focusedIndex);
        repaint();
    };

    state.global->callbacks.add (Callbacks::Global::arrangement, &callbackScope, refresh);
    state.local.callbacks.add (Callbacks::Local::collapsed, &callbackScope, refresh);
}

//==============================================================================
int BlockRowFocus::contextMenuKeyCode()
{
#if JUCE_LINUX || JUCE_BSD
    return 0x67 | extendedKeyFlag(); // XK_Menu
#elif JUCE_WINDOWS
    return 0x5d | extendedKeyFlag(); // VK_APPS
#else
    return 0;
#endif
}

BlockRowFocus::Action BlockRowFocus::actionFor (const juce::KeyPress& key)
{
    using K = juce::KeyPress;
    using M = juce::ModifierKeys;

    const auto code = key.getKeyCode();
    const auto mods = key.getModifiers().withoutMouseButtons().getRawFlags();

    if (code != 0 && code == contextMenuKeyCode())
        return Action::openMenu;

    if (mods == 0)
    {
        if (code == K::leftKey)                            return Action::previous;
        if (code == K::rightKey)                           return Action::next;
        if (code == K::homeKey)                            return Action::first;
        if (code == K::endKey)                             return Action::last;
        if (code == K::spaceKey || isLetter (key, 'm'))    return Action::toggleMute;
        if (code == K::insertKey)                          return Action::duplicate;
        if (code == K::deleteKey)                          return Action::remove;
        if (code == K::upKey)                              return Action::longer;
        if (code == K::downKey)                            return Action::shorter;
        if (code == K::F2Key)                              return Action::rename;
    }
    else if (mods == M::shiftModifier)
    {
        if (isLetter (key, 'm'))                           return Action::toggleMuteAll;
        if (code == K::F10Key)                             return Action::openMenu;
    }
    else if (mods == M::commandModifier)
    {
        if (code == K::returnKey)                          return Action::duplicate;
        if (code == K::leftKey)                            return Action::moveLeft;
        if (code == K::rightKey)                           return Action::moveRight;
    }

    return Action::none;
}

//==============================================================================
bool BlockRowFocus::keyPressed (const juce::KeyPress& key)
{
    if (! canTakeKeys())
        return false;

    // After a click the focus is here without a ring, and the keys go on to the
    // editor and the host (many start their transport with Space) until Tab
    // shows the ring; the next Tab leaves the row.
    if (! ringWanted)
    {
        if (key != juce::KeyPress (juce::KeyPress::tabKey))
            return false;

        ringWanted = true;
        repaint();
        return true;
    }

    const auto action = actionFor (key);

    if (action == Action::none)
        return false;

    perform (action);
    repaint();
    return true;
}

bool BlockRowFocus::keyStateChanged (bool isKeyDown)
{
    const auto code = contextMenuKeyCode();

    if (code == 0)
        return false;

    // Held down, the key opens one menu.
    const auto down = juce::KeyPress::isKeyCurrentlyDown (code);
    const auto pressed = isKeyDown && down && ! contextMenuKeyDown;
    contextMenuKeyDown = down;

    return pressed && keyPressed (juce::KeyPress (code));
}

void BlockRowFocus::perform (Action action)
{
    auto* block = focusedBlock();

    if (block == nullptr)
        return;

    const auto n = numBlocks();

    // An edit may rebuild the row and delete block: nothing touches it afterwards.
    switch (action)
    {
        case Action::none:          break;
        case Action::previous:      setFocusedIndex (focusedIndex - 1); break;
        case Action::next:          setFocusedIndex (focusedIndex + 1); break;
        case Action::first:         setFocusedIndex (0); break;
        case Action::last:          setFocusedIndex (n - 1); break;
        case Action::toggleMute:    block->setMuted (! block->getInfo().muted); break;
        case Action::toggleMuteAll: block->setAllMuted (! everyBlockMuted()); break;
        case Action::moveLeft:      moveFocusedBlock (-1); break;
        case Action::moveRight:     moveFocusedBlock (1); break;
        case Action::longer:        stepLength (*block, 1); break;
        case Action::shorter:       stepLength (*block, -1); break;
        case Action::rename:        block->openRenameDialog(); break;
        case Action::openMenu:      block->launchEditPopup (block->getMuteArea().getCentre()); break;

        case Action::duplicate:
            block->duplicate();

            // A full row takes no copy.
            if (numBlocks() > n)
                setFocusedIndex (focusedIndex + 1);

            break;

        case Action::remove:
            // The next block takes the place, or the previous one at the end.
            block->deleteBlock();
            setFocusedIndex (focusedIndex);
            break;
    }
}

bool BlockRowFocus::everyBlockMuted() const
{
    // The mouse mutes all with one gesture and unmutes all with another; the
    // key unmutes when every block shows muted, and mutes otherwise.
    for (int i = 0; i < numBlocks(); ++i)
        if (auto* block = mainWindow.findBlockComponent (i); block != nullptr && ! block->getInfo().muted)
            return false;

    return true;
}

void BlockRowFocus::stepLength (BlockComponent& block, int step)
{
    // The lengths in the order the length menu offers them, from the ticked one.
    const auto bars = block.getInfo().bars;

    for (int i = 0; i < numLengths; ++i)
    {
        if (possible_lengths[static_cast<Length> (i)] != bars)
            continue;

        if (isValidLength (i + step))
            block.setTypeLength (static_cast<Length> (i + step));

        return;
    }
}

void BlockRowFocus::moveFocusedBlock (int step)
{
    const auto to = focusedIndex + step;

    if (! juce::isPositiveAndBelow (to, numBlocks()) || focusedBlock() == nullptr)
        return;

    // The edit a drop of a dragged block makes.
    mainWindow.moveItem (focusedIndex, to);
    setFocusedIndex (to);
}

//==============================================================================
bool BlockRowFocus::focusRow()
{
    if (! canTakeKeys() || ! isShowing())
        return false;

    ringWanted = true;
    grabKeyboardFocus();
    repaint();
    return hasKeyboardFocus (false);
}

bool BlockRowFocus::canTakeKeys() const
{
    if (state.local.collapsed || ! mainWindow.liveView || numBlocks() == 0)
        return false;

    // A page, the about page or a dialog over the row hides it from the keys too.
    for (const juce::Component* c = this; c->getParentComponent() != nullptr; c = c->getParentComponent())
    {
        const auto* parent = c->getParentComponent();

        for (auto i = parent->getIndexOfChildComponent (c) + 1; i < parent->getNumChildComponents(); ++i)
        {
            const auto* above = parent->getChildComponent (i);

            if (above->isVisible() && above->getBounds().contains (c->getBounds()))
                return false;
        }
    }

    return true;
}

void BlockRowFocus::setFocusedIndex (int index)
{
    const auto clamped = juce::jlimit (0, juce::jmax (0, numBlocks() - 1), index);

    if (clamped != focusedIndex)
    {
        focusedIndex = clamped;
        repaint();
    }
}

bool BlockRowFocus::isRingShown() const
{
    return ringWanted && (hasKeyboardFocus (false) || ringWithoutFocus) && canTakeKeys();
}

void BlockRowFocus::showRingWithoutFocus (int index)
{
    ringWanted = ringWithoutFocus = true;
    setFocusedIndex (index);
    repaint();
}

juce::Rectangle<float> BlockRowFocus::getRingBounds() const
{
    for (auto* item : mainWindow.blockRow.getItems())
        if (item->getIndex() == focusedIndex)
            return getLocalArea (item, item->getLocalBounds()).toFloat().reduced (outerThickness * scale() * 0.5f);

    return {};
}

BlockComponent* BlockRowFocus::focusedBlock() const
{
    return mainWindow.findBlockComponent (focusedIndex);
}

int BlockRowFocus::numBlocks() const
{
    return mainWindow.getNumItems();
}

//==============================================================================
void BlockRowFocus::focusGained (FocusChangeType cause)
{
    // A click on a block passes the focus here without a ring; Tab shows it.
    ringWanted = cause != focusChangedByMouseClick;
    repaint();
}

void BlockRowFocus::focusLost (FocusChangeType)
{
    repaint();
}

void BlockRowFocus::mouseDown (const juce::MouseEvent& e)
{
    // Called for presses on the main window's components; a block's item knows its place.
    for (auto* c = e.eventComponent; c != nullptr && c != &mainWindow; c = c->getParentComponent())
    {
        if (auto* item = dynamic_cast<DragDropContainer::Item*> (c))
        {
            setFocusedIndex (item->getIndex());
            return;
        }
    }
}

void BlockRowFocus::paint (juce::Graphics& g)
{
    if (! isRingShown())
        return;

    const auto s = scale();
    const auto ring = getRingBounds();

    if (ring.isEmpty())
        return;

    g.setColour (colour (1));
    g.drawRoundedRectangle (ring, cornerSize * s, outerThickness * s);
    g.setColour (colour (7));
    g.drawRoundedRectangle (ring, cornerSize * s, innerThickness * s);
}
} // namespace Components
