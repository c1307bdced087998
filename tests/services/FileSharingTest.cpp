// SPDX-License-Identifier: GPL-3.0-or-later
// The program's two files shared by several writers, each with its own
// in-memory content, as two processes (or the two plug-in formats in one
// host) hold them: a save lays the writer's own changes over the file as it
// is by then, a writer that changed nothing writes nothing, and a writer
// takes in the others' saves without losing its own unsaved changes.

#include "CacheFolderFixture.h"

#include "services/FileSharing.h"
#include "services/SettingsFile.h"
#include "services/StorageFile.h"

#include <gtest/gtest.h>

#include <thread>

namespace
{
class FileSharingTest : public CacheFolderFixture
{
protected:
    static std::vector<juce::String> keys (std::initializer_list<const char*> names)
    {
        std::vector<juce::String> result;

        for (const auto* name : names)
            result.push_back (key (name));

        return result;
    }

    /** The stored keys as a reader that starts now finds them, in order. */
    std::vector<juce::String> keysOnDisk() const
    {
        Cache::StorageFile reader (storePath());
        reader.loadInternal();
        return reader.getKeys();
    }

    /** A store loaded from the file, its save thread not running (saves are made by hand). */
    std::unique_ptr<Cache::StorageFile> openStore() const
    {
        auto store = std::make_unique<Cache::StorageFile> (storePath());
        EXPECT_TRUE (store->loadInternal());
        return store;
    }

    std::unique_ptr<Cache::SettingsFile> openSettings() const
    {
        auto settings = std::make_unique<Cache::SettingsFile> (settingsPath());
        settings->loadInternal();
        return settings;
    }
};
} // namespace

TEST_F (FileSharingTest, SavesOfTwoWritersKeepEachOthersKeysAndDeletions)
{
    ASSERT_TRUE (storePath().replaceWithText (key ("Old") + "\r\n" + key ("Shared") + "\r\n"));

    auto first = openStore();
    auto second = openStore();

    // Each saves a song of its own; the first also deletes one both know.
    first->addKey (key ("First"));
    first->removeKey (key ("Shared"));
    ASSERT_TRUE (first->saveIfChanged());

    second->addKey (key ("Second"));
    ASSERT_TRUE (second->saveIfChanged());

    // The second's save kept the first's song and did not bring back what the first deleted.
    EXPECT_EQ (keysOnDisk(), keys ({ "Old", "First", "Second" }));

    // And the second took both in while saving: its view is the file's.
    EXPECT_EQ (second->getKeys(), keys ({ "Old", "First", "Second" }));

    // A later save of the first, of a change of its own, keeps all that.
    first->removeKey (key ("Old"));
    ASSERT_TRUE (first->saveIfChanged());
    EXPECT_EQ (keysOnDisk(), keys ({ "First", "Second" }));
    EXPECT_EQ (first->getKeys(), keys ({ "First", "Second" }));
}

TEST_F (FileSharingTest, AWriterThatChangedNothingWritesNothing)
{
    ASSERT_TRUE (storePath().replaceWithText (key ("Song") + "\r\n"));
    {
        Cache::SettingsFile settings (settingsPath());
        settings.set ("scale", 1.5);
        ASSERT_TRUE (settings.save());
    }

    const auto storeBefore = FileSharing::Stamp::of (storePath());
    const auto settingsBefore = FileSharing::Stamp::of (settingsPath());

    {
        auto store = openStore();
        auto settings = openSettings();

        // Changed and changed back: nothing to write either.
        store->addKey (key ("Passing"));
        store->removeKey (key ("Passing"));
        settings->set ("scale", 2.0);
        settings->set ("scale", 1.5);

        EXPECT_TRUE (store->saveIfChanged());
        EXPECT_TRUE (settings->saveIfChanged());
    }

    EXPECT_EQ (FileSharing::Stamp::of (storePath()), storeBefore);
    EXPECT_EQ (FileSharing::Stamp::of (settingsPath()), settingsBefore);
}

