// SPDX-License-Identifier: GPL-3.0-or-later
#include "services/GlobalState.h"

#include <gtest/gtest.h>

#include <limits>

namespace
{
// Each test gets a fresh Global::State built over an emptied cache directory, so constructing it
// behaves as a first start. Tests that need a later start destroy and rebuild the state
// themselves.
class ArrangementLibraryTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The directory is removed before the state exists, so its constructor finds no stored
        // keys and seeds the 64 included arrangements.
        Cache::getDirectory().deleteRecursively();
        state = std::make_unique<Global::State>();
    }

    void TearDown() override
    {
        // The state is released before the directory is deleted, so whatever it wrote while alive
        // is removed with the rest.
        state.reset();
        Cache::getDirectory().deleteRecursively();
    }

    // Equal name and type always give the same key, so a test can find an entry again by
    // rebuilding its key. Varying the first block's type gives same-named saves different
    // contents.
    static juce::String keyFor (const juce::String& name, Block::Type type = Block::Type::Verse)
    {
        return Arrangement (name, Genre::RBHipHop, { type, Block::Type::Chorus },
                            std::vector<Length> (8, Length::Four)).encryptRAW ("");
    }

    // Display names in library order, which the sorting and numbering checks compare against.
    juce::StringArray names() const
    {
        juce::StringArray result;

        for (const auto& entry : state->library)
            result.add (Global::State::displayName (entry));

        return result;
    }

    // Groups names by Global::State::baseName, so "Song", "Song (1)" and "Song (2)" fall together,
    // and so does "Intro (short)" under "Intro".
    juce::StringArray namesLike (const juce::String& base) const
    {
        juce::StringArray result;

        for (const auto& name : names())
            if (Global::State::baseName (name) == base)
                result.add (name);

        return result;
    }

    // Looks at the raw keys in storage rather than the library, reading the name from parts[0]. It
    // therefore sees the keys a rename rewrote.
    bool storeHoldsName (const juce::String& name) const
    {
        for (const auto& key : state->storage.getKeys())
            if (EncryptedArrangement (key).parts[0] == name)
                return true;

        return false;
    }

    // Goes through saveArrangement, the same path the browser uses.
    void save (const juce::String& name, Block::Type type = Block::Type::Verse)
    {
        state->saveArrangement (EncryptedArrangement (keyFor (name, type)));
    }

    // Held by pointer so a test can drop it and construct another, as a new process would.
    std::unique_ptr<Global::State> state;
};
} // namespace

TEST_F (ArrangementLibraryTest, FirstStartSeedsTheIncludedArrangementsSortedByName)
{
    EXPECT_EQ (state->storage.getKeys().size(), 64u);
    ASSERT_EQ (state->library.size(), 64u);

    auto sorted = names();
    // With false, case matters in the sort, and the library order must already match it.
    sorted.sort (false);
    EXPECT_EQ (names(), sorted);
    EXPECT_TRUE (names().contains ("Modern Pop Song Extended"));

    // On disk at once, not only a second later.
    juce::StringArray lines;
    // The arrangements file holds one key per line and is written during construction.
    lines.addLines (Cache::getDirectory().getChildFile ("Velarin.arrangements").loadFileAsString());
    lines.removeEmptyStrings();
    EXPECT_EQ (lines.size(), 64);

    for (const auto& entry : state->library)
        EXPECT_EQ (entry.length, -1);
}

TEST_F (ArrangementLibraryTest, SavingANewNameKeepsIt)
{
    save ("Song");

    EXPECT_EQ (namesLike ("Song"), juce::StringArray ({ "Song" }));
    EXPECT_EQ (state->current.name, "Song");
    EXPECT_FALSE (state->current.modified);
    EXPECT_TRUE (storeHoldsName ("Song"));
    // The name is stored plain, and no "(~)" form of it stays in the store.
    EXPECT_FALSE (storeHoldsName ("Song (~)"));
    // A saved key is appended to the end of the store.
    EXPECT_EQ (state->storage.getKeys().back(), keyFor ("Song"));
}

