#include "model/EncryptedArrangement.h"

#include "model/Block.h"
#include "model/KeyDigits.h"

juce::StringArray splitKeepingEmptyFields (const juce::String& text, juce::juce_wchar separator)
{
    juce::StringArray fields;
    auto start = text.getCharPointer();

    for (auto p = start;; ++p)
    {
        if (p.isEmpty() || *p == separator)
        {
            fields.add (juce::String (start, p));

            if (p.isEmpty())
                break;

            start = p + 1;
        }
    }

    return fields;
}

EncryptedArrangement::EncryptedArrangement (const juce::String& keyText)
    : key (keyText)
{
    using namespace Encryption;

    if (Validation::validateRawKey (key) != 0)
        return;

    parts = splitKeepingEmptyFields (Validation::withoutTrailingSeparators (key), SEPERATOR[0]);

    if (parts.size() == 3)
    {
        parts.set (0, parts[0].replaceCharacter ('_', ' '));
        const auto raw = fromSetToSet (parts[2], BASE_62, BASE_11);
        parts.remove (2);
        parts.addArray (splitKeepingEmptyFields (raw, SEPERATOR[0]));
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
    // Keys older than version 110 have no heights field: their seventh field is the version.
    if (getVersion() < firstVersionWithHeights || parts.size() < 8)
        return 0;

    return fieldNumber (6);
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
    length = 0;

    if (KeyDigits::decode (getEncryptedBlocks(), KeyDigits::blockBase, Block::numTypes, types) != KeyDigits::ok
        || KeyDigits::decode (getEncryptedLengths(), KeyDigits::lengthBase, numLengths, lengths) != KeyDigits::ok)
        return length;

    for (auto type : types)
        if (type < static_cast<int> (lengths.size()))
            length += possible_lengths[lengths[static_cast<size_t> (type)]];

    return length;
}
