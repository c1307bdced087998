// SPDX-License-Identifier: GPL-3.0-or-later
// The home bar's "Arrangement" menu with its save, rename, new and delete flows.

#include "editor/bars/HomeBar.h"

namespace Components
{
void HomeBar::openMenu (juce::PopupMenu menu, juce::PopupMenu::Options options)
{
    menu.setLookAndFeel (&getLookAndFeel());
    state.local.popupOpen = true;

    // A bar destroyed meanwhile leaves the flag to whoever opened the next menu.
    showMenu (menu, options.withStandardItemHeight (static_cast<int> (20.0f * scale())),
              [safe = juce::Component::SafePointer<HomeBar> (this)] (int)
              {
                  if (safe != nullptr)
                      safe->state.local.popupOpen = false;
              });
}

juce::PopupMenu HomeBar::createArrangementMenu()
{
    // The actions run after the menu has closed, possibly after the bar has gone.
    auto act = [safe = juce::Component::SafePointer<HomeBar> (this)] (void (HomeBar::*flow)())
    {
        return [safe, flow]
        {
            if (safe != nullptr)
                (safe.getComponent()->*flow)();
        };
    };

    juce::PopupMenu menu;
    menu.addItem ("Save", state.global->current.modified, false, act (&HomeBar::saveCurrent));
    menu.addItem ("Save As...", act (&HomeBar::saveCurrentAs));
    menu.addItem ("Rename", act (&HomeBar::renameCurrent));
    menu.addSeparator();
    menu.addItem ("New Empty", act (&HomeBar::newEmpty));
    menu.addItem ("New Default", act (&HomeBar::newDefault));
    menu.addSeparator();
    menu.addItem ("Delete", act (&HomeBar::deleteCurrent));
    return menu;
}

void HomeBar::showArrangementMenu()
{
    openMenu (createArrangementMenu(), juce::PopupMenu::Options().withTargetComponent (&arrangementButton));
}

//==============================================================================
EncryptedArrangement HomeBar::currentKey() const
{
    return EncryptedArrangement (state.global->current.encryptRAW (Arrangement::ownUserName));
}

EncryptedArrangement HomeBar::currentKeyNamed (const juce::String& name) const
{
    Arrangement copy (state.global->current);
    copy.name = name;
    return EncryptedArrangement (copy.encryptRAW (Arrangement::ownUserName));
}

void HomeBar::askForName (const juce::String& message, const juce::String& initialText,
                          std::function<void (const juce::String&)> onName)
{
    confirmationWindow.openWithEditor (message, Encryption::BASE_TEXT,
                                       [safe = juce::Component::SafePointer<HomeBar> (this), onName] (const juce::String& text)
    {
        if (safe == nullptr)
            return;

        // Spaces alone would make a name the list shows as nothing.
        const auto name = text.trim();

        if (name.isEmpty())
            safe->confirmationWindow.reopen (emptyNameMessage);
        else
            onName (name);
    }, initialText);
}

void HomeBar::saveCurrent()
{
    confirmationWindow.open ("Overwrite " + state.global->current.name + "?",
                             [safe = juce::Component::SafePointer<HomeBar> (this)]
    {
        if (safe == nullptr)
            return;

        // Written from the arrangement as it is now: its cached key may be from before the edits.
        const auto key = safe->currentKey();

        // The stored version goes only when the new one can take its place.
        if (key.invalid)
            return;

        safe->state.deleteArrangement (key);
        safe->state.saveArrangement (key);
        safe->changed();
    });
}

void HomeBar::saveCurrentAs()
{
    askForName ("Save Arrangement As...", {}, [this] (const juce::String& name)
    {
        const auto key = currentKeyNamed (name);

        if (key.invalid)
            return;

        state.saveArrangement (key);
        changed();
    });
}

void HomeBar::renameCurrent()
{
    askForName ("Rename Arrangement As...", state.global->current.name, [this] (const juce::String& name)
    {
        const auto renamed = currentKeyNamed (name);

        if (renamed.invalid)
            return;

        const auto stored = EncryptedArrangement (*state.global->current.encrypt());
        state.deleteArrangement (stored);
        state.saveArrangement (renamed);
        changed();
    });
}

void HomeBar::newEmpty()
{
    // Asks first: a new arrangement would otherwise drop unsaved edits without a word.
    unlessChangesWouldBeLost ([this]
    {
        load (EncryptedArrangement (Arrangements::getEmptyArrangement (state.global->genre).encryptRAW (Arrangement::ownUserName)));
    });
}

void HomeBar::newDefault()
{
    unlessChangesWouldBeLost ([this]
    {
        load (EncryptedArrangement (Arrangements::getDefaultArrangement (state.global->genre).encryptRAW (Arrangement::ownUserName)));
    });
}

void HomeBar::deleteCurrent()
{
    confirmationWindow.open ("Delete " + state.global->current.name + "?",
                             [safe = juce::Component::SafePointer<HomeBar> (this)]
    {
        if (safe == nullptr)
            return;

        auto& self = *safe.getComponent();
        auto& box = self.arrangementBox;
        const auto i = box.selectedIndex;
        const auto n = static_cast<int> (self.rows.size());

        self.state.deleteArrangement (self.currentKey());

        // The neighbour in the list as it was before the deletion. An index past
        // the rows falls back to the first, as the box would, but without the
        // box reporting it as a second change.
        auto j = i != 0 ? i - 1 : 1;

        if (j >= n)
            j = 0;

        box.selectedIndex = j;
        box.refresh();

        const auto hasNeighbour = j >= 0 && j < n;
        const auto neighbour = hasNeighbour ? self.rows[static_cast<size_t> (j)] : EncryptedArrangement ({});

        // Every list stops showing the deleted row at once, even when the
        // neighbour is not loaded after all.
        self.changed();

        if (safe != nullptr && hasNeighbour)
            self.unlessChangesWouldBeLost ([&self, neighbour] { self.load (neighbour); });
    });
}
} // namespace Components
