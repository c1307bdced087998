#pragma once

#include "model/Arrangement.h"
#include "state/MuteMask.h"

#include <array>
#include <vector>

/** The block function's private copy of the arrangement, taken under the
    arrangement's lock at the start of every block. Its storage is reserved
    once, so taking the copy never allocates on the audio thread. */
class ProcessorData
{
public:
    using Masks = std::array<MuteMask, Block::numTypes>;

    ProcessorData();

    /** Copies the block row and lengths; call with the arrangement's lock held. */
    void copyFrom (const Arrangement& song) noexcept;

    /** Bars of the blocks before block index (0 for index <= 0). */
    int getBlockBegin (int index) const noexcept;

    int getTotalBars() const noexcept;

    /** Whether the track is muted at position (in bars of the song), given the
        whole-song mask's edges mapped onto the song and the per-type masks. */
    bool getShouldMuteAudio (double bigBegin, double bigEnd, const Masks& masks, double position) const noexcept;

    std::vector<Block> blocks;
    std::vector<Length> lengths;

private:
    int barsOf (Block::Type type) const noexcept;
};