TEST_F (ArrangementLibraryTest, SavingAnExistingNameNumbersTheNewEntry)
{
    save ("Song", Block::Type::Verse);
    // Same name, different content: the new entry is numbered (1), and the current arrangement
    // follows it.
    save ("Song", Block::Type::Bridge);
    EXPECT_EQ (namesLike ("Song"), juce::StringArray ({ "Song", "Song (1)" }));
    EXPECT_EQ (state->current.name, "Song (1)");
    EXPECT_EQ (state->current.blocks[0].type, Block::Type::Bridge);

    save ("Song", Block::Type::Intro);
    EXPECT_EQ (namesLike ("Song"), juce::StringArray ({ "Song", "Song (1)", "Song (2)" }));
    EXPECT_EQ (state->current.name, "Song (2)");
    EXPECT_EQ (state->current.blocks[0].type, Block::Type::Intro);
}

TEST_F (ArrangementLibraryTest, NumbersAreCompactedOnRebuild)
{
    state->storage.addKey (keyFor ("Song"));
    // "Song (5)" is the only copy after "Song", so a rebuild renames it to "Song (1)" and rewrites
    // its key in the store.
    state->storage.addKey (keyFor ("Song (5)", Block::Type::Air));
    state->refreshArrangements();

    EXPECT_EQ (namesLike ("Song"), juce::StringArray ({ "Song", "Song (1)" }));
    EXPECT_FALSE (storeHoldsName ("Song (5)"));
    EXPECT_TRUE (storeHoldsName ("Song (1)"));
}

TEST_F (ArrangementLibraryTest, ParenthesesOfTheUserCountAsANumberOnlyInAGroup)
{
    // Alone, "Intro (short)" keeps its name. Once an unnumbered "Intro" joins the group, it is
    // numbered (1) like any other copy.
    state->storage.addKey (keyFor ("Intro (short)"));
    state->refreshArrangements();
    EXPECT_EQ (namesLike ("Intro"), juce::StringArray ({ "Intro (short)" }));

    state->storage.addKey (keyFor ("Intro", Block::Type::Air));
    state->refreshArrangements();
    EXPECT_EQ (namesLike ("Intro"), juce::StringArray ({ "Intro", "Intro (1)" }));
}

TEST_F (ArrangementLibraryTest, ARenameOntoTheKeyOfALaterEntryKeepsBoth)
{
    // Copies of one song: "Song (live)" is numbered "Song (1)", which is the
    // very key of the last copy, and that one is numbered "Song (2)" in turn.
    for (const auto* name : { "Song", "Song (live)", "Song (1)" })
        state->storage.addKey (keyFor (name));

    // "Song (live)" becomes "Song (1)", which collides with the existing "Song (1)" key. That
    // entry moves on to "Song (2)", and no key is lost.
    state->refreshArrangements();

    EXPECT_EQ (namesLike ("Song"), juce::StringArray ({ "Song", "Song (1)", "Song (2)" }));
    // The 64 seeded keys plus the three added ones.
    EXPECT_EQ (state->storage.getKeys().size(), 67u);

    for (const auto* name : { "Song", "Song (1)", "Song (2)" })
        EXPECT_TRUE (storeHoldsName (name)) << name;

    // A second refresh leaves this group as it is.
    state->refreshArrangements();
    EXPECT_EQ (namesLike ("Song"), juce::StringArray ({ "Song", "Song (1)", "Song (2)" }));
}

TEST_F (ArrangementLibraryTest, DeletingRenumbersTheRest)
{
    save ("Song", Block::Type::Verse);
    save ("Song", Block::Type::Bridge);
    save ("Song", Block::Type::Intro);

    // Deleting the middle entry of three moves "Song (2)" down to "Song (1)".
    state->deleteArrangement (EncryptedArrangement (keyFor ("Song (1)")));

    EXPECT_EQ (namesLike ("Song"), juce::StringArray ({ "Song", "Song (1)" }));

    // Starts empty and is filled only by a successful decrypt, which returns 0.
    auto loaded = Arrangements::getEmptyArrangement (Genre::PopRockDisco);
    for (const auto& entry : state->library)
    {
        if (Global::State::displayName (entry) == "Song (1)")
        {
            ASSERT_EQ (loaded.decrypt (entry), 0);
        }
    }

    EXPECT_EQ (loaded.blocks[0].type, Block::Type::Intro); // the former "Song (2)"
}

