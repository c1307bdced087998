// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "model/Arrangement.h"
#include "state/MuteMask.h"

#include <array>
#include <utility>

/** The block function's private copy of the arrangement, taken under the
    arrangement's lock at the start of every block: the block types and where
    each block starts, in storage of a fixed size, so that taking the copy
    never allocates and finding a position's block is a walk over a few ints. */
class ProcessorData
{
public:
    using Masks = std::array<MuteMask, Block::numTypes>;

    /** Copies the block row and lengths; call with the arrangement's lock held. */
    void copyFrom (const Arrangement& song) noexcept;

    /** An empty song. */
    void clear() noexcept
    {
        numBlocks = 0;
        windowBlock = noBlock;
    }

    int getNumBlocks() const noexcept { return numBlocks; }

    /** Bars of the blocks before block index (0 for index <= 0). */
    int getBlockBegin (int index) const noexcept;

    int getTotalBars() const noexcept { return static_cast<int> (begins[static_cast<size_t> (numBlocks)]); }

    /** Whether the track is muted at position (in bars of the song), given the
        whole-song mask's edges mapped onto the song and the per-type masks. */
    bool getShouldMuteAudio (double bigBegin, double bigEnd, const Masks& masks, double position) const noexcept;

    using SharedMasks = std::array<SharedMuteMask, Block::numTypes>;

    /** Whether the track is muted at start and at end, each as the call above
        says with big's edges mapped onto the song. Only the mask of the block
        at each position is read from where the editor writes it, and the
        edges a position is compared with are kept from one call to the next
        while its block, that block's mask and big stay as they were: a block
        function at rest compares a few numbers. */
    std::pair<bool, bool> getShouldMuteAudio (const MuteMask& big, const SharedMasks& masks,
                                              double start, double end) const noexcept;

private:
    /** What decides whether a position in one block is muted. */
    struct Window
    {
        bool muted = true;
        double bigBegin = 0.0, bigEnd = 0.0;
        double from = 0.0, to = 0.0; // the block's audible stretch, in bars of the song
        bool toMutes = false;        // an end edge at or beyond the block's end never mutes

        bool mutes (double position) const noexcept
        {
            return muted || position < bigBegin || position >= bigEnd || position < from || (toMutes && position >= to);
        }
    };

    Window windowOf (size_t index, const MuteMask& mask, double bigBegin, double bigEnd) const noexcept;

    /** The block holding position: a position on a block's first bar belongs to it. */
    size_t blockAt (double position) const noexcept;

    static constexpr auto capacity = static_cast<size_t> (Arrangement::maxBlocks);

    int numBlocks = 0;
    std::array<Block::Type, capacity> types {};
    // Where each block starts, in bars, as positions are compared with it;
    // begins[numBlocks] is the song's length.
    std::array<double, capacity + 1> begins {};
    std::array<int, Block::numTypes> barsOfTypes {};

    // Where the last search ended: the play head moves on from block to block,
    // so the next search mostly starts on the answer.
    mutable size_t lastBlock = 0;

    // The window of the last two-position call and what it was made from;
    // no block after a new copy.
    static constexpr auto noBlock = ~size_t {};
    mutable size_t windowBlock = noBlock;
    mutable MuteMask windowMask, windowBig;
    mutable Window window;
};
