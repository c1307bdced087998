// SPDX-License-Identifier: GPL-3.0-or-later
#include "model/EncryptedArrangement.h"

#include "model/Block.h"
#include "model/ForeignText.h"
#include "model/KeyAlphabet.h"
#include "model/KeyDigits.h"

namespace
{
// Bytes, not characters: the separator is ASCII, and no byte of another
// character is in UTF-8, so fields are cut without decoding the text.
void addFields (juce::StringArray& fields, const char* begin, const char* end)
{
    for (auto* start = begin;; ++begin)
    {
        if (begin == end || *begin == '$')
        {
            fields.add (juce::String (juce::CharPointer_UTF8 (start), juce::CharPointer_UTF8 (begin)));

            if (begin == end)
                return;

            start = begin + 1;
        }
    }
}
} // namespace

EncryptedArrangement::EncryptedArrangement (const juce::String& keyText)
    : key (keyText)
{
    using namespace Encryption;

    if (Validation::validateRawKey (key) != 0)
        return;

    // Bytes that are no UTF-8 would come out of the fields as other
    // characters, a separator among them: the fields are cut from the text
    // repaired (the key itself stays as given).
    const auto text = ForeignText::repaired (key);
    const auto* begin = text.toRawUTF8();
    auto* end = begin + text.getNumBytesAsUTF8();

    while (end != begin && end[-1] == '$')
        --end;

    parts.ensureStorageAllocated (8);
    addFields (parts, begin, end);

    if (parts.size() == 3)
    {
        // The payload, the text after the second separator, holds base-62
        // digits only (validateRawKey saw to that): the raw fields in base 11.
        const auto* payload = end - parts[2].getNumBytesAsUTF8();
        parts.set (0, parts[0].replaceCharacter ('_', ' '));
        parts.remove (2);

        KeyNumber number;
        char raw[KeyNumber::maxDigits];
        int rawLength = 0;

        // As fromSetToSet: empty text gives empty text (a payload of at most
        // maxKeyLength digits always fits a KeyNumber).
        if (payload != end
            && KeyAlphabet::base62().read (juce::CharPointer_UTF8 (payload), juce::CharPointer_UTF8 (end), false, number)
                   == KeyAlphabet::Reading::number)
            rawLength = KeyAlphabet::base11().write (number, raw);

        addFields (parts, raw, raw + rawLength);
    }

    invalid = ! ((parts.size() == 7 || parts.size() == 8) && parts[1] == PRODUCT_MARKER);
}

Encryption::BigInt EncryptedArrangement::fieldNumber (int index) const
{
    Encryption::BigInt number;
    Encryption::parseNumber (parts[index], Encryption::BASE_10, number);
    return number;
}

Encryption::BigInt EncryptedArrangement::getEncryptedBlocks() const  { return fieldNumber (4); }
Encryption::BigInt EncryptedArrangement::getEncryptedLengths() const { return fieldNumber (5); }

Encryption::BigInt EncryptedArrangement::getEncryptedHeights() const
{
    return hasHeights() ? fieldNumber (6) : 0;
}

bool EncryptedArrangement::hasHeights() const noexcept
{
    // Keys older than version 110 have no heights field: their seventh field is the version.
    return getVersion() >= firstVersionWithHeights && parts.size() >= 8;
}

// A field with a character outside the digits reads as 0, as in fieldNumber.
bool EncryptedArrangement::readField (int index, KeyNumber& number) const noexcept
{
    const auto reading = KeyAlphabet::base10().read (parts[index], true, number);

    if (reading != KeyAlphabet::Reading::number)
        number.clear();

    return reading != KeyAlphabet::Reading::tooBig;
}

bool EncryptedArrangement::readBlocks (KeyNumber& number) const noexcept  { return readField (4, number); }
bool EncryptedArrangement::readLengths (KeyNumber& number) const noexcept { return readField (5, number); }

bool EncryptedArrangement::readHeights (KeyNumber& number) const noexcept
{
    if (hasHeights())
        return readField (6, number);

    number.clear();
    return true;
}

int EncryptedArrangement::getVersion() const
{
    if (parts.isEmpty())
        return 0;

    return Encryption::parseSmallDecimal (parts[parts.size() - 1], 1000000);
}

int EncryptedArrangement::calculateLength()
{
    std::vector<int> types, lengths;
    KeyNumber blocksNumber, lengthsNumber;
    length = 0;

    if (! readBlocks (blocksNumber) || ! readLengths (lengthsNumber)
        || KeyDigits::decode (blocksNumber, KeyDigits::blockBase, Block::numTypes, types) != KeyDigits::ok
        || KeyDigits::decode (lengthsNumber, KeyDigits::lengthBase, numLengths, lengths) != KeyDigits::ok)
        return length;

    for (auto type : types)
        if (type < static_cast<int> (lengths.size()))
            length += possible_lengths[lengths[static_cast<size_t> (type)]];

    return length;
}
