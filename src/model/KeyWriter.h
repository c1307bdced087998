// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "model/Block.h"

#include <juce_core/juce_core.h>

#include <optional>
#include <vector>

/** Writes the share key of an arrangement's content:
        name $ Velarin $ payload $
    where the payload is, in base 62, the base-11 number of the fields
        genre $ user text $ blocks $ lengths $ heights $ version
    with the user text read in BASE_TEXT and written in decimal, and the lists
    packed by KeyDigits. */
namespace KeyWriter
{
/** The key, or nothing when it would be longer than a key may be
    (Encryption::maxKeyLength characters). */
std::optional<juce::String> fittingKey (const juce::String& name, Genre genre, const juce::String& userText,
                                        const std::vector<Block>& blocks, const std::vector<Length>& lengths);

/** The key, however long. */
juce::String anyKey (const juce::String& name, Genre genre, const juce::String& userText,
                     const std::vector<Block>& blocks, const std::vector<Length>& lengths);
} // namespace KeyWriter
