// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "model/Block.h"

#include <juce_core/juce_core.h>

// The names of the events that CallbackMaps carry. The texts are the
// identifiers' names; nothing stores them, but every trigger and every
// listener must use these constants rather than spell the text again.
namespace Callbacks
{
/** Process-wide events, on the callback map of the global state: they reach
    every open editor of the process. */
namespace Global
{
    extern const juce::Identifier arrangement;   // "Arrangement"
    extern const juce::Identifier resize;        // "Resize"
    extern const juce::Identifier collapse;      // "Collapse"
    extern const juce::Identifier expand;        // "Expand"
    extern const juce::Identifier analyticsSent; // "Analytics"
    extern const juce::Identifier goToHome;      // "GoToHome"
    extern const juce::Identifier goToImport;    // "GoToImport"
    extern const juce::Identifier goToExport;    // "GoToExport"
    extern const juce::Identifier goToAbout;     // "GoToAbout"
} // namespace Global

/** Events of one instance, on the callback map of its State. */
namespace Local
{
    extern const juce::Identifier collapsed;      // "Collapsed"
    extern const juce::Identifier muteCurtain;    // "MuteCurtain"
    extern const juce::Identifier beatResolution; // "BeatRes"
    extern const juce::Identifier smoothing;      // "Smoothing"
    extern const juce::Identifier reloadBlocks;   // "reloadBlocks"

    /** "reloadVerse" ... "reloadAir": the components of one block type reload. */
    extern const EnumTable<Block::Type, juce::Identifier, Block::numTypes> reloadBlock;
} // namespace Local
} // namespace Callbacks
