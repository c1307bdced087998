// Saves the arrangement store and the settings file round after round until
// it is killed, for CrashSafetyTest. Its HOME is the test's scratch folder.
//
//   velarin_save_loop_child where          prints the program's folder
//   velarin_save_loop_child loop <first>   loads both files, then saves round
//                                          first, first + 1, ... and prints
//                                          "loaded", then "round <n>" after each

#include "SaveLoopContent.h"

#include "services/StorageFile.h"

#include <unistd.h>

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

int saveLoop (int firstRound)
{
    const auto folder = Cache::getDirectory();
    const auto parent = ::getppid();

    // Loaded as the program's shared state loads them.
    Cache::SettingsFile settings (folder.getChildFile (SaveLoop::settingsName));
    Cache::StorageFile store (folder.getChildFile (SaveLoop::storeName));
    settings.load();
    store.load();
    report ("loaded");

    // A bound, in case the parent dies without killing this process.
    const auto deadline = juce::Time::getMillisecondCounter() + 60000;

    for (auto round = firstRound; juce::Time::getMillisecondCounter() < deadline && ::getppid() == parent; ++round)
    {
        {
            const juce::ScopedLock sl (store.lock);
            store.keys = SaveLoop::storeKeys (round);
        }

        if (! store.save())
        {
            report ("store not saved");
            return 2;
        }

        {
            const juce::ScopedLock sl (settings.lock);
            static_cast<juce::NamedValueSet&> (settings) = SaveLoop::settingsValues (round);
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

    if (argc == 3 && std::strcmp (argv[1], "loop") == 0)
        return saveLoop (std::stoi (argv[2]));

    std::fprintf (stderr, "usage: %s where | loop <first round>\n", argv[0]);
    return 1;
}
