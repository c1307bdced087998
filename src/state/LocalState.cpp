// SPDX-License-Identifier: GPL-3.0-or-later
#include "state/LocalState.h"

#include "model/Finite.h"

#include <cmath>

namespace Local
{
namespace
{
    const juce::Identifier localTag ("Local"), hueId ("Hue"), beatResolutionId ("BeatResolution"),
        collapsedId ("Collapsed"), numBlocksId ("NumBlocks"), smoothId ("smooth"),
        bigMuteMaskTag ("BigMuteMask"), midiTrackTag ("MidiTrack");

    juce::Identifier maskTag (int index)
    {
        return "MuteMask" + juce::String (index);
    }
} // namespace

State::State()
{
    reset();
}

void State::reset()
{
    // Reset in place: a host may be saving the track on a thread of its own.
    if (midiTrack != nullptr)
        midiTrack->reset();
    else
        midiTrack = std::make_unique<MidiTrack>();

    for (auto& mask : muteMasks)
        mask.store (MuteMask {});

    blockMarks = {};
    hue = 0.0f;
    theme.applyHue (hue);
}

void State::setTheme (const Theme& newTheme)
{
    theme = newTheme;
    theme.applyHue (hue);
}

juce::ValueTree State::toTree() const
{
    juce::ValueTree tree (localTag);
    tree.setProperty (hueId, static_cast<double> (hue.load()), nullptr);
    tree.setProperty (beatResolutionId, beatResolution.load(), nullptr);
    tree.setProperty (collapsedId, collapsed.load(), nullptr);
    tree.setProperty (numBlocksId, static_cast<int> (muteMasks.size()), nullptr);
    tree.setProperty (smoothId, smooth.load(), nullptr);

    tree.appendChild (bigMuteMask.load().toTree (bigMuteMaskTag), nullptr);

    for (size_t i = 0; i < muteMasks.size(); ++i)
        tree.appendChild (muteMasks[i].load().toTree (maskTag (static_cast<int> (i))), nullptr);

    tree.appendChild (midiTrack->toTree(), nullptr);
    return tree;
}

void State::fromTree (const juce::ValueTree& tree)
{
    const auto restoredHue = finiteOr (tree.getProperty (hueId, 0.0), 0.0);
    hue = static_cast<float> (restoredHue - std::floor (restoredHue)); // wrapped into 0..1
    theme.applyHue (hue);

    // The value goes through single precision, as it always has in saved projects.
    const auto resolution = static_cast<double> (static_cast<float> (finiteOr (tree.getProperty (beatResolutionId, 0.0), 0.0)));
    beatResolution = resolution >= minBeatResolution && resolution <= 1.0 ? resolution : defaultBeatResolution;

    collapsed = static_cast<bool> (tree.getProperty (collapsedId, false));

    // Exactly eight masks, whatever the tree claims: the block function and
    // the editor index them by block type. Masks the tree lacks start fresh.
    const int numBlocks = tree.getProperty (numBlocksId, 0);

    for (int i = 0; i < Block::numTypes; ++i)
    {
        const auto child = tree.getChildWithName (maskTag (i));
        muteMasks[static_cast<size_t> (i)].store (i < numBlocks && child.isValid() ? MuteMask::fromTree (child) : MuteMask {});
    }

    if (const auto big = tree.getChildWithName (bigMuteMaskTag); big.isValid())
        bigMuteMask.store (MuteMask::fromTree (big));

    if (const auto track = tree.getChildWithName (midiTrackTag); track.isValid())
        midiTrack->fromTree (track);

    const auto restoredSmoothing = finiteOr (tree.getProperty (smoothId, 0.0), defaultSmoothing);
    smooth = juce::jlimit (0.0, maxSmoothing, restoredSmoothing);
}
} // namespace Local
