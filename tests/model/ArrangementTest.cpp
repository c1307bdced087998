#include "model/Arrangement.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

using T = Block::Type;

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

    EXPECT_EQ (song.barsOf (song.blocks[2].type), 8);
    EXPECT_EQ (song.barsOf (T::Break), 16);
    EXPECT_EQ (song.barsOf (T::PreChorus), 4);
    EXPECT_EQ (song.barsOf (T::Air), 4);
    EXPECT_EQ (song.totalBars(), 8 + 8 + 8 + 8 + 4 + 8 + 8 + 4 + 8 + 16 + 8 + 8 + 8);
}

TEST (Arrangement, EmptyArrangementIsOneChorus)
{
    const auto song = Arrangements::getEmptyArrangement (Genre::Ambient);

    EXPECT_EQ (song.name, "Empty");
    EXPECT_EQ (song.genre, Genre::Ambient);
    ASSERT_EQ (song.blocks.size(), 1u);
    EXPECT_EQ (song.blocks[0].type, T::Chorus);
    EXPECT_EQ (song.lengths, Arrangements::getDefaultArrangement (Genre::Ambient).lengths);
}

TEST (Arrangement, BlockStartsAddUpTheLengthsOfTheTypesBefore)
{
    std::vector<Length> lengths (8, Length::One);
    lengths[static_cast<size_t> (T::Intro)] = Length::Eight;
    lengths[static_cast<size_t> (T::Verse)] = Length::Sixteen;

    const Arrangement song ("Starts", Genre::PopRockDisco, { T::Intro, T::Verse, T::Chorus }, lengths);
    EXPECT_EQ (song.barsOf (song.blocks[0].type) + song.barsOf (song.blocks[1].type), 24);
}

TEST (Arrangement, RawToHeightsPairsTheList)
{
    const auto song = Arrangements::getEmptyArrangement (Genre::PopRockDisco);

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
    original.encrypted->calculateLength();

    const Arrangement copy (original);

    EXPECT_EQ (copy.name, original.name);
    EXPECT_EQ (copy.genre, original.genre);
    EXPECT_EQ (copy.userName, "Bob");
    EXPECT_EQ (copy.blocks, original.blocks);
    EXPECT_EQ (copy.lengths, original.lengths);
    EXPECT_TRUE (copy.modified);
    EXPECT_NE (copy.encrypted.get(), original.encrypted.get());
    EXPECT_EQ (copy.encrypted->key, original.encrypted->key);
    EXPECT_EQ (copy.encrypted->length, -1);
    EXPECT_FALSE (copy.destroyed);
}

TEST (Arrangement, EncryptRefreshesTheCachedKey)
{
    auto song = Arrangements::getDefaultArrangement (Genre::PopRockDisco);
    const auto before = song.encrypted->key;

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
    auto* song = new (storage) Arrangement (Arrangements::getDefaultArrangement (Genre::PopRockDisco));

    song->lock.enter(); // the audio thread is copying the blocks

    std::atomic<bool> finished { false };
    std::thread destroyer ([&] { song->~Arrangement(); finished = true; });

    std::this_thread::sleep_for (std::chrono::milliseconds (50));
    EXPECT_FALSE (finished);
    EXPECT_FALSE (song->destroyed);

    song->lock.exit();
    destroyer.join();

    const juce::SpinLock::ScopedLockType sl (song->lock);
    EXPECT_TRUE (song->destroyed);
}
