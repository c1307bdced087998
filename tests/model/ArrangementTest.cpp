// SPDX-License-Identifier: GPL-3.0-or-later
#include "model/Arrangement.h"

#include "support/ArrangementChecks.h"

#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <thread>

using T = Block::Type;

// A song built from block types alone takes each block's heights from its type, {2, 3} for an
// intro and {7, 7} for a chorus, and starts unmodified with no user name and a valid key already
// cached that matches encoding under the program's own user name.
TEST (Arrangement, BlocksFromTypesGetDefaultHeightsAndAKey)
{
    const Arrangement song ("Two", Genre::PopRockDisco, { T::Intro, T::Chorus },
                            std::vector<Length> (8, Length::Four));

    ASSERT_EQ (song.blocks.size(), 2u);
    EXPECT_EQ (song.blocks[0], (Block { T::Intro, { 2, 3 } }));
    EXPECT_EQ (song.blocks[1], (Block { T::Chorus, { 7, 7 } }));
    EXPECT_FALSE (song.modified);
    EXPECT_TRUE (song.userName.isEmpty());
    ASSERT_NE (song.encrypted, nullptr);
    EXPECT_FALSE (song.encrypted->invalid);
    EXPECT_EQ (song.encrypted->key, song.encryptRAW (Arrangement::ownUserName));
}

TEST (Arrangement, DefaultArrangement)
{
    const auto song = Arrangements::getDefaultArrangement (Genre::JazzBlues);

    EXPECT_EQ (song.name, "Default");
    EXPECT_EQ (song.genre, Genre::JazzBlues);
    ASSERT_EQ (song.blocks.size(), 13u);

    const std::vector<T> expected { T::Intro, T::Verse, T::Verse, T::Bridge, T::PreChorus, T::Chorus, T::Verse,
                                    T::PreChorus, T::Chorus, T::Break, T::Chorus, T::Chorus, T::Outro };

    for (size_t i = 0; i < expected.size(); ++i)
        EXPECT_EQ (song.blocks[i].type, expected[i]) << i;

    // Lengths belong to types, not blocks: block 2 is a Verse, and Air has a length of 4 though no
    // block of that type is in the row.
    EXPECT_EQ (song.barsOf (song.blocks[2].type), 8);
    EXPECT_EQ (song.barsOf (T::Break), 16);
    EXPECT_EQ (song.barsOf (T::PreChorus), 4);
    EXPECT_EQ (song.barsOf (T::Air), 4);
    // The total is barsOf summed over the thirteen blocks in order: ten eight-bar blocks, two
    // four-bar pre-choruses and one sixteen-bar break, 80 + 8 + 16 = 104.
    EXPECT_EQ (song.totalBars(), 8 + 8 + 8 + 8 + 4 + 8 + 8 + 4 + 8 + 16 + 8 + 8 + 8);
}

TEST (Arrangement, EmptyArrangementIsOneChorus)
{
    const auto song = Arrangements::getEmptyArrangement (Genre::Ambient);

    EXPECT_EQ (song.name, "Empty");
    EXPECT_EQ (song.genre, Genre::Ambient);
    ASSERT_EQ (song.blocks.size(), 1u);
    EXPECT_EQ (song.blocks[0].type, T::Chorus);
    // The empty song shares the default song's table of lengths for the same genre.
    EXPECT_EQ (song.lengths, Arrangements::getDefaultArrangement (Genre::Ambient).lengths);
}

TEST (Arrangement, BlockStartsAddUpTheLengthsOfTheTypesBefore)
{
    // The lengths table has one entry per type, indexed by the type's value, so eight entries
    // cover every type.
    std::vector<Length> lengths (8, Length::One);
    lengths[static_cast<size_t> (T::Intro)] = Length::Eight;
    lengths[static_cast<size_t> (T::Verse)] = Length::Sixteen;

    const Arrangement song ("Starts", Genre::PopRockDisco, { T::Intro, T::Verse, T::Chorus }, lengths);
    // The chorus starts after the intro and verse, 8 + 16 = 24 bars; every other type is one bar
    // and is not counted.
    EXPECT_EQ (song.barsOf (song.blocks[0].type) + song.barsOf (song.blocks[1].type), 24);
}

