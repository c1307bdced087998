#include "services/GlobalState.h"

#include <gtest/gtest.h>

#include <limits>

namespace
{
class ArrangementLibraryTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        Cache::getDirectory().deleteRecursively();
        state = std::make_unique<Global::State>();
    }

    void TearDown() override
    {
        state.reset();
        Cache::getDirectory().deleteRecursively();
    }

    static juce::String keyFor (const juce::String& name, Block::Type type = Block::Type::Verse)
    {
        return Arrangement (name, Genre::RBHipHop, { type, Block::Type::Chorus },
                            std::vector<Length> (8, Length::Four)).encryptRAW ("");
    }

    juce::StringArray names() const
    {
        juce::StringArray result;

        for (const auto& entry : state->library)
            result.add (Global::State::displayName (entry));

        return result;
    }

    juce::StringArray namesLike (const juce::String& base) const
    {
        juce::StringArray result;

        for (const auto& name : names())
            if (Global::State::baseName (name) == base)
                result.add (name);

        return result;
    }

    bool storeHoldsName (const juce::String& name) const
    {
        for (const auto& key : state->storage.getKeys())
            if (EncryptedArrangement (key).parts[0] == name)
                return true;

        return false;
    }

    void save (const juce::String& name, Block::Type type = Block::Type::Verse)
    {
        state->saveArrangement (EncryptedArrangement (keyFor (name, type)));
    }

    std::unique_ptr<Global::State> state;
};
} // namespace

TEST_F (ArrangementLibraryTest, FirstStartSeedsTheIncludedArrangementsSortedByName)
{
    EXPECT_EQ (state->storage.getKeys().size(), 64u);
    ASSERT_EQ (state->library.size(), 64u);

    auto sorted = names();
    sorted.sort (false);
    EXPECT_EQ (names(), sorted);
    EXPECT_TRUE (names().contains ("Modern Pop Song Extended"));

    // On disk at once, not only a second later.
    juce::StringArray lines;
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
    EXPECT_FALSE (storeHoldsName ("Song (~)"));
    EXPECT_EQ (state->storage.getKeys().back(), keyFor ("Song"));
}

TEST_F (ArrangementLibraryTest, SavingAnExistingNameNumbersTheNewEntry)
{
    save ("Song", Block::Type::Verse);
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
    state->storage.addKey (keyFor ("Song (5)", Block::Type::Air));
    state->refreshArrangements();

    EXPECT_EQ (namesLike ("Song"), juce::StringArray ({ "Song", "Song (1)" }));
    EXPECT_FALSE (storeHoldsName ("Song (5)"));
    EXPECT_TRUE (storeHoldsName ("Song (1)"));
}

TEST_F (ArrangementLibraryTest, ParenthesesOfTheUserCountAsANumberOnlyInAGroup)
{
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

    state->refreshArrangements();

    EXPECT_EQ (namesLike ("Song"), juce::StringArray ({ "Song", "Song (1)", "Song (2)" }));
    EXPECT_EQ (state->storage.getKeys().size(), 67u);

    for (const auto* name : { "Song", "Song (1)", "Song (2)" })
        EXPECT_TRUE (storeHoldsName (name)) << name;

    state->refreshArrangements();
    EXPECT_EQ (namesLike ("Song"), juce::StringArray ({ "Song", "Song (1)", "Song (2)" }));
}

TEST_F (ArrangementLibraryTest, DeletingRenumbersTheRest)
{
    save ("Song", Block::Type::Verse);
    save ("Song", Block::Type::Bridge);
    save ("Song", Block::Type::Intro);

    state->deleteArrangement (EncryptedArrangement (keyFor ("Song (1)")));

    EXPECT_EQ (namesLike ("Song"), juce::StringArray ({ "Song", "Song (1)" }));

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
    const auto library = state->library;

    for (const auto& entry : library)
        state->deleteArrangement (entry);

    EXPECT_EQ (state->library.size(), 64u);
    EXPECT_EQ (state->storage.getKeys().size(), 64u);
}

TEST_F (ArrangementLibraryTest, AKeyStoredTwiceIsListedOnce)
{
    state->storage.keys.push_back (keyFor ("Twice"));
    state->storage.keys.push_back (keyFor ("Twice"));
    state->refreshArrangements();

    EXPECT_EQ (namesLike ("Twice"), juce::StringArray ({ "Twice" }));
    EXPECT_EQ (std::count (state->storage.keys.begin(), state->storage.keys.end(), keyFor ("Twice")), 2);
}

TEST_F (ArrangementLibraryTest, KeysThatDoNotLoadStayInTheStoreButNotInTheList)
{
    const juce::String undecodable ("Broken$Velarin$" + Encryption::fromSetToSet ("1$$9$80$80$126", Encryption::BASE_11, Encryption::BASE_62) + "$");
    ASSERT_EQ (Validation::validateRawKey (undecodable), 0);

    state->storage.addKey (undecodable);
    state->storage.addKey ("not a key at all");
    state->refreshArrangements();

    EXPECT_FALSE (names().contains ("Broken"));
    EXPECT_EQ (state->library.size(), 64u);
    EXPECT_EQ (state->storage.getKeys().size(), 66u);
}

TEST_F (ArrangementLibraryTest, SavedArrangementsSurviveTheNextProcess)
{
    save ("Keeper", Block::Type::Break);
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

    state->setArrangement (EncryptedArrangement ("nonsense"));
    EXPECT_EQ (state->current.name, "Loaded");
}

TEST_F (ArrangementLibraryTest, ClearTempCacheKeepsTheProgramsFiles)
{
    const auto folder = Cache::getDirectory();
    folder.getChildFile ("guide.mid").replaceWithText ("x");
    folder.getChildFile ("picture.jpg").replaceWithText ("x");
    folder.getChildFile ("Velarin.arrangements.bak").replaceWithText ("x");

    state->clearTempCache();

    EXPECT_FALSE (folder.getChildFile ("guide.mid").exists());
    EXPECT_FALSE (folder.getChildFile ("picture.jpg").exists());
    EXPECT_TRUE (folder.getChildFile ("Velarin.arrangements.bak").exists());
    EXPECT_TRUE (folder.getChildFile ("Velarin.arrangements").exists());
    EXPECT_TRUE (folder.getChildFile ("Velarin.settings").exists());
}

TEST (Validation, ExtractDuplicateNumberCases)
{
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