TEST_F (ArrangementLibraryTest, DeletingTheUnnumberedEntryKeepsTheOthersApart)
{
    save ("Song", Block::Type::Verse);
    save ("Song", Block::Type::Bridge);
    save ("Song", Block::Type::Intro);

    // "Song (1)" leads the group now and keeps its name; the next may not take it too.
    state->deleteArrangement (EncryptedArrangement (keyFor ("Song")));
    EXPECT_EQ (namesLike ("Song"), juce::StringArray ({ "Song (1)", "Song (2)" }));

    state->deleteArrangement (EncryptedArrangement (keyFor ("Song (1)")));
    EXPECT_EQ (namesLike ("Song"), juce::StringArray ({ "Song (2)" }));
}

TEST_F (ArrangementLibraryTest, DeletingEverythingSeedsTheIncludedOnesAgain)
{
    // Iterates over a copy, because each delete changes state->library.
    const auto library = state->library;

    for (const auto& entry : library)
        state->deleteArrangement (entry);

    // Once the last entry is deleted, the included arrangements are seeded again, in the library
    // and in the store.
    EXPECT_EQ (state->library.size(), 64u);
    EXPECT_EQ (state->storage.getKeys().size(), 64u);
}

TEST_F (ArrangementLibraryTest, AKeyStoredTwiceIsListedOnce)
{
    // The keys are pushed onto the vector directly, so the store really holds the same key twice.
    state->storage.keys.push_back (keyFor ("Twice"));
    state->storage.keys.push_back (keyFor ("Twice"));
    state->refreshArrangements();

    EXPECT_EQ (namesLike ("Twice"), juce::StringArray ({ "Twice" }));
    // Listing once does not mean the store drops the repeat.
    EXPECT_EQ (std::count (state->storage.keys.begin(), state->storage.keys.end(), keyFor ("Twice")), 2);
}

TEST_F (ArrangementLibraryTest, KeysThatDoNotLoadStayInTheStoreButNotInTheList)
{
    // Passes validateRawKey, yet does not load as an arrangement.
    const juce::String undecodable ("Broken$Velarin$" + Encryption::fromSetToSet ("1$$9$80$80$126", Encryption::BASE_11, Encryption::BASE_62) + "$");
    ASSERT_EQ (Validation::validateRawKey (undecodable), 0);

    state->storage.addKey (undecodable);
    state->storage.addKey ("not a key at all");
    state->refreshArrangements();

    EXPECT_FALSE (names().contains ("Broken"));
    EXPECT_EQ (state->library.size(), 64u);
    // Both unloadable keys stay in the store, 64 plus 2, while the library keeps only the 64 that
    // load.
    EXPECT_EQ (state->storage.getKeys().size(), 66u);
}

TEST_F (ArrangementLibraryTest, SavedArrangementsSurviveTheNextProcess)
{
    save ("Keeper", Block::Type::Break);
    // A second state reads back the file the first one wrote.
    state.reset();
    state = std::make_unique<Global::State>();

    EXPECT_TRUE (names().contains ("Keeper"));
    EXPECT_EQ (state->library.size(), 65u);
}

TEST_F (ArrangementLibraryTest, SetArrangementLoadsValidKeysOnly)
{
    state->setArrangement (EncryptedArrangement (keyFor ("Loaded", Block::Type::Air)));
    EXPECT_EQ (state->current.name, "Loaded");
    EXPECT_EQ (state->genre, Genre::RBHipHop);

    // A key that does not load leaves the current arrangement and its name as they were.
    state->setArrangement (EncryptedArrangement ("nonsense"));
    EXPECT_EQ (state->current.name, "Loaded");
}

