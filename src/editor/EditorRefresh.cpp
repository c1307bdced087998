// SPDX-License-Identifier: GPL-3.0-or-later
#include "editor/EditorRefresh.h"

#include "editor/DisplayEvents.h"
#include "editor/PluginEditor.h"
#include "plugin/PluginProcessor.h"

EditorRefresh::EditorRefresh (VelarinAudioProcessorEditor& e)
    : editor (e)
{
    shownLook = currentLook();
    shownHovering = editor.state.local.hovering;
    shownPopupOpen = editor.state.local.popupOpen;
    shownModified = editor.state.global->current.modified;
    shownUnreadReply = editor.state.global->network.hasUnreadReply();
    editor.addMouseListener (&pointerEvents, true);
}

EditorRefresh::~EditorRefresh()
{
    editor.removeMouseListener (&pointerEvents);
}

bool EditorRefresh::tick()
{
    DisplayEvents::dispatchQueued();

    // Every one of them, whatever the others found.
    auto changed = editor.followLevels();
    changed |= editor.mainWindow.positionMarker.followPosition();
    changed |= editor.rightBar.followPlayingTime();
    changed |= editor.mainWindow.followTrackName();

    changed |= followLook();
    changed |= followRowFlags();
    changed |= followPointer();
    changed |= followBarMarks();
    return changed;
}

EditorRefresh::Look EditorRefresh::currentLook() const
{
    const auto& local = editor.state.local;
    const auto& theme = local.theme;

    // FNV-1a over the colours paint code gets: the hue and the base-colour
    // switch show in them too.
    juce::uint64 hash = 14695981039346656037ull;

    for (int slot = 0; slot < Theme::numSlots; ++slot)
    {
        hash ^= theme.getColour (slot).getARGB();
        hash *= 1099511628211ull;
    }

    return { hash, editor.state.global->getCachedScale(), local.collapsed.load() };
}

bool EditorRefresh::followLook()
{
    // A theme or hue restored by the host into this instance, or the scale
    // taken from another process's settings: what the events did not repaint.
    const auto look = currentLook();

    if (look == shownLook)
        return false;

    shownLook = look;
    editor.repaint();
    return true;
}

bool EditorRefresh::followRowFlags()
{
    // A hovered label makes every block show its length, an open menu hides
    // every block's handles: all blocks read these two.
    const auto& local = editor.state.local;

    if (local.hovering == shownHovering && local.popupOpen == shownPopupOpen)
        return false;

    shownHovering = local.hovering;
    shownPopupOpen = local.popupOpen;
    editor.mainWindow.blockRow.repaint();
    return true;
}

bool EditorRefresh::followPointer()
{
    // The blocks paint where the pointer is (handles, the label's arrow, the
    // grab band's line, both knobs with the command key), but a block handles
    // moves only every few milliseconds and its grab band none at all. The
    // position is the one the editor's mouse events last told: no question to the display.
    auto* under = juce::Desktop::getInstance().getMainMouseSource().getComponentUnderMouse();
    const auto position = pointerEvents.position;
    const auto modifiers = juce::ModifierKeys::currentModifiers.getRawFlags();

    if (under == shownPointer.under.getComponent() && position == shownPointer.position && modifiers == shownPointer.modifiers)
        return false;

    repaintItemOf (shownPointer.under.getComponent());

    if (under != shownPointer.under.getComponent())
        repaintItemOf (under);

    shownPointer = { under, position, modifiers };
    return true;
}

void EditorRefresh::repaintItemOf (juce::Component* c)
{
    if (c == nullptr || ! editor.mainWindow.blockRow.isParentOf (c))
        return;

    for (; c != nullptr && c != &editor.mainWindow.blockRow; c = c->getParentComponent())
    {
        if (auto* item = dynamic_cast<DragDropContainer::Item*> (c))
        {
            item->repaint();
            return;
        }
    }
}

bool EditorRefresh::followBarMarks()
{
    // The unsaved-changes mark beside the song's name, and the dot of an
    // unread message by the logo: set by edits and by the network's thread.
    const auto modified = editor.state.global->current.modified;
    const auto unread = editor.state.global->network.hasUnreadReply();
    const auto changed = modified != shownModified || unread != shownUnreadReply;

    if (modified != shownModified)
    {
        shownModified = modified;
        editor.topBar.homeBar.repaint();
    }

    if (unread != shownUnreadReply)
    {
        shownUnreadReply = unread;
        editor.topBar.repaint();
    }

    return changed;
}
