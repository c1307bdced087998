// SPDX-License-Identifier: GPL-3.0-or-later
#include "model/BlockNames.h"

#include <array>

juce::StringArray numberedBlockNames (const std::vector<Block>& blocks,
                                      const std::function<juce::String (Block::Type)>& typeName)
{
    // occurrences is filled in a full first pass so that a type gets a number only when it appears
    // more than once. seen then counts, per type, the copies already named in the second pass.
    std::array<int, Block::numTypes> occurrences {}, seen {};

    for (const auto& block : blocks)
        ++occurrences[static_cast<size_t> (block.type)];

    juce::StringArray names;

    for (const auto& block : blocks)
    {
        const auto t = static_cast<size_t> (block.type);
        auto name = typeName (block.type);

        if (occurrences[t] > 1)
            name << " " << ++seen[t];

        names.add (name);
    }

    return names;
}