TEST_F (ArrangementLibraryTest, ClearTempCacheKeepsTheProgramsFiles)
{
    const auto folder = Cache::getDirectory();
    folder.getChildFile ("guide.mid").replaceWithText ("x");
    folder.getChildFile ("picture.jpg").replaceWithText ("x");
    folder.getChildFile ("Velarin.arrangements.bak").replaceWithText ("x");

    // Other files in the cache folder go, while the backup, the arrangements file and the settings
    // file stay.
    state->clearTempCache();

    EXPECT_FALSE (folder.getChildFile ("guide.mid").exists());
    EXPECT_FALSE (folder.getChildFile ("picture.jpg").exists());
    EXPECT_TRUE (folder.getChildFile ("Velarin.arrangements.bak").exists());
    EXPECT_TRUE (folder.getChildFile ("Velarin.arrangements").exists());
    EXPECT_TRUE (folder.getChildFile ("Velarin.settings").exists());
}

TEST (Validation, ExtractDuplicateNumberCases)
{
    // The first parenthesised group decides the number. Missing or unclosed: -1. Non-digits: 0.
    // Leading digits count, so "7b" gives 7. "~" gives the largest int. A number too large for an
    // int gives one less than the largest.
    const std::pair<const char*, int> cases[] = {
        { "Song", -1 },
        { "Song (", -1 },
        { "Song )(", -1 },
        { "Song (3)", 3 },
        { "Song (12) (4)", 12 },
        { "Song (x)", 0 },
        { "Song (7b)", 7 },
        { "Song (~)", std::numeric_limits<int>::max() },
        { "Song (99999999999999)", std::numeric_limits<int>::max() - 1 },
    };

    for (const auto& [name, number] : cases)
        EXPECT_EQ (Validation::extractDuplicateNumber (name), number) << name;
}

namespace
{
/** FNV-1a over the UTF-8 of text: a fingerprint of a whole listing. */
juce::uint64 fingerprint (const juce::String& text)
{
    // The standard 64-bit FNV offset basis. The multiplier below is the FNV prime.
    juce::uint64 hash = 14695981039346656037ull;

    for (auto* p = text.toRawUTF8(); *p != 0; ++p)
        hash = (hash ^ static_cast<juce::uint8> (*p)) * 1099511628211ull;

    return hash;
}

/** A store as years of use leave it, the same in every run: copies of a few
    songs under shared names, numbered and unnumbered, the user's own
    parentheses, save markers, repeated keys and keys that do not load. */
std::vector<juce::String> untidyStore (int count)
{
    // Long names: numbered as they are, and near the longest a key holds, where numbering shortens them.
    const auto longName = juce::String::repeatedString ("Long", 504), longest = juce::String::repeatedString ("Long", 508);
    // The last two bases are 2016 and 2032 characters long.
    const juce::String bases[] = { "Song", "Ballad", "Jam", "Intro (short)", juce::String::fromUTF8 ("Übung Nr"), "A(1) B", "Z", "song", longName, longest };
    // The empty suffix appears twice, so unnumbered names are drawn twice as often. "(4)"
    // deliberately has no space before it.
    const char* const suffixes[] = { "", "", " (1)", " (2)", " (3)", " (12)", " (~)", " (x)", " (7b)", " (", "(4)", " (0)" };
    // A fixed seed makes every run produce the same store, which the recorded fingerprints rely
    // on.
    juce::Random random (20240611);
    std::vector<juce::String> keys;

    for (int i = 0; i < count; ++i)
    {
        // Roll 0–3 repeats an earlier key when one exists, otherwise falls to the next case. 4–5
        // adds an unloadable key, 6 adds a non-key, and the other 93 build a real arrangement.
        const auto roll = random.nextInt (100);

        if (roll < 4 && ! keys.empty())
        {
            keys.push_back (keys[static_cast<size_t> (random.nextInt (static_cast<int> (keys.size())))]);
            continue;
        }

        if (roll < 6)
        {
            keys.push_back ("Broken$Velarin$" + Encryption::fromSetToSet ("1$$9$80$80$126", Encryption::BASE_11, Encryption::BASE_62) + "$");
            continue;
        }

        if (roll < 7)
        {
            // The index keeps each non-key distinct.
            keys.push_back ("not a key " + juce::String (i));
            continue;
        }

        // Few distinct contents, so that renamed copies meet keys that exist.
        // One draw per statement: within one expression the order of the
        // draws would be the compiler's choice (the suffix comes first here).
        const auto content = random.nextInt (3);
        const auto* suffix = suffixes[random.nextInt (juce::numElementsInArray (suffixes))];
        const auto& base = bases[random.nextInt (juce::numElementsInArray (bases))];
        const auto name = base + suffix;
        // The content value picks the first block type and the genre, and it decides the argument
        // passed to encryptRAW.
        std::vector<Block::Type> types { static_cast<Block::Type> (content), Block::Type::Chorus };
        keys.push_back (Arrangement (name, static_cast<Genre> (content), types, std::vector<Length> (8, Length::Four))
                            .encryptRAW (content == 2 ? "Someone" : ""));
    }

    return keys;
}

juce::String listing (const std::vector<EncryptedArrangement>& library)
{
    juce::String text;

    // One line per entry with name, key and length, so any change of order, naming or key shows in
    // the fingerprint.
    for (const auto& entry : library)
        text << Global::State::displayName (entry) << '\t' << entry.key << '\t' << entry.length << '\n';

    return text;
}

juce::String listing (const std::vector<juce::String>& keys)
{
    juce::String text;

    for (const auto& key : keys)
        text << key << '\n';

    return text;
}
} // namespace

