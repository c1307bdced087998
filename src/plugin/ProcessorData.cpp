// SPDX-License-Identifier: GPL-3.0-or-later
#include "plugin/ProcessorData.h"

#include <algorithm>

void ProcessorData::copyFrom (const Arrangement& song) noexcept
{
    // Never beyond the fixed storage: the arrangement's limits hold, but the
    // copy must stay in bounds even if they someday did not.
    const auto lengthsGiven = std::min (song.lengths.size(), barsOfTypes.size());

    // Types the arrangement gives no length for get 0 bars, so their blocks take no room in the
    // song.
    for (size_t type = 0; type < barsOfTypes.size(); ++type)
        barsOfTypes[type] = type < lengthsGiven ? possible_lengths[song.lengths[type]] : 0;

    // Blocks beyond the storage are dropped; the cached window no longer matches any block and is
    // rebuilt on the next call.
    numBlocks = static_cast<int> (std::min (song.blocks.size(), capacity));
    windowBlock = noBlock;

    // begins[0] is never written and stays 0, so each start is the sum of the lengths before it:
    // blocks of 4 and 8 bars start at 0 and 4, and the song is 12 bars.
    for (size_t i = 0; i < static_cast<size_t> (numBlocks); ++i)
    {
        types[i] = song.blocks[i].type;
        const auto typeIndex = static_cast<size_t> (types[i]);
        begins[i + 1] = begins[i] + (typeIndex < barsOfTypes.size() ? barsOfTypes[typeIndex] : 0);
    }
}

int ProcessorData::getBlockBegin (int index) const noexcept
{
    // An index past the last block gives the song's length.
    return static_cast<int> (begins[static_cast<size_t> (std::clamp (index, 0, numBlocks))]);
}

size_t ProcessorData::blockAt (double position) const noexcept
{
    // Back to a block that starts at or before the position, then on past
    // every block that does: the first block whose successor starts later.
    const auto last = static_cast<size_t> (numBlocks) - 1;
    // Callers return before this on an empty song, so last is a real block; the remembered block
    // is clamped, as a new copy may hold fewer.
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
    // An empty song mutes nothing.
    if (numBlocks == 0)
        return false;

    const auto index = blockAt (position);
    return windowOf (index, masks[static_cast<size_t> (types[index])], bigBegin, bigEnd).mutes (position);
}

std::pair<bool, bool> ProcessorData::getShouldMuteAudio (const MuteMask& big, const SharedMasks& masks,
                                                         double start, double end) const noexcept
{
    if (numBlocks == 0)
        return { false, false };

    const auto startIndex = blockAt (start);
    const auto startType = types[startIndex];
    const auto mask = masks[static_cast<size_t> (startType)].load();

    // The window is rebuilt only when the block, its mask or big differs from those it was made
    // from.
    if (startIndex != windowBlock || mask != windowMask || big != windowBig)
    {
        const auto total = static_cast<double> (getTotalBars());
        window = windowOf (startIndex, mask, big.map (big.begin, total), big.map (big.end, total));
        windowBlock = startIndex;
        windowMask = mask;
        windowBig = big;
    }

    const auto endIndex = blockAt (end);

    if (endIndex == startIndex)
        return { window.mutes (start), window.mutes (end) };

    // The block ends in the next one: its window serves this call alone.
    const auto endType = types[endIndex];
    // One load serves both positions when their blocks share a type.
    const auto endMask = endType == startType ? mask : masks[static_cast<size_t> (endType)].load();
    return { window.mutes (start), windowOf (endIndex, endMask, window.bigBegin, window.bigEnd).mutes (end) };
}

ProcessorData::Window ProcessorData::windowOf (size_t index, const MuteMask& mask, double bigBegin, double bigEnd) const noexcept
{
    const auto blockBegin = begins[index];
    const auto bars = begins[index + 1] - blockBegin;
    const auto audibleFrom = mask.map (mask.begin, bars);
    const auto audibleTo = mask.map (mask.end, bars);
    // With a block at bar 4 of 8 bars and a mask mapping to 2 and 6, the audible stretch is 6 to
    // 10 and its end mutes; a mask ending at 8 or beyond leaves toMutes false.
    return { mask.muted, bigBegin, bigEnd, blockBegin + audibleFrom, blockBegin + audibleTo, audibleTo < bars };
}