TEST_F (FileSharingTest, AWriterTakesInAnothersSaveAndKeepsItsUnsavedChanges)
{
    ASSERT_TRUE (storePath().replaceWithText (key ("Old") + "\r\n" + key ("Gone") + "\r\n"));

    auto reader = openStore();
    int noticed = 0;
    reader->onChangedElsewhere = [&] { ++noticed; };

    // Nothing changed yet: nothing to take in, nobody told.
    EXPECT_FALSE (reader->reloadIfChangedOnDisk());
    EXPECT_EQ (noticed, 0);

    reader->addKey (key ("Unsaved"));

    auto writer = openStore();
    writer->addKey (key ("Theirs"));
    writer->removeKey (key ("Gone"));
    ASSERT_TRUE (writer->saveIfChanged());

    EXPECT_TRUE (reader->reloadIfChangedOnDisk());
    EXPECT_EQ (noticed, 1);
    EXPECT_EQ (reader->getKeys(), keys ({ "Old", "Theirs", "Unsaved" }));

    // Its own change is still to be saved, onto what the file holds now.
    ASSERT_TRUE (reader->saveIfChanged());
    EXPECT_EQ (keysOnDisk(), keys ({ "Old", "Theirs", "Unsaved" }));
    EXPECT_EQ (noticed, 1);
}

TEST_F (FileSharingTest, SettingsMergeNameByName)
{
    {
        Cache::SettingsFile settings (settingsPath());
        settings.set ("scale", 1.0);
        settings.set ("username", "Ann");
        settings.set ("devmode", true);
        ASSERT_TRUE (settings.save());
    }

    auto first = openSettings();
    auto second = openSettings();

    first->set ("scale", 1.5);
    first->remove ("devmode");
    ASSERT_TRUE (first->saveIfChanged());

    // The second changes a name of its own and a new one; the others keep the file's values.
    second->set ("username", "Bob");
    second->set ("guide", "wav1");
    ASSERT_TRUE (second->saveIfChanged());

    const auto onDisk = openSettings();
    EXPECT_EQ (static_cast<double> ((*onDisk)["scale"]), 1.5);
    EXPECT_EQ ((*onDisk)["username"].toString(), "Bob");
    EXPECT_EQ ((*onDisk)["guide"].toString(), "wav1");
    EXPECT_FALSE (onDisk->contains ("devmode")) << "a removal by one writer is undone by another";

    // The second now holds what the file holds.
    EXPECT_EQ (static_cast<double> ((*second)["scale"]), 1.5);
    EXPECT_FALSE (second->contains ("devmode"));

    // The first takes in the second's values without a save of its own.
    EXPECT_TRUE (first->reloadIfChangedOnDisk());
    EXPECT_EQ ((*first)["username"].toString(), "Bob");
    EXPECT_EQ ((*first)["guide"].toString(), "wav1");
}

TEST_F (FileSharingTest, ASaveWaitsWhileAnotherWriterHoldsTheFile)
{
    auto store = openStore();
    store->addKey (key ("Waiting"));

    FileSharing::Lock other (storePath());
    ASSERT_TRUE (other.acquire (0));

    // Held by another open file (as another process holds it): no save gets through.
    EXPECT_FALSE (store->saveIfChanged());
    EXPECT_TRUE (keysOnDisk().empty());

    std::thread releaser ([&] { juce::Thread::sleep (100); other.release(); });
    EXPECT_TRUE (store->saveIfChanged());
    releaser.join();
    EXPECT_EQ (keysOnDisk(), keys ({ "Waiting" }));
}

TEST_F (FileSharingTest, StampsTellEveryReplacementApart)
{
    ASSERT_TRUE (storePath().replaceWithText (key ("A") + "\r\n"));
    const auto before = FileSharing::Stamp::of (storePath());

    EXPECT_EQ (FileSharing::Stamp::of (storePath()), before);
    EXPECT_FALSE (FileSharing::Stamp::of (folder.getChildFile ("missing")).exists);

    // The same size and content, replaced: still another file.
    auto store = openStore();
    ASSERT_TRUE (store->save());
    EXPECT_NE (FileSharing::Stamp::of (storePath()), before);
}
