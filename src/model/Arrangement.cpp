#include "model/Arrangement.h"

#include "model/KeyDigits.h"
#include "model/Version.h"

#include <algorithm>

const juce::String Arrangement::ownUserName ("@!");

namespace
{
constexpr int blockBase = 9;
constexpr int lengthBase = 12;
constexpr int heightBase = 9;
constexpr int maxHeight = 7;

std::vector<Block> blocksWithDefaultHeights (const std::vector<Block::Type>& types)
{
    std::vector<Block> blocks;
    blocks.reserve (types.size());

    for (auto type : types)
        blocks.push_back ({ type, Block::defaultHeight (type) });

    return blocks;
}
} // namespace

Arrangement::Arrangement (const juce::String& nameToUse, Genre genreToUse,
                          const std::vector<Block::Type>& types, const std::vector<Length>& lengthsToUse)
    : name (nameToUse),
      genre (genreToUse),
      blocks (blocksWithDefaultHeights (types)),
      lengths (lengthsToUse)
{
    encrypted = std::make_unique<EncryptedArrangement> (encryptRAW (ownUserName));
}

// A copy is a true copy, userName included: the author of a shared key stays
// credited when the arrangement is saved or renamed from a copy.
Arrangement::Arrangement (const Arrangement& other)
    : name (other.name),
      genre (other.genre),
      userName (other.userName),
      blocks (other.blocks),
      lengths (other.lengths),
      modified (other.modified)
{
    encrypted = std::make_unique<EncryptedArrangement> (*other.encrypted);
    encrypted->length = -1;
}

Arrangement::~Arrangement()
{
    const juce::SpinLock::ScopedLockType sl (lock);
    destroyed = true;
}

juce::String Arrangement::encryptRAW (juce::String userText) const
{
    using namespace Encryption;

    if (userText == ownUserName)
        userText = userName;

    std::vector<int> types, lengthValues, heights;

    for (const auto& block : blocks)
    {
        types.push_back (static_cast<int> (block.type));
        heights.push_back (block.height.left);
        heights.push_back (block.height.right);
    }

    for (auto length : lengths)
        lengthValues.push_back (static_cast<int> (length));

    const juce::StringArray raw {
        juce::String (static_cast<int> (genre)),
        fromSetToSet (userText, BASE_TEXT, BASE_10),
        juce::String (KeyDigits::encode (types, blockBase).str()),
        juce::String (KeyDigits::encode (lengthValues, lengthBase).str()),
        juce::String (KeyDigits::encode (heights, heightBase).str()),
        juce::String (programVersion).retainCharacters (BASE_10)
    };

    return Validation::formatNameForKey (name) + SEPERATOR + PRODUCT_MARKER + SEPERATOR
         + fromSetToSet (raw.joinIntoString (SEPERATOR), BASE_11, BASE_62) + SEPERATOR;
}

EncryptedArrangement* Arrangement::encrypt()
{
    encrypted = std::make_unique<EncryptedArrangement> (encryptRAW (ownUserName));
    return encrypted.get();
}

int Arrangement::decrypt (const EncryptedArrangement& key)
{
    using namespace Encryption;

    if (key.invalid)
        return KeyDigits::outOfRange;

    // Every field is decoded and checked before anything here changes, so a
    // key that does not describe a conforming arrangement leaves it intact.
    for (int field = 2; field < key.parts.size(); ++field)
        if (! key.parts[field].containsOnly (BASE_10))
            return KeyDigits::outOfRange;

    const auto& genreField = key.parts[2];
    const auto genreValue = parseSmallDecimal (genreField, numGenres);

    if (genreField.length() > 2 || ! isValidGenre (genreValue))
        return KeyDigits::outOfRange;

    std::vector<int> types, lengthValues, heights;

    if (auto result = KeyDigits::decode (key.getEncryptedBlocks(), blockBase, Block::numTypes, types); result != KeyDigits::ok)
        return result;

    if (types.size() > static_cast<size_t> (maxBlocks))
        return KeyDigits::outOfRange;

    if (auto result = KeyDigits::decode (key.getEncryptedLengths(), lengthBase, numLengths, lengthValues); result != KeyDigits::ok)
        return result;

    if (lengthValues.size() != static_cast<size_t> (Block::numTypes))
        return KeyDigits::outOfRange;

    if (const auto heightNumber = key.getEncryptedHeights(); heightNumber != 0)
        if (auto result = KeyDigits::decode (heightNumber, heightBase, maxHeight + 1, heights); result != KeyDigits::ok)
            return result;

    std::vector<Block::Type> newTypes;

    for (auto type : types)
        newTypes.push_back (static_cast<Block::Type> (type));

    auto newBlocks = blocksWithDefaultHeights (newTypes);

    const auto pairs = rawToHeights (heights);

    for (size_t i = 0; i < std::min (pairs.size(), newBlocks.size()); ++i)
        newBlocks[i].height = pairs[i];

    std::vector<Length> newLengths;
    newLengths.reserve (lengthValues.size());

    for (auto value : lengthValues)
        newLengths.push_back (static_cast<Length> (value));

    auto newKey = std::make_unique<EncryptedArrangement> (key);
    newKey->length = -1;

    encrypted = std::move (newKey);
    name = key.parts[0];
    genre = static_cast<Genre> (genreValue);
    userName = fromSetToSet (key.parts[3], BASE_10, BASE_TEXT);
    modified = false;

    {
        const juce::SpinLock::ScopedLockType sl (lock);
        blocks.swap (newBlocks);
        lengths.swap (newLengths);
    }

    return KeyDigits::ok;
}

std::vector<Block::Height> Arrangement::rawToHeights (const std::vector<int>& raw) const
{
    std::vector<Block::Height> heights;

    for (size_t i = 0; 2 * i + 1 < raw.size(); ++i)
        heights.push_back ({ raw[2 * i], raw[2 * i + 1] });

    return heights;
}

int Arrangement::barsOf (Block::Type type) const
{
    return barsOfType (lengths, type);
}

int Arrangement::totalBars() const
{
    return barsBefore (blocks, lengths, static_cast<int> (blocks.size()));
}

//==============================================================================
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

    const juce::SpinLock::ScopedLockType sl (lock);
    blocks.swap (row);
    modified = true;
    return true;
}

bool Arrangement::removeBlock (int index)
{
    if (blocks.size() < 2 || ! isBlockIndex (blocks, index))
        return false;

    // Erasing moves the later blocks down in place: no allocation.
    const juce::SpinLock::ScopedLockType sl (lock);
    blocks.erase (blocks.begin() + index);
    modified = true;
    return true;
}

bool Arrangement::moveBlock (int from, int to)
{
    if (from == to || ! isBlockIndex (blocks, from) || ! isBlockIndex (blocks, to))
        return false;

    const auto first = blocks.begin();
    const juce::SpinLock::ScopedLockType sl (lock);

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

    const juce::SpinLock::ScopedLockType sl (lock);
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

    const juce::SpinLock::ScopedLockType sl (lock);
    height = heights;
    modified = true;
    return true;
}

bool Arrangement::setLength (Block::Type type, Length length)
{
    const auto t = static_cast<size_t> (type);

    if (t >= lengths.size() || ! isValidLength (static_cast<int> (length)) || lengths[t] == length)
        return false;

    const juce::SpinLock::ScopedLockType sl (lock);
    lengths[t] = length;
    modified = true;
    return true;
}