TEST (Arrangement, RawToHeightsPairsTheList)
{
    const auto song = Arrangements::getEmptyArrangement (Genre::PopRockDisco);

    // Consecutive values are paired, and a trailing odd value is dropped: {4, 5, 6} gives one
    // pair, {4} and the empty list give none.
    EXPECT_EQ (song.rawToHeights ({ 4, 5, 6 }), (std::vector<Block::Height> { { 4, 5 } }));
    EXPECT_EQ (song.rawToHeights ({ 1, 2, 3, 4 }), (std::vector<Block::Height> { { 1, 2 }, { 3, 4 } }));
    EXPECT_TRUE (song.rawToHeights ({ 4 }).empty());
    EXPECT_TRUE (song.rawToHeights ({}).empty());
}

TEST (Arrangement, CopyIsDeepAndKeepsTheAuthor)
{
    auto original = Arrangements::getDefaultArrangement (Genre::RBHipHop);
    original.userName = "Bob";
    original.modified = true;
    // This caches a length on the original's key, so that the copy can show the cached value is
    // not carried over.
    original.encrypted->calculateLength();

    const Arrangement copy (original);

    EXPECT_EQ (copy.name, original.name);
    EXPECT_EQ (copy.genre, original.genre);
    EXPECT_EQ (copy.userName, "Bob");
    EXPECT_EQ (copy.blocks, original.blocks);
    EXPECT_EQ (copy.lengths, original.lengths);
    EXPECT_TRUE (copy.modified);
    // The copy owns a separate key object with the same text, and its length reads -1 rather than
    // the original's cached value.
    EXPECT_NE (copy.encrypted.get(), original.encrypted.get());
    EXPECT_EQ (copy.encrypted->key, original.encrypted->key);
    EXPECT_EQ (copy.encrypted->length, -1);
    EXPECT_FALSE (copy.destroyed);
}

TEST (Arrangement, EncryptRefreshesTheCachedKey)
{
    auto song = Arrangements::getDefaultArrangement (Genre::PopRockDisco);
    const auto before = song.encrypted->key;

    // Dropping the last block changes the song, so the refreshed key must differ from the one
    // cached before.
    song.blocks.pop_back();
    const auto* key = song.encrypt();

    EXPECT_EQ (key, song.encrypted.get());
    EXPECT_NE (key->key, before);
    EXPECT_EQ (key->key, song.encryptRAW (Arrangement::ownUserName));
}

TEST (Arrangement, DestructorWaitsForAReaderHoldingTheLock)
{
    // Built in place and never freed, so that the flag can still be read after
    // the destructor, as an audio callback that is still running would read it.
    alignas (Arrangement) unsigned char storage[sizeof (Arrangement)];
    // Building into raw storage that is never freed lets the destroyed flag be read after the
    // destructor has run.
    auto* song = new (storage) Arrangement (Arrangements::getDefaultArrangement (Genre::PopRockDisco));

    song->lock.enter(); // the audio thread is copying the blocks

    std::atomic<bool> finished { false };
    // The destructor runs on another thread and must block while the lock is held, so finished
    // stays false until the lock is released.
    std::thread destroyer ([&] { song->~Arrangement(); finished = true; });

    // Fifty milliseconds gives the destroyer time to reach the lock, so the checks below would see
    // it finish if it did not wait.
    std::this_thread::sleep_for (std::chrono::milliseconds (50));
    EXPECT_FALSE (finished);
    EXPECT_FALSE (song->destroyed);

    song->lock.exit();
    destroyer.join();

    // The flag is read under the same lock a reader would take, after the destructor has returned.
    const SpinLock::ScopedLockType sl (song->lock);
    EXPECT_TRUE (song->destroyed);
}

//==============================================================================
namespace
{
Arrangement fourBlocks()
{
    // Every length is Eight and the verse gets non-default heights {4, 5}, so cases can tell a
    // kept height from a reset one.
    Arrangement song ("Edits", Genre::PopRockDisco, { T::Intro, T::Verse, T::Chorus, T::Outro },
                      std::vector<Length> (8, Length::Eight));
    song.blocks[1].height = { 4, 5 };
    return song;
}

/** One letter per block: Verse, Chorus, Break, bRidge, Pre-chorus, Intro, Outro, Air. */
std::string typesOf (const Arrangement& song)
{
    std::string letters;

    // A letter's position in the string is the type's value, so Intro writes 'I' and Air writes
    // 'A'.
    for (const auto& block : song.blocks)
        letters += "VCBRPIOA"[static_cast<size_t> (block.type)];

    return letters;
}
} // namespace

