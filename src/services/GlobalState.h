// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "model/Arrangement.h"
#include "services/CallbackMap.h"
#include "services/ExternalChanges.h"
#include "services/NetworkService.h"
#include "services/SettingsFile.h"
#include "services/StorageFile.h"
#include "services/Theme.h"

#include <juce_data_structures/juce_data_structures.h>

#include <atomic>
#include <vector>

class State;

namespace Validation
{
/** The number in a library name's parentheses: -1 without a "(...)" pair,
    the largest int for the save marker "(~)", else its leading digits (0 if none). */
int extractDuplicateNumber (const juce::String& name);
} // namespace Validation

namespace Global
{
/** What every plug-in instance in the process shares: settings, the library of
    arrangements, the current arrangement, the live instances and the process-wide
    callbacks. Held through juce::SharedResourcePointer: the first instance
    creates it, the last one destroys it. Used on the message thread, except
    that audio threads copy current's blocks under current.lock and read
    posOffset, and that a host may save or restore a project on a thread of its
    own: a restore writes current under its lock, the theme under instancesLock,
    and leaves the history to the message thread (historyOutdated).
*/
class State
{
public:
    State();
    ~State();

    /** The current arrangement's share key, carrying the "username" setting. */
    juce::String toKey() const;

    /** Loads a share key into the current arrangement; anything that is not a
        valid key is ignored. True when the key was loaded. */
    bool fromKey (juce::String key);

    /** The display name of a block type in a genre; user-defined names come from the settings. */
    juce::String getBlockName (Block::Type type, Genre genre) const;

    /** Stores a user-defined block name (not yet written to disk, no callback). */
    void setUserDefinedBlockName (Block::Type type, const juce::String& name);

    /** A setting, or its default when it is absent. Any thread. */
    juce::var getSetting (const juce::Identifier& key) const;

    /** Changes a setting (message thread); it reaches the file within a second. */
    void setSetting (const juce::Identifier& key, const juce::var& value);

    /** The display scale every editor size is multiplied by (the "scale" setting).
        A value no editor could be drawn at (not a number, not positive, or
        beyond what any menu offers, as a hand-edited file may hold) reads as 1. */
    double getScale() const;

    /** getScale(), "showhelp" and "guisync" as the settings held them at the
        last refresh, read without the settings lock: paint and timer code
        never wait for it. setSetting() and the taking in of another process's
        settings refresh them; whatever changes the settings otherwise calls
        refreshCachedSettings(). Any thread. */
    double getCachedScale() const noexcept    { return cachedScale.load (std::memory_order_relaxed); }
    bool getCachedShowHelp() const noexcept   { return cachedShowHelp.load (std::memory_order_relaxed); }
    bool getCachedGuiSync() const noexcept    { return cachedGuiSync.load (std::memory_order_relaxed); }
    void refreshCachedSettings();

    //==============================================================================
    // The library of arrangements, rebuilt from the stored keys after every change.

    void refreshArrangements();
    void processDuplicateArrangementNames();

    /** Takes in what another process saved, renamed or deleted since this one
        last looked, rebuilding the library (and telling the editors) if that
        changed anything. Called before the library is shown or searched; the
        store's thread also looks every second. */
    void refreshLibraryFromDisk();

    /** Stores e as a new library entry and makes it the current arrangement. */
    void saveArrangement (const EncryptedArrangement& e);

    /** Removes from the store every arrangement with e's display name. */
    void deleteArrangement (const EncryptedArrangement& e);

    /** Loads e into the current arrangement (an invalid e changes nothing);
        true when it was loaded. */
    bool setArrangement (const EncryptedArrangement& e);

    /** Deletes the temporary files of the cache folder, keeping the program's own files. */
    void clearTempCache();

    /** The name the library shows for an entry. */
    static juce::String displayName (const EncryptedArrangement& e);

    /** A display name without its " (...)" suffix. */
    static juce::String baseName (const juce::String& displayName);

    //==============================================================================
    Taskel::CallbackMap<void()> callbacks;

    /** Destroyed after both files, whose threads may note a change until they stop. */
    Cache::ExternalChanges externalChanges { [this] { takeInExternalChanges(); } };

    Cache::SettingsFile settings;

    const juce::Identifier username { "username" };
    const juce::Identifier scale { "scale" };
    const juce::Identifier guisync { "guisync" };
    const juce::Identifier devmode { "devmode" };
    const juce::Identifier guide { "guide" };
    const juce::Identifier colorcoded { "colorcoded" };
    const juce::Identifier showhelp { "showhelp" };
    const juce::Identifier initmute { "initmute" };
    const juce::Identifier hostmeter { "hostmeter" };
    const juce::Identifier uuid { "uuid" };
    const juce::Identifier analytics { "analytics" };
    const juce::Identifier message { "message" };
    const juce::String userGenrePrefix { "usergenre" };

    Cache::StorageFile storage;
    NetworkService network;

    /** The history of edits of the current arrangement, one for the process
        since every instance shows the same song; emptied whenever another
        arrangement is loaded. Keeps the last 200 steps. Message thread only:
        use it through getHistory(). */
    juce::UndoManager history { 1, 200 };

    /** Set where another arrangement was loaded on a thread other than the
        message thread (a host restoring a project on a thread of its own). */
    std::atomic<bool> historyOutdated { false };

    /** The history, emptied first when a load elsewhere has outdated it. Message thread. */
    juce::UndoManager& getHistory()
    {
        if (historyOutdated.exchange (false))
            history.clearUndoHistory();

        return history;
    }

    /** Whether the current song was changed or replaced since this state was
        created. Every change of the song is made under its lock, which counts
        them, so no path of an edit or a load can be missed. Any thread. */
    bool songChangedSinceStart() const noexcept { return current.lock.changeCount() != songChangesAtStart; }

    std::vector<EncryptedArrangement> library;
    Genre genre = Genre::PopRockDisco;
    Arrangement current;

    std::vector<::State*> instances;
    /** Guards instances and theme: a host may save or restore a project on a
        thread of its own while the message thread changes the theme. */
    juce::CriticalSection instancesLock;
    Theme theme;

    // Saved in every project and restored with its song-wide part, on whichever
    // thread the host calls; the editors read them on the message thread.
    std::atomic<bool> sendMidi { false };
    std::atomic<bool> singleNote { false };
    std::atomic<double> posOffset { 0.0 }; // bars; read by the audio threads
    /** A bar of the song is a bar of the host's meter, not four quarter notes.
        Starts as the "hostmeter" setting; read by the audio threads. */
    std::atomic<bool> barsFollowHostMeter { false };
    std::atomic<float> editorWidth { 0.0f };

    // For restores of projects: the song's change count once the song every
    // process starts with is in place (set by the constructor), and whether a
    // project's song-wide part has been applied (under instancesLock).
    uint64_t songChangesAtStart = 0;
    bool songRestored = false;

private:
    std::atomic<double> cachedScale { 1.0 };
    std::atomic<bool> cachedShowHelp { true }, cachedGuiSync { true };

    void renameLibraryEntry (size_t index, const juce::String& newName);
    void seedWithIncludedArrangements();
    /** The rebuild of refreshArrangements, without seeding; called under storage.lock. */
    void rebuildLibrary();
    /** On the message thread, after another process changed a file. */
    void takeInExternalChanges();

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (State)
};
} // namespace Global
