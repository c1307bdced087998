// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "model/Arrangement.h"

/** Everything a decode or an import may change, to show that a refused input changed nothing. */
struct ArrangementSnapshot
{
    explicit ArrangementSnapshot (const Arrangement& a)
        : name (a.name), genre (a.genre), userName (a.userName), blocks (a.blocks),
          lengths (a.lengths), key (a.encrypted->key), modified (a.modified) {}

    bool operator== (const ArrangementSnapshot& o) const
    {
        return name == o.name && genre == o.genre && userName == o.userName && blocks == o.blocks
            && lengths == o.lengths && key == o.key && modified == o.modified;
    }

    bool operator!= (const ArrangementSnapshot& o) const { return ! operator== (o); }

    juce::String name;
    Genre genre;
    juce::String userName;
    std::vector<Block> blocks;
    std::vector<Length> lengths;
    juce::String key;
    bool modified;
};
