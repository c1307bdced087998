// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <juce_data_structures/juce_data_structures.h>

#include <atomic>

/** Which stretch of a part of the song a track lets through, in bars of the
    frame it was drawn in (one block of a type, or the whole song). The frame
    may be resized later, so edges are mapped onto the current length whenever
    they are used: an edge in the first half keeps its distance from the start,
    one in the second half its distance from the end. */
struct MuteMask
{
    bool muted = false;
    double begin = 0.0;
    double end = 1.0;
    double length = 1.0;

    /** An edge of this mask on a frame of currentLength bars. Defined here:
        the block function calls it several times per block. */
    double map (double edge, double currentLength) const noexcept
    {
        const auto x = juce::jlimit (0.0, juce::jmax (0.0, length), edge);
        const auto half = length / 2.0;

        if (x < half)
            return x;

        if (x > half)
            return juce::jlimit (0.0, juce::jmax (0.0, currentLength), x - length + currentLength);

        return currentLength / 2.0;
    }

    /** This mask with its edges mapped onto a frame of newLength bars. */
    MuteMask rescaled (double newLength) const noexcept;

    /** A mask a corrupt project cannot make harmful: finite, non-negative numbers. */
    MuteMask sanitised() const noexcept;

    juce::ValueTree toTree (const juce::Identifier& name) const;
    static MuteMask fromTree (const juce::ValueTree& tree);

    bool operator== (const MuteMask& other) const noexcept
    {
        return muted == other.muted && begin == other.begin && end == other.end && length == other.length;
    }

    bool operator!= (const MuteMask& other) const noexcept { return ! operator== (other); }
};

/** A mask written on the message thread and read by the audio thread without
    a lock: each field is its own atomic, so a reader may see a mask half-way
    through an edit for one block, but never a torn number. */
class SharedMuteMask
{
public:
    SharedMuteMask() = default;

    MuteMask load() const noexcept
    {
        return { muted.load (std::memory_order_relaxed), begin.load (std::memory_order_relaxed),
                 end.load (std::memory_order_relaxed), length.load (std::memory_order_relaxed) };
    }

    void store (const MuteMask& mask) noexcept
    {
        muted.store (mask.muted, std::memory_order_relaxed);
        begin.store (mask.begin, std::memory_order_relaxed);
        end.store (mask.end, std::memory_order_relaxed);
        length.store (mask.length, std::memory_order_relaxed);
    }

private:
    std::atomic<bool> muted { false };
    std::atomic<double> begin { 0.0 }, end { 1.0 }, length { 1.0 };

    JUCE_DECLARE_NON_COPYABLE (SharedMuteMask)
};
