// SPDX-License-Identifier: GPL-3.0-or-later
#include "services/GlobalState.h"

#include "services/Callbacks.h"

#include <cmath>

namespace Global
{
namespace
{
    juce::File cacheFile (const char* extension)
    {
        return Cache::getDirectory().getChildFile (juce::String (Cache::fileBaseName) + extension);
    }

    juce::String makeInstallationId()
    {
        juce::Random random; // seeded from the clock and the system
        const juce::String digits ("0123456789abcdef");
        juce::String id;

        for (int i = 0; i < 32; ++i)
            id += juce::String::charToString (digits[random.nextInt (16)]);

        return id;
    }
} // namespace

State::State()
    : settings (cacheFile (Cache::settingsExtension)),
      storage (cacheFile (Cache::storageExtension)),
      current (Arrangements::getEmptyArrangement (Genre::PopRockDisco))
{
    // Another process's writes reach this one's library and editors.
    settings.onChangedElsewhere = [this] { externalChanges.noteSettingsChanged(); };
    storage.onChangedElsewhere = [this] { externalChanges.noteStoreChanged(); };

    settings.load();
    storage.load();
    refreshCachedSettings();
    barsFollowHostMeter = static_cast<bool> (getSetting (hostmeter));

    refreshArrangements();

    theme = Themes::Normal();

    fromKey (Arrangements::getDefaultArrangement (Genre::PopRockDisco).encryptRAW (Arrangement::ownUserName));
    songChangesAtStart = current.lock.changeCount();

    if (getSetting (uuid).toString().isEmpty())
        setSetting (uuid, makeInstallationId());

    network.queueUsageReport();

    // Settings reach the disk within a second of a change, not only at the end.
    settings.startAutoSave();
}

State::~State()
{
    // Only what this process changed is written: a process that changed
    // nothing (a host's plug-in scan) leaves both files as they are, and
    // what others saved meanwhile stays.
    storage.stopSaving();
    settings.stopAutoSave();
    settings.saveIfChanged();
    storage.saveIfChanged();
}

void State::takeInExternalChanges()
{
    const auto storeChanged = externalChanges.takeStoreChange();
    const auto settingsChanged = externalChanges.takeSettingsChange();

    if (storeChanged)
        refreshArrangements();

    // The scale, the block names and the look may have changed with the settings.
    if (settingsChanged)
    {
        refreshCachedSettings();
        callbacks.trigger (Callbacks::Global::resize);
    }

    if (storeChanged || settingsChanged)
        callbacks.trigger (Callbacks::Global::arrangement);
}

void State::refreshLibraryFromDisk()
{
    storage.reloadIfChangedOnDisk();
    takeInExternalChanges();
}

double State::getScale() const
{
    constexpr double smallest = 0.5, largest = 4.0;
    const auto stored = getSetting (scale);
    const auto value = stored.isDouble() || stored.isInt() || stored.isInt64() || stored.isString()
                           ? static_cast<double> (stored) : 1.0;

    return std::isfinite (value) && value >= smallest && value <= largest ? value : 1.0;
}

juce::var State::getSetting (const juce::Identifier& key) const
{
    static const juce::NamedValueSet defaults {
        { "username", "" },   { "scale", 1.0 },        { "guisync", true },
        { "devmode", false }, { "guide", "midi1" },    { "colorcoded", false },
        { "showhelp", true }, { "initmute", false },   { "uuid", "" },
        { "message", "" },    { "hostmeter", false },
    };

    const juce::ScopedLock sl (settings.lock);

    if (const auto* value = settings.getVarPointer (key))
        return *value;

    return defaults[key];
}

void State::setSetting (const juce::Identifier& key, const juce::var& value)
{
    {
        const juce::ScopedLock sl (settings.lock);
        settings.set (key, value);
    }

    refreshCachedSettings();
}

void State::refreshCachedSettings()
{
    cachedScale = getScale();
    cachedShowHelp = static_cast<bool> (getSetting (showhelp));
    cachedGuiSync = static_cast<bool> (getSetting (guisync));
}

juce::String State::toKey() const
{
    // Also called by a host saving its project on a thread of its own.
    return current.encryptRAWLocked (getSetting (username).toString());
}

bool State::fromKey (juce::String key)
{
    if (Validation::validateRawKey (key) != 0)
        return false;

    return setArrangement (EncryptedArrangement (key));
}

bool State::setArrangement (const EncryptedArrangement& e)
{
    if (e.invalid || current.decrypt (e) != 0)
        return false;

    genre = current.genre;

    // Undoing an edit of the song before must not bring it back over this one.
    // The history belongs to the message thread; from another it is emptied there.
    if (juce::MessageManager::existsAndIsCurrentThread() || juce::MessageManager::getInstanceWithoutCreating() == nullptr)
        history.clearUndoHistory();
    else
        historyOutdated = true;

    return true;
}

juce::String State::getBlockName (Block::Type type, Genre genreToUse) const
{
    if (genreToUse == Genre::UserDefined)
    {
        const auto name = getSetting (userGenrePrefix + juce::String (static_cast<int> (type)));
        return name.isVoid() ? juce::String (genreBlockNames[Genre::PopRockDisco][type]) : name.toString();
    }

    return genreBlockNames[genreToUse][type];
}

void State::setUserDefinedBlockName (Block::Type type, const juce::String& name)
{
    setSetting (userGenrePrefix + juce::String (static_cast<int> (type)), name);
}
} // namespace Global
