#include "plugin/ProcessorData.h"

#include <algorithm>

void ProcessorData::copyFrom (const Arrangement& song) noexcept
{
    // Never beyond the fixed storage: the arrangement's limits hold, but the
    // copy must stay in bounds even if they someday did not.
    const auto lengthsGiven = std::min (song.lengths.size(), barsOfTypes.size());

    for (size_t type = 0; type < barsOfTypes.size(); ++type)
        barsOfTypes[type] = type < lengthsGiven ? possible_lengths[song.lengths[type]] : 0;

    numBlocks = static_cast<int> (std::min (song.blocks.size(), capacity));

    for (size_t i = 0; i < static_cast<size_t> (numBlocks); ++i)
    {
        types[i] = song.blocks[i].type;
        const auto typeIndex = static_cast<size_t> (types[i]);
        begins[i + 1] = begins[i] + (typeIndex < barsOfTypes.size() ? barsOfTypes[typeIndex] : 0);
    }
}

int ProcessorData::getBlockBegin (int index) const noexcept
{
    return static_cast<int> (begins[static_cast<size_t> (std::clamp (index, 0, numBlocks))]);
}

size_t ProcessorData::blockAt (double position) const noexcept
{
    // Back to a block that starts at or before the position, then on past
    // every block that does: the first block whose successor starts later.
    const auto last = static_cast<size_t> (numBlocks) - 1;
    auto index = std::min (lastBlock, last);

    while (index > 0 && begins[index] > position)
        --index;

    while (index < last && begins[index + 1] <= position)
        ++index;

    lastBlock = index;
    return index;
}

bool ProcessorData::getShouldMuteAudio (double bigBegin, double bigEnd, const Masks& masks, double position) const noexcept
{
    if (numBlocks == 0)
        return false;

    const auto index = blockAt (position);
    const auto type = static_cast<size_t> (types[index]);
    const auto blockBegin = begins[index];
    const auto bars = begins[index + 1] - blockBegin;
    const auto& mask = masks[type];

    if (mask.muted || position < bigBegin || position >= bigEnd)
        return true;

    const auto audibleFrom = mask.map (mask.begin, bars);
    const auto audibleTo = mask.map (mask.end, bars);

    if (position < blockBegin + audibleFrom)
        return true;

    // An end edge at or beyond the block's end never mutes.
    return audibleTo < bars && position >= blockBegin + audibleTo;
}