TEST (ArrangementEdits, ChangeTheRowAndMarkItModifiedOnlyWhenSomethingChanged)
{
    struct Case
    {
        const char* what;
        std::function<bool (Arrangement&)> edit;
        bool changes;
        std::string types; // the row afterwards, as typesOf writes it
    };

    // Insert positions are clamped: -5 puts the Air first and 99 puts it last. moveBlock (0, 2)
    // takes the Intro out and puts it at index 2, giving VCIO; moveBlock (3, 1) gives IOVC.
    const Case cases[] = {
        { "insert in the middle", [] (Arrangement& a) { return a.insertBlock (T::Bridge, 2); }, true, "IVRCO" },
        { "insert before the first", [] (Arrangement& a) { return a.insertBlock (T::Air, -5); }, true, "AIVCO" },
        { "insert after the last", [] (Arrangement& a) { return a.insertBlock (T::Air, 99); }, true, "IVCOA" },
        { "remove", [] (Arrangement& a) { return a.removeBlock (1); }, true, "ICO" },
        { "remove out of range", [] (Arrangement& a) { return a.removeBlock (4); }, false, "IVCO" },
        { "move forward", [] (Arrangement& a) { return a.moveBlock (0, 2); }, true, "VCIO" },
        { "move back", [] (Arrangement& a) { return a.moveBlock (3, 1); }, true, "IOVC" },
        { "move onto itself", [] (Arrangement& a) { return a.moveBlock (2, 2); }, false, "IVCO" },
        { "move out of range", [] (Arrangement& a) { return a.moveBlock (1, 4); }, false, "IVCO" },
        { "change the type", [] (Arrangement& a) { return a.setBlockType (1, T::PreChorus); }, true, "IPCO" },
        { "keep the type", [] (Arrangement& a) { return a.setBlockType (1, T::Verse); }, false, "IVCO" },
        { "change heights", [] (Arrangement& a) { return a.setBlockHeights (1, { 1, 7 }); }, true, "IVCO" },
        { "keep heights", [] (Arrangement& a) { return a.setBlockHeights (1, { 4, 5 }); }, false, "IVCO" },
        { "change a length", [] (Arrangement& a) { return a.setLength (T::Chorus, Length::Two); }, true, "IVCO" },
        { "keep a length", [] (Arrangement& a) { return a.setLength (T::Chorus, Length::Eight); }, false, "IVCO" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        auto song = fourBlocks();

        // Each edit returns whether it changed anything, and the modified flag must follow that
        // return exactly, staying false for a refused or no-op edit.
        EXPECT_EQ (c.edit (song), c.changes);
        EXPECT_EQ (song.modified, c.changes);
        EXPECT_EQ (typesOf (song), c.types);
        expectConforming (song);
    }
}

TEST (ArrangementEdits, EachEditKeepsWhatItDoesNotTouch)
{
    auto song = fourBlocks();

    // Moving the verse to the end shifts chorus and outro forward one place each.
    song.moveBlock (1, 3);
    EXPECT_EQ (song.blocks[3], (Block { T::Verse, { 4, 5 } })); // a moved block keeps its heights

    song.setBlockType (3, T::PreChorus);
    // Changing a block's type resets its heights to the new type's default rather than keeping {4,
    // 5}.
    EXPECT_EQ (song.blocks[3], (Block { T::PreChorus, Block::defaultHeight (T::PreChorus) }));

    song.setBlockHeights (0, { 1, 2 });
    EXPECT_EQ (song.blocks[0], (Block { T::Intro, { 1, 2 } }));

    song.setLength (T::Chorus, Length::Sixteen);
    EXPECT_EQ (song.barsOf (T::Chorus), 16);
    // Setting the chorus length leaves the intro at the Eight every type started with.
    EXPECT_EQ (song.barsOf (T::Intro), 8);
}

TEST (ArrangementEdits, TheRowNeverGoesBeyondItsLimits)
{
    Arrangement song ("One", Genre::PopRockDisco, { T::Chorus }, std::vector<Length> (8, Length::Eight));

    // A song never loses its last block, and a refused edit leaves modified false.
    EXPECT_FALSE (song.removeBlock (0)); // the last block stays
    EXPECT_FALSE (song.moveBlock (0, 0));
    EXPECT_EQ (song.blocks.size(), 1u);
    EXPECT_FALSE (song.modified);

    // Inserting at the front repeats until the row holds maxBlocks blocks, and every insert must
    // succeed until then.
    while (song.blocks.size() < static_cast<size_t> (Arrangement::maxBlocks))
        ASSERT_TRUE (song.insertBlock (T::Air, 0));

    // Cleared so that the refused insert below can be seen not to set it.
    song.modified = false;
    EXPECT_FALSE (song.insertBlock (T::Air, 0));
    // maxBlocks is 32, and a full row refuses another insert without changing.
    EXPECT_EQ (song.blocks.size(), 32u);
    EXPECT_FALSE (song.modified);

    // Eight types have values 0 to 7, so a type of 8 is refused, as is a length outside the
    // defined values.
    EXPECT_FALSE (song.setBlockType (0, static_cast<T> (8)));
    EXPECT_FALSE (song.setLength (T::Air, static_cast<Length> (11)));
    expectConforming (song);
}

TEST (ArrangementKey, NeverLongerThanAKeyMayBeWhateverTheNameAndUserText)
{
    using Encryption::maxKeyLength;
    // Five thousand characters, far longer than any key may be.
    const auto longText = juce::String::repeatedString ("Abc 9", 1000);

    struct Case { const char* what; juce::String name, userText; };
    const Case cases[] = {
        { "long user text", "Song", longText },
        { "long name", longText.removeCharacters (" "), "me" },
        { "both long", longText.removeCharacters (" "), longText },
    };

    auto song = Arrangements::getDefaultArrangement (Genre::PopRockDisco);

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        song.name = c.name;

        // However long the name and user text, the key is bounded by maxKeyLength, so the texts
        // must be shortened while encoding.
        const auto key = song.encryptRAW (c.userText);
        EXPECT_LE (key.length(), maxKeyLength);

        // It is a key that loads: the same song, its texts shortened from their ends.
        Arrangement loaded ("", Genre::Ambient, { T::Air }, std::vector<Length> (8, Length::One));
        // Loading into a song of a different genre, row and lengths shows the decoded values come
        // from the key; 0 means the key decoded.
        ASSERT_EQ (loaded.decrypt (EncryptedArrangement (key)), 0);
        EXPECT_EQ (loaded.blocks, song.blocks);
        EXPECT_EQ (loaded.lengths, song.lengths);
        // The texts may be cut only from their ends, so the loaded ones must be prefixes of what
        // was given.
        EXPECT_TRUE (c.name.startsWith (loaded.name));
        EXPECT_TRUE (c.userText.startsWith (loaded.userName));
        // Encoding the loaded song again gives the identical key, so trimming settles on a form
        // that encodes to itself.
        EXPECT_EQ (loaded.encryptRAWLocked (Arrangement::ownUserName), key);
    }

    // A user text that fits is not touched, and only as much is dropped as must be.
    song.name = "Song";
    const auto fitting = song.encryptRAW (longText.substring (0, 100));
    Arrangement loaded ("", Genre::Ambient, { T::Air }, std::vector<Length> (8, Length::One));
    ASSERT_EQ (loaded.decrypt (EncryptedArrangement (fitting)), 0);
    // One hundred characters fit, so the user text comes back whole.
    EXPECT_EQ (loaded.userName, longText.substring (0, 100));

    const auto trimmed = song.encryptRAW (longText);
    ASSERT_EQ (loaded.decrypt (EncryptedArrangement (trimmed)), 0);
    // The full text does not fit and comes back shorter; the last check then shows one more
    // character of it yields the same trimmed key, so no more was dropped than needed.
    ASSERT_LT (loaded.userName.length(), longText.length());

    // One character more would not have fitted: it is trimmed to the same key.
    EXPECT_EQ (song.encryptRAW (longText.substring (0, loaded.userName.length() + 1)), trimmed);
}
