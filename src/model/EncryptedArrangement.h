// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "model/Encryption.h"

/** An arrangement in share-key form: the key text, split into its fields and checked.

    parts holds the name, the product marker, then the raw fields: genre, user
    text, blocks, lengths, heights (keys from version 110 on) and version.
*/
class EncryptedArrangement
{
public:
    explicit EncryptedArrangement (const juce::String& key);

    /** The blocks, lengths and heights fields as numbers; a missing or malformed
        field reads as 0, and so do the heights of keys older than version 110. */
    Encryption::BigInt getEncryptedBlocks() const;
    Encryption::BigInt getEncryptedLengths() const;
    Encryption::BigInt getEncryptedHeights() const;

    /** The same numbers, without allocating; false when a field holds more
        than a KeyNumber does (no key text leads to such fields). */
    bool readBlocks (KeyNumber& number) const noexcept;
    bool readLengths (KeyNumber& number) const noexcept;
    bool readHeights (KeyNumber& number) const noexcept;

    /** The version number written in the key (its last field). */
    int getVersion() const;

    /** Total length in bars of the block row; stored into length. A key whose
        lists do not decode gives 0. */
    int calculateLength();

    juce::String key;
    juce::StringArray parts;
    bool invalid = true;
    int length = -1;

    static constexpr int firstVersionWithHeights = 110;

private:
    Encryption::BigInt fieldNumber (int index) const;
    bool readField (int index, KeyNumber& number) const noexcept;
    bool hasHeights() const noexcept;
};
