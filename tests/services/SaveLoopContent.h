// SPDX-License-Identifier: GPL-3.0-or-later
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

/** Real share keys of included songs, each carrying the round (and the
    writer's tag, when several write at once) as its user name. */
inline std::vector<juce::String> storeKeys (int round, const juce::String& tag = {})
{
    const auto& songs = Arrangements::getIncludedArrangements();
    const auto count = 1 + (round * 7) % 19;
    std::vector<juce::String> keys;

    for (int i = 0; i < count; ++i)
        keys.push_back (songs[static_cast<size_t> (round * 5 + i * 11) % songs.size()].encryptRAW (tag + "round" + juce::String (round)));

    return keys;
}

/** Whether a stored key is one the tagged writer wrote in any round. */
inline bool isWrittenBy (const juce::String& key, const juce::String& tag)
{
    auto song = Arrangements::getEmptyArrangement (Genre::PopRockDisco);
    return song.decrypt (EncryptedArrangement (key)) == 0 && song.userName.startsWith (tag + "round");
}

/** The store's bytes as StorageFile writes them. */
inline juce::String storeText (int round)
{
    juce::String text;

    for (const auto& key : storeKeys (round))
        text << key << "\r\n";

    return text;
}

/** A round's settings; a tagged writer's names start with its tag and a dot. */
inline juce::NamedValueSet settingsValues (int round, const juce::String& tag = {})
{
    const auto prefix = tag.isEmpty() ? juce::String() : tag + ".";
    juce::NamedValueSet values;
    values.set (prefix + "round", round);
    values.set (prefix + "username", "user" + juce::String (round));
    values.set (prefix + "scale", 1.0 + (round % 5) * 0.25);
    values.set (prefix + "devmode", round % 2 == 0);
    values.set (prefix + "message", juce::String::repeatedString ("m", (round * 37) % 2000));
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
