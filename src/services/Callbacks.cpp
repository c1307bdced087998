// SPDX-License-Identifier: GPL-3.0-or-later
#include "services/Callbacks.h"

namespace Callbacks
{
namespace Global
{
    // CallbackMap keys its containers by each identifier's text, so every constant here needs a
    // text of its own within its map; two constants with equal text would share one list of
    // listeners and fire each other's functions.
    const juce::Identifier arrangement   { "Arrangement" };
    const juce::Identifier resize        { "Resize" };
    const juce::Identifier collapse      { "Collapse" };
    const juce::Identifier expand        { "Expand" };
    const juce::Identifier analyticsSent { "Analytics" };
    const juce::Identifier goToHome      { "GoToHome" };
    const juce::Identifier goToImport    { "GoToImport" };
    const juce::Identifier goToExport    { "GoToExport" };
    const juce::Identifier goToAbout     { "GoToAbout" };
} // namespace Global

namespace Local
{
    // These go on a State's own callback map, separate from the global one, so each instance's
    // listeners hear only that instance's triggers.
    const juce::Identifier collapsed      { "Collapsed" };
    const juce::Identifier muteCurtain    { "MuteCurtain" };
    const juce::Identifier beatResolution { "BeatRes" };
    const juce::Identifier smoothing      { "Smoothing" };
    // This text differs from every reloadBlock entry, so triggering it reaches only its own
    // listeners and none registered for a single block type.
    const juce::Identifier reloadBlocks   { "reloadBlocks" };

    // In Block::Type order.
    const EnumTable<Block::Type, juce::Identifier, Block::numTypes> reloadBlock {
        { juce::Identifier { "reloadVerse" },     juce::Identifier { "reloadChorus" },
          juce::Identifier { "reloadBreak" },     juce::Identifier { "reloadBridge" },
          juce::Identifier { "reloadPreChorus" }, juce::Identifier { "reloadIntro" },
          juce::Identifier { "reloadOutro" },     juce::Identifier { "reloadAir" } }
    };
} // namespace Local
} // namespace Callbacks
