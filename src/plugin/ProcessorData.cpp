#include "plugin/ProcessorData.h"

#include <algorithm>

ProcessorData::ProcessorData()
{
    blocks.reserve (static_cast<size_t> (Arrangement::maxBlocks));
    lengths.reserve (static_cast<size_t> (Block::numTypes));
}

void ProcessorData::copyFrom (const Arrangement& song) noexcept
{
    // Never beyond the reserved storage: the arrangement's limits hold, but the
    // audio thread must not allocate even if they someday did not.
    const auto numBlocks = std::min (song.blocks.size(), blocks.capacity());
    const auto numLengthsToCopy = std::min (song.lengths.size(), lengths.capacity());

    blocks.assign (song.blocks.begin(), song.blocks.begin() + static_cast<std::ptrdiff_t> (numBlocks));
    lengths.assign (song.lengths.begin(), song.lengths.begin() + static_cast<std::ptrdiff_t> (numLengthsToCopy));
}

int ProcessorData::barsOf (Block::Type type) const noexcept
{
    return barsOfType (lengths, type);
}

int ProcessorData::getBlockBegin (int index) const noexcept
{
    return barsBefore (blocks, lengths, index);
}

int ProcessorData::getTotalBars() const noexcept
{
    return getBlockBegin (static_cast<int> (blocks.size()));
}

bool ProcessorData::getShouldMuteAudio (double bigBegin, double bigEnd, const Masks& masks, double position) const noexcept
{
    if (blocks.empty())
        return false;

    // The block holding the position: a position on a block's first bar belongs to it.
    size_t index = 0;
    int blockBegin = 0;

    for (; index < blocks.size(); ++index)
    {
        const auto bars = barsOf (blocks[index].type);

        if (blockBegin + bars > position || index + 1 == blocks.size())
            break;

        blockBegin += bars;
    }

    const auto type = blocks[index].type;
    const auto bars = static_cast<double> (barsOf (type));
    const auto& mask = masks[static_cast<size_t> (type)];

    if (mask.muted || position < bigBegin || position >= bigEnd)
        return true;

    const auto audibleFrom = mask.map (mask.begin, bars);
    const auto audibleTo = mask.map (mask.end, bars);

    if (position < blockBegin + audibleFrom)
        return true;

    // An end edge at or beyond the block's end never mutes.
    return audibleTo < bars && position >= blockBegin + audibleTo;
}
