// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "model/Arrangement.h"

#include <vector>

/** Keys of count saved songs with distinct names, as a user's store holds
    them after the included ones; the same in every run. */
inline std::vector<juce::String> savedKeys (int count)
{
    std::vector<juce::String> keys;
    juce::Random random (5);

    for (int i = 0; i < count; ++i)
    {
        std::vector<Block::Type> types;

        for (int block = 0, numBlocks = 6 + random.nextInt (20); block < numBlocks; ++block)
            types.push_back (static_cast<Block::Type> (random.nextInt (Block::numTypes)));

        keys.push_back (Arrangement ("Saved Song " + juce::String (i), static_cast<Genre> (random.nextInt (5)),
                                     types, std::vector<Length> (8, static_cast<Length> (random.nextInt (numLengths))))
                            .encryptRAW ("Someone"));
    }

    return keys;
}
