#pragma once

#include "model/Arrangement.h"
#include "state/MuteMask.h"

#include <array>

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
    void clear() noexcept { numBlocks = 0; }

    int getNumBlocks() const noexcept { return numBlocks; }

    /** Bars of the blocks before block index (0 for index <= 0). */
    int getBlockBegin (int index) const noexcept;

    int getTotalBars() const noexcept { return static_cast<int> (begins[static_cast<size_t> (numBlocks)]); }

    /** Whether the track is muted at position (in bars of the song), given the
        whole-song mask's edges mapped onto the song and the per-type masks. */
    bool getShouldMuteAudio (double bigBegin, double bigEnd, const Masks& masks, double position) const noexcept;

private:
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
};
