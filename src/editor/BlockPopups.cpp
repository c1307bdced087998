// SPDX-License-Identifier: GPL-3.0-or-later
#include "editor/BlockComponent.h"

#include "editor/PopupItems.h"
#include "editor/bars/ConfirmationWindow.h"
#include "model/Encryption.h"

namespace Components
{
namespace
{
using Self = juce::Component::SafePointer<BlockComponent>;

/** A menu action that runs only while the block that offered it still exists:
    the row may have been rebuilt while the menu was open. */
std::function<void()> onBlock (BlockComponent* block, std::function<void (BlockComponent&)> action)
{
    // The block is held through a SafePointer, which turns null once the component is deleted; the
    // action is moved into the closure, so each menu item owns its copy.
    return [self = Self (block), action = std::move (action)]
    {
        // For a deleted block the item does nothing rather than calling into a destroyed
        // component.
        if (self != nullptr)
            action (*self);
    };
}
} // namespace

//==============================================================================
void BlockComponent::insertAfter (Block::Type newType)
{
    // A full row takes no more blocks; a refused edit would still rebuild every editor's row.
    if (state.global->current.blocks.size() >= static_cast<size_t> (Arrangement::maxBlocks))
        return;

    // The new block goes directly after this one, at index + 1, and the insertion is handed to
    // editArrangement as a callback.
    editArrangement ([this, newType] { state.insertBlock (newType, index + 1); });
}

// Duplicating is inserting a block of the same type after this one, so it goes through the same
// full-row check.
void BlockComponent::duplicate()
{
    insertAfter (type());
}

void BlockComponent::setTypeLength (Length length)
{
    // Choosing the length the type has still fits the masks to the song.
    editArrangement ([this, length] { state.setLength (type(), length); });
}

void BlockComponent::openRenameDialog()
{
    // The dialog may outlive this component; the type is what gets the name.
    confirmationWindow.openWithEditor ("Rename Part", Encryption::BASE_TEXT,
                                       [&st = state, t = type()] (const juce::String& name) { st.renameBlockType (t, name); });
}

void BlockComponent::changeType (Block::Type newType)
{
    // Choosing the type the block already has makes no edit.
    if (newType == type())
        return;

    // The new type keeps its own mask. The pointer has left the old type,
    // whose other blocks would otherwise stay highlighted.
    state.local.blockMarks[static_cast<size_t> (info.type)] = {};
    // The marks are cleared in the shared table for the old type and in this block's own copy
    // before the type is switched.
    info.marks = {};
    editArrangement ([this, newType] { state.setBlockType (index, newType); });
}

//==============================================================================
juce::PopupMenu BlockComponent::createEditMenu()
{
    // The block count, own type and default heights are read once, when the menu is built; each
    // action later works on the block it is run for.
    auto& global = *state.global;
    const auto numBlocks = static_cast<int> (global.current.blocks.size());
    const auto ownType = type();
    const auto defaultHeights = Block::defaultHeight (ownType);
    juce::PopupMenu menu;

    // History first: the keys do the same, but the menu says what would be undone.
    addPopupItem (menu, ("Undo " + state.getUndoDescription()).trimEnd(), state.canUndo(), false,
                  onBlock (this, [] (BlockComponent& block) { block.state.undo(); }), CMD_STRING + "+Z");
    // trimEnd drops the trailing space when there is no description, so the items read plain
    // "Undo" or "Redo".
    addPopupItem (menu, ("Redo " + state.getRedoDescription()).trimEnd(), state.canRedo(), false,
                  onBlock (this, [] (BlockComponent& block) { block.state.redo(); }), CMD_STRING + "+Shift+Z");
    menu.addSeparator();

    // Builds a submenu listing every type by its name under the current genre; Add and Change To
    // share it and differ only in the action and in whether the own type is ticked.
    auto typeMenu = [&] (std::function<void (BlockComponent&, Block::Type)> action, bool tickOwnType)
    {
        juce::PopupMenu types;

        for (int t = 0; t < Block::numTypes; ++t)
        {
            const auto blockType = static_cast<Block::Type> (t);
            juce::PopupMenu::Item item (global.getBlockName (blockType, global.genre));
            item.setTicked (tickOwnType && blockType == ownType);
            // The type is captured by value, so each item passes its own type, not the loop
            // counter.
            item.setAction (onBlock (this, [action, blockType] (BlockComponent& block) { action (block, blockType); }));
            types.addItem (std::move (item));
        }

        return types;
    };

    // Duplicate and Add both grow the row, so they are offered only below Arrangement::maxBlocks;
    // insertAfter checks the limit again when run.
    if (numBlocks < Arrangement::maxBlocks)
    {
        addPopupItem (menu, "Duplicate", true, false,
                      onBlock (this, [] (BlockComponent& block) { block.duplicate(); }), CMD_STRING + " Click");
        menu.addSubMenu ("Add", typeMenu ([] (BlockComponent& block, Block::Type t) { block.insertAfter (t); }, false));
    }

    menu.addSubMenu ("Change To", typeMenu ([] (BlockComponent& block, Block::Type t) { block.changeType (t); }, true));
    menu.addSeparator();

    // Enabled only while the heights differ from the type's defaults; the defaults are captured by
    // value for the later action.
    addPopupItem (menu, "Reset Shape", info.heights != defaultHeights, false,
                  onBlock (this, [defaultHeights] (BlockComponent& block)
                  {
                      // The block's index is read when the item is chosen, not when the menu was
                      // built.
                      block.editArrangement ([&block, defaultHeights] { block.state.setBlockHeights (block.index, defaultHeights); });
                  }),
                  {});

    addPopupItem (menu, "Rename", true, false, onBlock (this, [] (BlockComponent& block) { block.openRenameDialog(); }), {});

    // Under user-defined names a type that occurs twice shows "Verse 1", which
    // differs from the ordinary name: offering a reset there is harmless.
    if (global.genre == Genre::UserDefined && info.name != genreBlockNames[Genre::PopRockDisco][ownType])
        addPopupItem (menu, "Reset Name", true, false,
                      onBlock (this, [] (BlockComponent& block)
                      {
                          block.editArrangement ([&block] { block.state.resetBlockTypeName (block.type()); });
                      }),
                      {});

    // Delete is offered only while the row has more than one block, so the menu never empties the
    // row.
    if (numBlocks > 1)
    {
        menu.addSeparator();
        addPopupItem (menu, "Delete", true, false, onBlock (this, [] (BlockComponent& block) { block.deleteBlock(); }), "Shift Click");
    }

    menu.addSeparator();
    addPopupItem (menu, "Mute All", true, false, onBlock (this, [] (BlockComponent& block) { block.setAllMuted (true); }), "Shift Click Bkgd");
    addPopupItem (menu, "Unmute All", true, false, onBlock (this, [] (BlockComponent& block) { block.setAllMuted (false); }), CMD_STRING + " Click Bkgd");
    menu.addSeparator();
    // Cancel's action is empty: choosing it only closes the menu, and the close callback still
    // runs.
    addPopupItem (menu, "Cancel", true, false, [] {}, {});

    return menu;
}

void BlockComponent::launchEditPopup (juce::Point<int> position)
{
    // Set before the menu shows: with popupOpen, handleMove ignores moves and the next mouseDown
    // only clears the flag; editPopupOpen keeps the building and label highlighted while painting.
    state.local.popupOpen = true;
    editPopupOpen = true;

    const auto s = scale();
    auto menu = createEditMenu();
    menu.setLookAndFeel (&getLookAndFeel());

    // The target is a one-pixel rectangle at the press point in screen coordinates, so the menu
    // opens at the mouse; withDeletionCheck stops the menu if this block is deleted while it
    // shows.
    const auto options = juce::PopupMenu::Options()
                             .withTargetScreenArea ({ localPointToGlobal (position), localPointToGlobal (position) + juce::Point<int> (1, 1) })
                             .withStandardItemHeight (DisplayScale::pixels (20.0, s))
                             .withDeletionCheck (*this);

    // Runs on every close whatever was chosen; the chosen item's own action has already been
    // attached to it.
    menu.showMenuAsync (options, [self = Self (this)] (int)
    {
        if (self == nullptr)
            return; // its destructor released the editor's flag

        self->editPopupOpen = false;
        self->state.local.popupOpen = false;
        // The repaint removes the highlight that editPopupOpen kept.
        self->repaint();
    });
}

//==============================================================================
juce::PopupMenu BlockComponent::createLengthMenu()
{
    juce::PopupMenu menu;
    addPopupItem (menu, "Cancel", true, false, [] {}, {});
    menu.addSeparator();

    // One item per entry of possible_lengths in index order; the entry equal to the block's
    // current bar count is ticked.
    for (int i = 0; i < numLengths; ++i)
    {
        const auto length = static_cast<Length> (i);
        juce::PopupMenu::Item item { juce::String (possible_lengths[length]) };
        item.setTicked (possible_lengths[length] == info.bars);
        // The action passes the Length index, not the number of bars it stands for.
        item.setAction (onBlock (this, [length] (BlockComponent& block) { block.setTypeLength (length); }));
        menu.addItem (std::move (item));
    }

    return menu;
}

void BlockComponent::launchLengthPopup()
{
    state.local.popupOpen = true;
    // lengthPopupOpen keeps hoverLabel set in handleMove and mouseExit and makes getLabelLayout
    // show the length instead of the next block's start.
    lengthPopupOpen = true;

    const auto s = scale();
    const auto width = DisplayScale::pixels (40.0, s);
    auto menu = createLengthMenu();
    menu.setLookAndFeel (&getLookAndFeel());

    // The menu hangs downwards from a strip of the scaled width centred on the block's screen
    // bounds, and is at least that wide.
    const auto options = juce::PopupMenu::Options()
                             .withTargetScreenArea (getScreenBounds().withSizeKeepingCentre (width, getHeight()))
                             .withMinimumWidth (width)
                             .withPreferredPopupDirection (juce::PopupMenu::Options::PopupDirection::downwards)
                             .withStandardItemHeight (DisplayScale::pixels (20.0, s))
                             .withDeletionCheck (*this);

    menu.showMenuAsync (options, [self = Self (this)] (int)
    {
        if (self == nullptr)
            return; // its destructor released the editor's flags

        // Unlike the edit menu, closing clears the label hover and hovering flags and reloads the
        // type, so its blocks stop showing the length held while the menu was open.
        auto& block = *self;
        block.lengthPopupOpen = false;
        block.state.local.hovering = false;
        block.info.marks.hoverLabel = false;
        block.state.local.popupOpen = false;
        block.prepareUpdate();
        block.reloadType();
    });
}
} // namespace Components
