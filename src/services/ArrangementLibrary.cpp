// The library of arrangements: rebuilt whole from the stored keys after every
// change, with the included arrangements seeded into an empty store and every
// display name kept unique by numbering.

#include "services/GlobalState.h"

#include <algorithm>
#include <limits>

namespace
{
const juce::String saveMarker ("(~)");
const juce::String nameSuffixOpening (" (");

/** e's key with text inserted right after its name field. */
juce::String keyWithNameSuffix (const juce::String& key, const juce::String& nameFieldSuffix)
{
    const auto separator = key.indexOf (Encryption::SEPERATOR);

    if (separator < 0)
        return key;

    return key.substring (0, separator) + nameFieldSuffix + key.substring (separator);
}

/** e's key with its name field replaced. */
juce::String keyWithName (const juce::String& key, const juce::String& name)
{
    return keyWithNameSuffix (key.fromFirstOccurrenceOf (Encryption::SEPERATOR, true, false), Validation::formatNameForKey (name));
}
} // namespace

namespace Validation
{
int extractDuplicateNumber (const juce::String& name)
{
    const auto open = name.indexOfChar ('(');
    const auto close = name.indexOfChar (')');

    if (open < 0 || close < 0 || close <= open)
        return -1;

    const auto inside = name.substring (open + 1, close);

    if (inside == "~")
        return std::numeric_limits<int>::max();

    return Encryption::parseSmallDecimal (inside.initialSectionContainingOnly ("0123456789"),
                                          std::numeric_limits<int>::max() - 1);
}
} // namespace Validation

namespace Global
{
juce::String State::displayName (const EncryptedArrangement& e)
{
    return e.parts.isEmpty() ? juce::String() : e.parts[0];
}

juce::String State::baseName (const juce::String& name)
{
    return name.upToFirstOccurrenceOf (nameSuffixOpening, false, false);
}

void State::seedWithIncludedArrangements()
{
    for (const auto& row : Arrangements::getIncludedArrangements())
        storage.addKey (row.encryptRAW (row.userName));

    storage.save();
}

void State::refreshArrangements()
{
    library.clear();

    if (storage.isEmpty())
        seedWithIncludedArrangements();

    // Keys that do not describe a loadable arrangement stay in the store but
    // never reach the list: a rename would otherwise rewrite them as something else.
    auto probe = Arrangements::getEmptyArrangement (Genre::PopRockDisco);

    for (const auto& key : storage.getKeys())
    {
        EncryptedArrangement entry (key);

        if (! entry.invalid && probe.decrypt (entry) == 0)
            library.push_back (std::move (entry));
    }

    std::sort (library.begin(), library.end(),
               [] (const auto& a, const auto& b) { return a.key.compare (b.key) < 0; });

    library.erase (std::unique (library.begin(), library.end(),
                                [] (const auto& a, const auto& b) { return a.key == b.key; }),
                   library.end());

    processDuplicateArrangementNames();
}

void State::processDuplicateArrangementNames()
{
    // Within a group of one base name: the unnumbered name first, then the
    // numbered ones in numeric order, then a freshly saved (marked) one.
    std::stable_sort (library.begin(), library.end(), [] (const auto& a, const auto& b)
    {
        const auto nameA = displayName (a), nameB = displayName (b);

        if (const auto order = baseName (nameA).compare (baseName (nameB)); order != 0)
            return order < 0;

        const auto numberA = Validation::extractDuplicateNumber (nameA);
        const auto numberB = Validation::extractDuplicateNumber (nameB);

        if (numberA == -1 && numberB == -1)
            return nameA.compare (nameB) < 0;

        if (numberA == -1 || numberB == -1)
            return numberA == -1;

        return numberA < numberB;
    });

    if (library.empty())
        return;

    if (displayName (library[0]).endsWith (saveMarker))
        renameLibraryEntry (0, baseName (displayName (library[0])));

    int count = 0;
    auto firstOfGroup = displayName (library[0]);

    for (size_t i = 1; i < library.size(); ++i)
    {
        const auto name = displayName (library[i]);
        const auto base = baseName (name);

        if (base != baseName (displayName (library[i - 1])))
        {
            if (name.endsWith (saveMarker))
                renameLibraryEntry (i, base);
            else
                count = 0;

            firstOfGroup = displayName (library[i]);
            continue;
        }

        // The first of a group keeps its name, which may be numbered itself
        // (its unnumbered one was deleted): that number is taken.
        auto numbered = base + nameSuffixOpening + juce::String (++count) + ")";

        if (numbered == firstOfGroup)
            numbered = base + nameSuffixOpening + juce::String (++count) + ")";

        renameLibraryEntry (i, numbered);
    }
}

void State::renameLibraryEntry (size_t index, const juce::String& newName)
{
    auto& entry = library[index];

    if (displayName (entry) == newName)
        return;

    // An entry renamed before may have taken this very key (the same song under
    // the name this one had); the store's one copy of it is that entry's now.
    const auto holders = std::count_if (library.begin(), library.end(),
                                        [&entry] (const auto& other) { return other.key == entry.key; });

    if (holders < 2)
        storage.removeKey (entry.key);

    auto renamed = Arrangements::getEmptyArrangement (Genre::PopRockDisco);
    renamed.decrypt (entry); // entries in the library always decode
    renamed.name = newName;

    entry = *renamed.encrypt();
    entry.length = -1;
    storage.addKey (entry.key);
}

void State::saveArrangement (const EncryptedArrangement& e)
{
    if (e.invalid)
        return;

    storage.addKey (keyWithNameSuffix (e.key, Validation::formatNameForKey (" " + saveMarker)));
    refreshArrangements();

    const auto base = baseName (displayName (e));
    const auto sameBase = std::count_if (library.begin(), library.end(),
                                         [&] (const auto& entry) { return baseName (displayName (entry)) == base; });

    // The current arrangement takes the name the library now shows for the
    // new entry: the base name alone, or numbered after the others.
    const auto shownName = sameBase > 1 ? base + nameSuffixOpening + juce::String (sameBase - 1) + ")" : base;
    setArrangement (EncryptedArrangement (keyWithName (e.key, shownName)));
}

void State::deleteArrangement (const EncryptedArrangement& e)
{
    const auto name = displayName (e);

    for (const auto& entry : library)
        if (displayName (entry) == name)
            storage.removeKey (entry.key);

    refreshArrangements();
}

void State::clearTempCache()
{
    const juce::ScopedLock settingsLock (settings.lock);
    const juce::ScopedLock storageLock (storage.lock);

    for (const auto& entry : juce::RangedDirectoryIterator (Cache::getDirectory(), false, "*", juce::File::findFiles))
    {
        const auto file = entry.getFile();

        // The program's own files, and the rescued copies of damaged ones, stay.
        if (file.hasFileExtension (Cache::settingsExtension) || file.hasFileExtension (Cache::storageExtension)
            || file.hasFileExtension (Cache::backupSuffix) || file.isHidden())
            continue;

        file.deleteFile();
    }
}
} // namespace Global
