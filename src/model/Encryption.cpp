// SPDX-License-Identifier: GPL-3.0-or-later
#include "model/Encryption.h"

#include "model/KeyAlphabet.h"

#include <algorithm>
#include <cstdint>
#include <string_view>

namespace Encryption
{
// Copies of the lookup tables' own texts: KeyAlphabet::of() knows them by their storage.
const juce::String BASE_10 (KeyAlphabet::base10().digits());
const juce::String BASE_11 (KeyAlphabet::base11().digits());
const juce::String BASE_62 (KeyAlphabet::base62().digits());
const juce::String BASE_TEXT (KeyAlphabet::text().digits());
const juce::String SEPERATOR ("$");
const juce::String PRODUCT_MARKER ("Velarin");

namespace
{
    static_assert (KeyNumber::maxLimbs * 32 >= maxKeyLength * 6, "a KeyNumber holds every number of a key");

    // The unbounded way, for alphabets other than the four and for numbers
    // longer than any key: digits are gathered into machine words and folded
    // into the big number a word at a time.
    constexpr uint64_t wordLimit = uint64_t { 1 } << 56;

    // N = N * base + digit, where a digit of -1 marks a character outside the
    // alphabet. Returns false once N has gone negative: from a zero N a -1
    // digit makes it negative, and nothing brings it back above zero.
    bool accumulate (const juce::String& text, const juce::String& set, BigInt& result, bool stopAtForeign)
    {
        result = 0;
        const auto base = static_cast<uint64_t> (set.length());

        if (base == 0)
            return text.isEmpty();

        uint64_t wordMultiplier = 1;
        int64_t word = 0;
        bool positive = false;

        for (auto p = text.getCharPointer(); ! p.isEmpty(); ++p)
        {
            const auto digit = set.indexOfChar (*p);

            if (digit < 0 && stopAtForeign)
                return false;

            if (! positive)
            {
                if (digit < 0)
                    return false;

                positive = digit > 0;
            }

            word = word * static_cast<int64_t> (base) + digit;
            wordMultiplier *= base;

            if (wordMultiplier >= wordLimit / base)
            {
                result = result * wordMultiplier + word;
                word = 0;
                wordMultiplier = 1;
            }
        }

        result = result * wordMultiplier + word;
        return true;
    }
} // namespace

BigInt toBigInt (const KeyNumber& number)
{
    BigInt result = 0;

    if (! number.isZero())
        boost::multiprecision::import_bits (result, number.begin(), number.end(), 32, false);

    return result;
}

bool parseNumber (const juce::String& text, const juce::String& set, BigInt& result)
{
    if (const auto* alphabet = KeyAlphabet::of (set))
    {
        KeyNumber number;
        const auto reading = alphabet->read (text, true, number);

        if (reading == KeyAlphabet::Reading::number)
        {
            result = toBigInt (number);
            return true;
        }

        if (reading != KeyAlphabet::Reading::tooBig)
        {
            result = 0;
            return false;
        }
    }

    if (accumulate (text, set, result, true))
        return true;

    result = 0;
    return false;
}

juce::String formatNumber (const BigInt& number, const juce::String& set)
{
    const auto base = static_cast<uint64_t> (set.length());

    if (base < 2 || number < 0)
        return {};

    if (number == 0)
        return juce::String::charToString (set[0]);

    uint64_t chunkDivisor = base;
    int digitsPerChunk = 1;

    while (chunkDivisor <= wordLimit / base)
    {
        chunkDivisor *= base;
        ++digitsPerChunk;
    }

    std::vector<juce::juce_wchar> reversed;
    BigInt rest = number, quotient, remainder;

    while (rest != 0)
    {
        boost::multiprecision::divide_qr (rest, BigInt (chunkDivisor), quotient, remainder);
        auto chunk = remainder.convert_to<uint64_t>();
        rest = quotient;

        for (int i = 0; i < digitsPerChunk && (chunk != 0 || rest != 0); ++i)
        {
            reversed.push_back (set[static_cast<int> (chunk % base)]);
            chunk /= base;
        }
    }

    std::reverse (reversed.begin(), reversed.end());
    return juce::String (juce::CharPointer_UTF32 (reversed.data()), reversed.size());
}

juce::String fromSetToSet (const juce::String& text, const juce::String& fromSet, const juce::String& toSet)
{
    if (text.isEmpty())
        return {};

    const auto* from = KeyAlphabet::of (fromSet);
    const auto* to = KeyAlphabet::of (toSet);

    if (from != nullptr && to != nullptr)
    {
        KeyNumber number;
        const auto reading = from->read (text, false, number);

        if (reading == KeyAlphabet::Reading::number)
            return to->write (number);

        if (reading == KeyAlphabet::Reading::negative)
            return {};
    }

    BigInt number;

    if (! accumulate (text, fromSet, number, false))
        return {};

    return formatNumber (number, toSet);
}

int parseSmallDecimal (const juce::String& text, int limit) noexcept
{
    int64_t value = 0;

    for (auto p = text.getCharPointer(); ! p.isEmpty(); ++p)
    {
        const auto c = *p;

        if (c >= '0' && c <= '9')
            value = std::min<int64_t> (value * 10 + (c - '0'), limit);
    }

    return static_cast<int> (value);
}
} // namespace Encryption

namespace Validation
{
juce::String formatNameForKey (const juce::String& name)
{
    return name.replaceCharacter (' ', '_');
}

juce::String withoutTrailingSeparators (const juce::String& key)
{
    auto trimmed = key;

    while (trimmed.endsWith (Encryption::SEPERATOR))
        trimmed = trimmed.dropLastCharacters (1);

    return trimmed;
}

juce::String keyPayload (const juce::String& key)
{
    return withoutTrailingSeparators (key).fromLastOccurrenceOf (Encryption::PRODUCT_MARKER + Encryption::SEPERATOR, false, false);
}

int validateRawKey (const juce::String& key)
{
    // The separator, the marker and the payload's digits are ASCII, and the
    // bytes of any other character in UTF-8 are not: the key's bytes can be
    // searched directly, without a String made for each step. All of them, up
    // to the terminating zero: the framework's byte count stops early at bytes
    // that are no UTF-8, where the fields, cut from the text repaired, go on.
    const std::string_view bytes (key.toRawUTF8());
    const auto tooLong = static_cast<int> (bytes.size()) > Encryption::maxKeyLength && key.length() > Encryption::maxKeyLength;

    if (bytes.empty() || tooLong || bytes.back() != '$' || bytes.find (Encryption::PRODUCT_MARKER.toRawUTF8()) == std::string_view::npos)
        return 1;

    const auto trimmed = bytes.substr (0, bytes.find_last_not_of ('$') + 1);
    static const auto marker = (Encryption::PRODUCT_MARKER + Encryption::SEPERATOR).toStdString();
    const auto markerAt = trimmed.rfind (marker);
    const auto payload = markerAt == std::string_view::npos ? trimmed : trimmed.substr (markerAt + marker.size());
    const auto& base62 = KeyAlphabet::base62();

    for (auto c : payload)
        if (base62.digitOf (static_cast<unsigned char> (c)) < 0)
            return 1;

    return 0;
}
} // namespace Validation
