// SPDX-License-Identifier: GPL-3.0-or-later
// Saves the arrangement store and the settings file round after round until
// it is killed, for CrashSafetyTest. Its HOME is the test's scratch folder.
//
//   velarin_save_loop_child where               prints the program's folder
//   velarin_save_loop_child loop <first> [tag]  loads both files, then saves round
//                                               first, first + 1, ... and prints
//                                               "loaded", then "round <n>" after each
//
// Without a tag the round's content replaces the whole content; with one, the
// child is one of several writers and changes only its own keys and settings,
// as the library and the settings menu do, leaving the others' content alone.

#include "SaveLoopContent.h"

#include "services/StorageFile.h"

#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>

namespace
{
// Unbuffered: a line the parent reads is a round that was finished.
void report (const juce::String& line)
{
    const auto text = (line + "\n").toStdString();
    [[maybe_unused]] const auto written = ::write (STDOUT_FILENO, text.data(), text.size());
}

/** The round's keys in place of whatever this writer stored before (killed
    mid-round or not), key by key: the other writers' keys stay. */
void replaceOwnKeys (Cache::StorageFile& store, int round, const juce::String& tag)
{
    const juce::ScopedLock sl (store.lock);
    const auto next = SaveLoop::storeKeys (round, tag);

    for (const auto& key : store.getKeys())
        if (SaveLoop::isWrittenBy (key, tag) && std::find (next.begin(), next.end(), key) == next.end())
            store.removeKey (key);

    for (const auto& key : next)
        store.addKey (key);
}

int saveLoop (int firstRound, const juce::String& tag)
{
    const auto folder = Cache::getDirectory();
    const auto parent = ::getppid();

    // Loaded as the program's shared state loads them.
    Cache::SettingsFile settings (folder.getChildFile (SaveLoop::settingsName));
    Cache::StorageFile store (folder.getChildFile (SaveLoop::storeName));
    settings.load();
    store.load();

    // The rounds save both files here, one after the other; the store's own
    // thread would write its changes in between.
    store.stopThread (5000);
    report ("loaded");

    // A bound, in case the parent dies without killing this process.
    const auto deadline = juce::Time::getMillisecondCounter() + 60000;

    for (auto round = firstRound; juce::Time::getMillisecondCounter() < deadline && ::getppid() == parent; ++round)
    {
        if (tag.isEmpty())
        {
            const juce::ScopedLock sl (store.lock);
            store.keys = SaveLoop::storeKeys (round);
        }
        else
        {
            replaceOwnKeys (store, round, tag);
        }

        if (! store.save())
        {
            report ("store not saved");
            return 2;
        }

        {
            const juce::ScopedLock sl (settings.lock);

            if (tag.isEmpty())
                static_cast<juce::NamedValueSet&> (settings) = SaveLoop::settingsValues (round);
            else
                for (const auto& value : SaveLoop::settingsValues (round, tag))
                    settings.set (value.name, value.value);
        }

        if (! settings.save())
        {
            report ("settings not saved");
            return 2;
        }

        report ("round " + juce::String (round));
    }

    return 0;
}
} // namespace

int main (int argc, char** argv)
{
    if (argc == 2 && std::strcmp (argv[1], "where") == 0)
    {
        report (Cache::getDirectory().getFullPathName());
        return 0;
    }

    if ((argc == 3 || argc == 4) && std::strcmp (argv[1], "loop") == 0)
        return saveLoop (std::stoi (argv[2]), argc == 4 ? juce::String (argv[3]) : juce::String());

    std::fprintf (stderr, "usage: %s where | loop <first round> [tag]\n", argv[0]);
    return 1;
}
