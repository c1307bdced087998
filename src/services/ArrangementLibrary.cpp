// SPDX-License-Identifier: GPL-3.0-or-later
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

/** a.compare (b), byte by byte as far as that gives the same answer. The
    framework compares decoded characters; up to the first differing byte both
    texts decode alike, and where both bytes there are ASCII no character
    before can have taken them in, so they decide. Other cases (non-ASCII
    there, or malformed UTF-8) go to the framework's compare. */
int compareTexts (const juce::String& a, const juce::String& b) noexcept
{
    auto* p = a.toRawUTF8();
    auto* q = b.toRawUTF8();

    while (*p == *q && *p != 0)
    {
        ++p;
        ++q;
    }

    const auto x = static_cast<juce::uint8> (*p), y = static_cast<juce::uint8> (*q);

    if (x < 0x80 && y < 0x80)
        return x == y ? 0 : (x < y ? -1 : 1);

    return a.compare (b);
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
    {
        // All at once, as far as the save thread sees.
        const juce::ScopedLock sl (storage.lock);

        for (const auto& row : Arrangements::getIncludedArrangements())
            storage.addKey (row.encryptRAW (row.userName));
    }

    // On disk at once, before anything else happens: a seeded store is what
    // every other process must find. This is the one save of the store made
    // on the caller's thread (a first start, a cleared cache, the last
    // arrangement deleted); it holds no lock that paint or timers take.
    storage.save();
}

void State::refreshArrangements()
{
    if (storage.isEmpty())
        seedWithIncludedArrangements();

    const juce::ScopedLock sl (storage.lock);
    rebuildLibrary();
}

void State::rebuildLibrary()
{
    library.clear();

    // Keys that do not describe a loadable arrangement stay in the store but
    // never reach the list: a rename would otherwise rewrite them as something else.
    auto probe = Arrangements::getEmptyArrangement (Genre::PopRockDisco);
    std::vector<EncryptedArrangement> loadable;

    for (const auto& key : storage.getKeys())
    {
        EncryptedArrangement entry (key);

        if (! entry.invalid && probe.decrypt (entry) == 0)
            loadable.push_back (std::move (entry));
    }

    // Sorted by key through indices, the entries themselves moved once: the
    // same comparisons in the same sequence, so even keys that compare equal
    // without being the same bytes end up as they always have.
    std::vector<size_t> order (loadable.size());

    for (size_t i = 0; i < order.size(); ++i)
        order[i] = i;

    std::sort (order.begin(), order.end(),
               [&loadable] (size_t a, size_t b) { return compareTexts (loadable[a].key, loadable[b].key) < 0; });

    order.erase (std::unique (order.begin(), order.end(),
                              [&loadable] (size_t a, size_t b) { return loadable[a].key == loadable[b].key; }),
                 order.end());

    library.reserve (order.size());

    for (auto index : order)
        library.push_back (std::move (loadable[index]));

    processDuplicateArrangementNames();
}

namespace
{
/** What the library is ordered by, worked out once for an entry rather than
    in every comparison. */
struct NameOrder
{
    juce::String name, base;
    int number;
    size_t index;

    NameOrder (const EncryptedArrangement& entry, size_t entryIndex)
        : name (State::displayName (entry)),
          base (State::baseName (name)),
          number (Validation::extractDuplicateNumber (name)),
          index (entryIndex)
    {
    }
};
} // namespace

void State::processDuplicateArrangementNames()
{
    std::vector<NameOrder> names;
    names.reserve (library.size());

    for (size_t i = 0; i < library.size(); ++i)
        names.emplace_back (library[i], i);

    // Within a group of one base name: the unnumbered name first, then the
    // numbered ones in numeric order, then a freshly saved (marked) one.
    std::stable_sort (names.begin(), names.end(), [] (const NameOrder& a, const NameOrder& b)
    {
        if (const auto order = compareTexts (a.base, b.base); order != 0)
            return order < 0;

        if (a.number == -1 && b.number == -1)
            return compareTexts (a.name, b.name) < 0;

        if (a.number == -1 || b.number == -1)
            return a.number == -1;

        return a.number < b.number;
    });

    std::vector<EncryptedArrangement> sorted;
    sorted.reserve (library.size());

    for (const auto& entry : names)
        sorted.push_back (std::move (library[entry.index]));

    library = std::move (sorted);

    if (library.empty())
        return;

    // A rename may change more than the suffix (a name too long for a key is
    // shortened): what the loop reads of a renamed entry is read from it again.
    const auto rename = [&] (size_t i, const juce::String& newName)
    {
        if (names[i].name == newName)
            return;

        renameLibraryEntry (i, newName);
        names[i] = NameOrder (library[i], i);
    };

    if (names[0].name.endsWith (saveMarker))
        rename (0, names[0].base);

    int count = 0;
    auto firstOfGroup = names[0].name;

    for (size_t i = 1; i < library.size(); ++i)
    {
        const auto name = names[i].name;
        const auto base = names[i].base;

        if (base != names[i - 1].base)
        {
            if (name.endsWith (saveMarker))
                rename (i, base);
            else
                count = 0;

            firstOfGroup = names[i].name;
            continue;
        }

        // The first of a group keeps its name, which may be numbered itself
        // (its unnumbered one was deleted): that number is taken.
        auto numbered = base + nameSuffixOpening + juce::String (++count) + ")";

        if (numbered == firstOfGroup)
            numbered = base + nameSuffixOpening + juce::String (++count) + ")";

        rename (i, numbered);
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

    {
        // The marked key never reaches the file: the save thread, which
        // another process may read after, waits until the rebuild has named it.
        const juce::ScopedLock sl (storage.lock);
        storage.addKey (keyWithNameSuffix (e.key, Validation::formatNameForKey (" " + saveMarker)));
        rebuildLibrary();
    }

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

    {
        // Removed and renumbered in one step, as far as the save thread sees.
        const juce::ScopedLock sl (storage.lock);

        for (const auto& entry : library)
            if (displayName (entry) == name)
                storage.removeKey (entry.key);

        if (! storage.isEmpty())
        {
            rebuildLibrary();
            return;
        }
    }

    refreshArrangements();
}

void State::clearTempCache()
{
    // No lock: the files of the store and the settings, their backups and
    // the temporaries their saves write (hidden) are all left alone.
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
