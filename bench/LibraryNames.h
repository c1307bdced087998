// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "model/Arrangement.h"

#include <vector>

/** A library as the browser lists it: the 64 included names and more made
    from their words and a number, the same in every run. */
inline std::vector<juce::String> libraryNames (size_t numRows)
{
    std::vector<juce::String> rows;
    juce::StringArray words;

    for (const auto& song : Arrangements::getIncludedArrangements())
    {
        rows.push_back (song.name);
        words.addTokens (song.name, " ", {});
    }

    words.removeDuplicates (false);
    juce::Random random (static_cast<juce::int64> (numRows));

    while (rows.size() < numRows)
    {
        juce::String name;

        for (int count = 1 + random.nextInt (3); --count >= 0;)
            name << words[random.nextInt (words.size())] << ' ';

        rows.push_back (name + juce::String (random.nextInt (100)));
    }

    return rows;
}
