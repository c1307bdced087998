// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "model/Block.h"

#include <juce_core/juce_core.h>

#include <functional>

/** One display name per block, in order: the type's name, and when a type
    occurs more than once, " " and its running occurrence number ("Verse 1",
    "Verse 2"); a type that occurs once keeps its bare name. */
juce::StringArray numberedBlockNames (const std::vector<Block>& blocks,
                                      const std::function<juce::String (Block::Type)>& typeName);
