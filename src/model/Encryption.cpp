#include "model/Encryption.h"

#include <algorithm>
#include <cstdint>

namespace Encryption
{
const juce::String BASE_10 ("0123456789");
const juce::String BASE_11 ("0123456789$");
const juce::String BASE_62 ("0123456789abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ");
const juce::String BASE_TEXT ("0123456789abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ ");
const juce::String SEPERATOR ("$");
const juce::String PRODUCT_MARKER ("Velarin");

namespace
{
    // Digits are gathered into machine words and folded into the big number a
    // word at a time, which keeps long keys cheap.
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

bool parseNumber (const juce::String& text, const juce::String& set, BigInt& result)
{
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
    if (key.isEmpty()
        || key.length() > Encryption::maxKeyLength
        || ! key.endsWith (Encryption::SEPERATOR)
        || ! key.contains (Encryption::PRODUCT_MARKER))
        return 1;

    return keyPayload (key).containsOnly (Encryption::BASE_62) ? 0 : 1;
}
} // namespace Validation
