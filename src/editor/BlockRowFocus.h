// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "editor/VLComponent.h"

namespace Components
{
class BlockComponent;
class MainWindow;

/**
    The block row from the keyboard: one focused block, the ring around it,
    and the keys that edit it.

    It lies over the row and lets every mouse event through. The focus is its
    own and the focused block an index, not a block component: the row is
    rebuilt after every change of the arrangement, which deletes the components.
    The index follows the block that a key moved, inserted or deleted, and is
    kept inside the row after any other change.

    Every key runs the function that the block's mouse gesture or menu item
    runs, so a key's edit is the same step of the history as the gesture's.
    A click on a block makes it the focused one without a ring, and the keys
    pass on to the editor and the host until Tab shows the ring.
*/
class BlockRowFocus : public VLComponent
{
public:
    /** What a key does to the focused block or to the focus. */
    enum class Action
    {
        none,
        previous,      // Left
        next,          // Right
        first,         // Home
        last,          // End
        toggleMute,    // Space, M
        toggleMuteAll, // Shift+M
        duplicate,     // Insert, Cmd+Return
        remove,        // Delete
        moveLeft,      // Cmd+Left
        moveRight,     // Cmd+Right
        longer,        // Up
        shorter,       // Down
        rename,        // F2
        openMenu       // the context-menu key, Shift+F10
    };

    explicit BlockRowFocus (MainWindow& window);
    ~BlockRowFocus() override;

    bool keyPressed (const juce::KeyPress& key) override;
    bool keyStateChanged (bool isKeyDown) override;
    void focusGained (FocusChangeType cause) override;
    void focusLost (FocusChangeType cause) override;
    void mouseDown (const juce::MouseEvent& e) override;
    void paint (juce::Graphics& g) override;
    void setupCallbacks() override;

    /** The action of key while the ring shows; Tab is left to the framework. */
    static Action actionFor (const juce::KeyPress& key);

    /** The line that the blocks' help texts end with. */
    static const juce::String keyHelp;

    /** The key code of the context-menu key where the keyboard has one, else 0.
        The framework passes it on only as a change of the keys' state. */
    static int contextMenuKeyCode();

    /** Takes the keyboard focus with the ring showing, when the row can be
        used now; tells whether it did. */
    bool focusRow();

    /** The row is on the screen, expanded, and nothing lies over it. */
    bool canTakeKeys() const;

    int getFocusedIndex() const noexcept { return focusedIndex; }

    /** Moves the focus to the block at index, kept inside the row. */
    void setFocusedIndex (int index);

    /** The focus is here and the ring is drawn. */
    bool isRingShown() const;

    /** Draws the ring on the block at index as if the row had the focus, for
        pictures of an editor that is on no screen and so can have none. */
    void showRingWithoutFocus (int index);

    /** Where the ring is drawn: inside the focused block's bounds. */
    juce::Rectangle<float> getRingBounds() const;

private:
    void perform (Action action);
    BlockComponent* focusedBlock() const;
    int numBlocks() const;
    bool everyBlockMuted() const;
    void stepLength (BlockComponent& block, int step);
    void moveFocusedBlock (int step);

    MainWindow& mainWindow;
    int focusedIndex = 0;
    bool ringWanted = false;
    bool ringWithoutFocus = false;
    bool contextMenuKeyDown = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (BlockRowFocus)
};
} // namespace Components
