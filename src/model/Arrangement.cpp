// SPDX-License-Identifier: GPL-3.0-or-later
#include "model/Arrangement.h"

#include "model/KeyDigits.h"
#include "model/KeyWriter.h"
#include "model/Version.h"

#include <algorithm>

const juce::String Arrangement::ownUserName ("@!");

namespace
{
bool onlyDecimalDigits (const juce::String& text) noexcept
{
    for (auto p = text.getCharPointer(); ! p.isEmpty(); ++p)
        if (*p < '0' || *p > '9')
            return false;

    return true;
}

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
    const SpinLock::ScopedLockType sl (lock);
    destroyed = true;
}

namespace
{
/** The longest start of text (as few characters dropped as possible) for which
    fits holds; -1 if it holds for none. */
template <typename Fits>
int longestFittingLength (const juce::String& text, Fits&& fits)
{
    int fitting = -1, tooLong = text.length() + 1;

    // A key grows with every character of the text, so the lengths that fit are a prefix.
    while (tooLong - fitting > 1)
    {
        const auto middle = (fitting + tooLong) / 2;

        if (fits (text.substring (0, middle)))
            fitting = middle;
        else
            tooLong = middle;
    }

    return fitting;
}

/** The key of the content; a key longer than any program accepts would be
    lost, so the user text, and if that is not enough the name, is shortened
    until it fits. */
juce::String keyWithinLimit (const juce::String& name, Genre genre, const juce::String& userText,
                             const std::vector<Block>& blocks, const std::vector<Length>& lengths)
{
    using KeyWriter::fittingKey;

    if (auto key = fittingKey (name, genre, userText, blocks, lengths))
        return *key;

    const auto fitsWithUserText = [&] (const juce::String& text) { return fittingKey (name, genre, text, blocks, lengths).has_value(); };

    if (const auto fits = longestFittingLength (userText, fitsWithUserText); fits >= 0)
        return *fittingKey (name, genre, userText.substring (0, fits), blocks, lengths);

    const auto fitsWithName = [&] (const juce::String& text) { return fittingKey (text, genre, {}, blocks, lengths).has_value(); };
    return KeyWriter::anyKey (name.substring (0, juce::jmax (0, longestFittingLength (name, fitsWithName))), genre, {}, blocks, lengths);
}
} // namespace

juce::String Arrangement::encryptRAW (juce::String userText) const
{
    if (userText == ownUserName)
        userText = userName;

    return keyWithinLimit (name, genre, userText, blocks, lengths);
}

bool Arrangement::fitsInAKey() const
{
    return KeyWriter::fittingKey (name, genre, userName, blocks, lengths).has_value();
}

juce::String Arrangement::encryptRAWLocked (juce::String userText) const
{
    // Room made before the lock is taken: the audio thread waits on it, so
    // nothing is allocated while it is held.
    std::vector<Block> blocksCopy;
    std::vector<Length> lengthsCopy;
    blocksCopy.reserve (static_cast<size_t> (maxBlocks));
    lengthsCopy.reserve (static_cast<size_t> (Block::numTypes));
    juce::String nameCopy, userNameCopy;
    auto genreCopy = Genre::PopRockDisco;

    {
        const SpinLock::ScopedReadLockType sl (lock);
        blocksCopy.assign (blocks.begin(), blocks.end());
        lengthsCopy.assign (lengths.begin(), lengths.end());
        nameCopy = name;
        userNameCopy = userName;
        genreCopy = genre;
    }

    if (userText == ownUserName)
        userText = userNameCopy;

    return keyWithinLimit (nameCopy, genreCopy, userText, blocksCopy, lengthsCopy);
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
        if (! onlyDecimalDigits (key.parts[field]))
            return KeyDigits::outOfRange;

    const auto& genreField = key.parts[2];
    const auto genreValue = parseSmallDecimal (genreField, numGenres);

    if (genreField.length() > 2 || ! isValidGenre (genreValue))
        return KeyDigits::outOfRange;

    // A field too big for a KeyNumber would carry far more than 32 blocks or
    // eight lengths; no key text short enough to be read holds one.
    KeyNumber number;
    std::vector<int> types, lengthValues, heights;

    if (! key.readBlocks (number))
        return KeyDigits::outOfRange;

    if (auto result = KeyDigits::decode (number, KeyDigits::blockBase, Block::numTypes, types); result != KeyDigits::ok)
        return result;

    if (types.size() > static_cast<size_t> (maxBlocks))
        return KeyDigits::outOfRange;

    if (! key.readLengths (number))
        return KeyDigits::outOfRange;

    if (auto result = KeyDigits::decode (number, KeyDigits::lengthBase, numLengths, lengthValues); result != KeyDigits::ok)
        return result;

    if (lengthValues.size() != static_cast<size_t> (Block::numTypes))
        return KeyDigits::outOfRange;

    if (! key.readHeights (number))
        return KeyDigits::outOfRange;

    if (! number.isZero())
        if (auto result = KeyDigits::decode (number, KeyDigits::heightBase, Block::Height::maximum + 1, heights); result != KeyDigits::ok)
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

    auto newName = key.parts[0];
    auto newUserName = fromSetToSet (key.parts[3], BASE_10, BASE_TEXT);
    encrypted = std::move (newKey);

    {
        // Swaps only: the old content is freed after the lock is released.
        const SpinLock::ScopedLockType sl (lock);
        blocks.swap (newBlocks);
        lengths.swap (newLengths);
        name.swapWith (newName);
        userName.swapWith (newUserName);
        genre = static_cast<Genre> (genreValue);
        modified = false;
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
