#pragma once

#include "model/Arrangement.h"
#include "services/SettingsFile.h"

#include <vector>

/** What the save loop (SaveLoopChild) writes in each round, known to both
    sides: every round's content is its own, and differs in length from the
    rounds next to it, so that a mix or a cut-off of two rounds shows. */
namespace SaveLoop
{
inline const char* const storeName = "Velarin.arrangements";
inline const char* const settingsName = "Velarin.settings";

/** Real share keys of included songs, each carrying the round as its user name. */
inline std::vector<juce::String> storeKeys (int round)
{
    const auto& songs = Arrangements::getIncludedArrangements();
    const auto count = 1 + (round * 7) % 19;
    std::vector<juce::String> keys;

    for (int i = 0; i < count; ++i)
        keys.push_back (songs[static_cast<size_t> (round * 5 + i * 11) % songs.size()].encryptRAW ("round" + juce::String (round)));

    return keys;
}

/** The store's bytes as StorageFile writes them. */
inline juce::String storeText (int round)
{
    juce::String text;

    for (const auto& key : storeKeys (round))
        text << key << "\r\n";

    return text;
}

inline juce::NamedValueSet settingsValues (int round)
{
    juce::NamedValueSet values;
    values.set ("round", round);
    values.set ("username", "user" + juce::String (round));
    values.set ("scale", 1.0 + (round % 5) * 0.25);
    values.set ("devmode", round % 2 == 0);
    values.set ("message", juce::String::repeatedString ("m", (round * 37) % 2000));
    return values;
}

/** The settings file's text as SettingsFile writes it. */
inline juce::String settingsText (int round)
{
    Cache::SettingsFile settings { juce::File() };
    static_cast<juce::NamedValueSet&> (settings) = settingsValues (round);
    const auto xml = settings.toXmlText();
    return juce::MemoryBlock (xml.toRawUTF8(), xml.getNumBytesAsUTF8()).toBase64Encoding();
}
} // namespace SaveLoop
