// SPDX-License-Identifier: GPL-3.0-or-later
#include "state/MuteMask.h"

#include "model/Finite.h"

namespace
{
const juce::Identifier mutedId ("muted"), beginId ("begin"), endId ("end"), lengthId ("length");
} // namespace

MuteMask MuteMask::rescaled (double newLength) const noexcept
{
    // Example: a mask of length 4 with begin 1 and end 3, rescaled to 8: begin 1 is below the half
    // (2) and stays 1; end 3 is above it and becomes 3 - 4 + 8 = 7. The result carries length 8,
    // so a later rescale maps from 8.
    return { muted, map (begin, newLength), map (end, newLength), newLength };
}

MuteMask MuteMask::sanitised() const noexcept
{
    // NaN and infinities become 0 and negatives are raised to 0; muted is copied as it is.
    return { muted,
             juce::jmax (0.0, finiteOr (begin, 0.0)),
             juce::jmax (0.0, finiteOr (end, 0.0)),
             juce::jmax (0.0, finiteOr (length, 0.0)) };
}

juce::ValueTree MuteMask::toTree (const juce::Identifier& name) const
{
    juce::ValueTree tree (name);
    tree.setProperty (mutedId, muted, nullptr);
    tree.setProperty (beginId, begin, nullptr);
    tree.setProperty (endId, end, nullptr);
    tree.setProperty (lengthId, length, nullptr);
    return tree;
}

MuteMask MuteMask::fromTree (const juce::ValueTree& tree)
{
    // A missing property falls back to false or 0.0, so a tree without "length" gives a mask of
    // length 0 rather than the struct's 1. sanitised() then clears any non-finite or negative
    // value.
    return MuteMask { static_cast<bool> (tree.getProperty (mutedId, false)),
                      static_cast<double> (tree.getProperty (beginId, 0.0)),
                      static_cast<double> (tree.getProperty (endId, 0.0)),
                      static_cast<double> (tree.getProperty (lengthId, 0.0)) }
        .sanitised();
}
