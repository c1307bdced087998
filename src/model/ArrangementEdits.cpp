// SPDX-License-Identifier: GPL-3.0-or-later
#include "model/Arrangement.h"

#include <algorithm>

// The edits of the block row and the lengths. The audio thread copies the row
// under the lock, so every change is made under it, and nothing is allocated
// or freed while it is held.

namespace
{
bool isBlockIndex (const std::vector<Block>& blocks, int index) noexcept
{
    return index >= 0 && index < static_cast<int> (blocks.size());
}
} // namespace

bool Arrangement::insertBlock (Block::Type type, int index)
{
    if (blocks.size() >= static_cast<size_t> (maxBlocks) || ! isValidType (static_cast<int> (type)))
        return false;

    // The longer row is built here; under the lock the two rows only swap, and
    // the old one is freed after the lock is released.
    std::vector<Block> row;
    row.reserve (blocks.size() + 1);
    row = blocks;

    const auto position = juce::jlimit (0, static_cast<int> (row.size()), index);
    row.insert (row.begin() + position, Block { type, Block::defaultHeight (type) });

    const SpinLock::ScopedLockType sl (lock);
    blocks.swap (row);
    modified = true;
    return true;
}

bool Arrangement::removeBlock (int index)
{
    if (blocks.size() < 2 || ! isBlockIndex (blocks, index))
        return false;

    // Erasing moves the later blocks down in place: no allocation.
    const SpinLock::ScopedLockType sl (lock);
    blocks.erase (blocks.begin() + index);
    modified = true;
    return true;
}

bool Arrangement::moveBlock (int from, int to)
{
    if (from == to || ! isBlockIndex (blocks, from) || ! isBlockIndex (blocks, to))
        return false;

    const auto first = blocks.begin();
    const SpinLock::ScopedLockType sl (lock);

    if (from < to)
        std::rotate (first + from, first + from + 1, first + to + 1);
    else
        std::rotate (first + to, first + from, first + from + 1);

    modified = true;
    return true;
}

bool Arrangement::setBlockType (int index, Block::Type type)
{
    if (! isBlockIndex (blocks, index) || ! isValidType (static_cast<int> (type))
        || blocks[static_cast<size_t> (index)].type == type)
        return false;

    const SpinLock::ScopedLockType sl (lock);
    blocks[static_cast<size_t> (index)] = Block { type, Block::defaultHeight (type) };
    modified = true;
    return true;
}

bool Arrangement::setBlockHeights (int index, Block::Height heights)
{
    if (! isBlockIndex (blocks, index))
        return false;

    auto& height = blocks[static_cast<size_t> (index)].height;

    if (height == heights)
        return false;

    const SpinLock::ScopedLockType sl (lock);
    height = heights;
    modified = true;
    return true;
}

void Arrangement::setGenre (Genre newGenre)
{
    const SpinLock::ScopedLockType sl (lock);

    if (genre != newGenre)
        modified = true;

    genre = newGenre;
}

bool Arrangement::setLength (Block::Type type, Length length)
{
    const auto t = static_cast<size_t> (type);

    if (t >= lengths.size() || ! isValidLength (static_cast<int> (length)) || lengths[t] == length)
        return false;

    const SpinLock::ScopedLockType sl (lock);
    lengths[t] = length;
    modified = true;
    return true;
}