// The order, names, numbering and the store's rewritten keys of an untidy
// store, as the library has always built them: fingerprints of the listings
// recorded from that code. A failure writes the listing beside the cache.
TEST_F (ArrangementLibraryTest, AnUntidyStoreBuildsTheLibraryItAlwaysHas)
{
    // A mismatch writes the listing to the temp directory and adds a non-fatal failure, so every
    // later check still runs.
    const auto check = [] (const juce::String& what, const juce::String& text, juce::uint64 expected)
    {
        const auto actual = fingerprint (text);

        if (actual != expected)
        {
            const auto file = juce::File::getSpecialLocation (juce::File::tempDirectory).getChildFile ("velarin-" + what + ".txt");
            file.replaceWithText (text);
            ADD_FAILURE() << what << ": fingerprint " << actual << ", listing in " << file.getFullPathName();
        }
    };

    {
        // The save thread may be looking at the keys right now.
        const juce::ScopedLock lock (state->storage.lock);
        // The keys are swapped under the store's own lock.
        state->storage.keys = untidyStore (400);
    }

    state->refreshArrangements();
    // Of the 400 keys, 207 load and stay distinct.
    EXPECT_EQ (state->library.size(), 207u);
    check ("library-after-refresh", listing (state->library), 8569784209738339439ull);
    check ("store-after-refresh", listing (state->storage.getKeys()), 4312650468490775474ull);

    // Not settled after one: renames onto keys the store holds already change the next.
    state->refreshArrangements();
    check ("library-after-second-refresh", listing (state->library), 6241207882304778539ull);
    check ("store-after-second-refresh", listing (state->storage.getKeys()), 8113091878090537178ull);

    // Saves into groups and deletes of whole names, as the browser does them.
    const auto more = untidyStore (460);

    // Same seed, so the first 400 keys match the store built above. Only indices 400, 406 … 454
    // are new, giving ten saves.
    for (size_t i = 400; i < more.size(); i += 6)
        state->saveArrangement (EncryptedArrangement (more[i]));

    // The library shrinks and renumbers as entries are deleted, so each index refers to the list
    // as it stands at that moment.
    for (size_t i = 0; i < state->library.size(); i += 37)
        state->deleteArrangement (state->library[i]);

    check ("library-after-edits", listing (state->library), 12359433317267633883ull);
    check ("store-after-edits", listing (state->storage.getKeys()), 4037949942523032193ull);
    // Also pins which arrangement the edits left current, by its name and key.
    check ("current-after-edits", state->current.name + "\t" + state->current.encryptRAW (""), 17373141417612112672ull);
}
