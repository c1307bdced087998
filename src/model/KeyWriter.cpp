// SPDX-License-Identifier: GPL-3.0-or-later
#include "model/KeyWriter.h"

#include "model/KeyAlphabet.h"
#include "model/KeyDigits.h"
#include "model/Version.h"

#include <algorithm>
#include <string>
#include <utility>

namespace KeyWriter
{
namespace
{
using namespace Encryption;

struct Lists
{
    std::vector<int> types, lengths, heights;
};

Lists listsOf (const std::vector<Block>& blocks, const std::vector<Length>& lengths)
{
    Lists lists;
    lists.types.reserve (blocks.size());
    lists.heights.reserve (2 * blocks.size());
    lists.lengths.reserve (lengths.size());

    for (const auto& block : blocks)
    {
        lists.types.push_back (static_cast<int> (block.type));
        lists.heights.push_back (block.height.left);
        lists.heights.push_back (block.height.right);
    }

    for (auto length : lengths)
        lists.lengths.push_back (static_cast<int> (length));

    return lists;
}

// The key as its format defines it, one String after another, with BigInt
// numbers: for content no editor makes (a value outside its range, a genre
// outside the six), and for keys too long for a KeyNumber.
juce::String keyOfAnyContent (const juce::String& name, Genre genre, const juce::String& userText, const Lists& lists)
{
    const juce::StringArray raw {
        juce::String (static_cast<int> (genre)),
        fromSetToSet (userText, BASE_TEXT, BASE_10),
        juce::String (KeyDigits::encode (lists.types, KeyDigits::blockBase).str()),
        juce::String (KeyDigits::encode (lists.lengths, KeyDigits::lengthBase).str()),
        juce::String (KeyDigits::encode (lists.heights, KeyDigits::heightBase).str()),
        juce::String (programVersion).retainCharacters (BASE_10)
    };

    return Validation::formatNameForKey (name) + SEPERATOR + PRODUCT_MARKER + SEPERATOR
         + fromSetToSet (raw.joinIntoString (SEPERATOR), BASE_11, BASE_62) + SEPERATOR;
}

bool allWithin (const std::vector<int>& values, int limit)
{
    return std::all_of (values.begin(), values.end(), [limit] (int v) { return v >= 0 && v < limit; });
}

/** The base-11 digits of the fields, folded into one number as they come. */
class RawNumber
{
public:
    void add (uint8_t digit) noexcept
    {
        pending[numPending++] = digit;

        if (numPending == static_cast<int> (sizeof (pending)))
            flush();
    }

    void addSeparator() noexcept { add (10); }

    /** The number in decimal ("0" for zero); it is used up. */
    void addDecimal (KeyNumber& field) noexcept
    {
        if (field.isZero())
            return add (0);

        uint8_t digits[KeyNumber::maxDigits];
        const auto numDigits = field.takeDigits (10, digits);

        for (int i = 0; i < numDigits; ++i)
            add (digits[i]);
    }

    /** The whole number, or nullptr when it does not fit. */
    KeyNumber* finish() noexcept
    {
        flush();
        return fits ? &number : nullptr;
    }

private:
    void flush() noexcept
    {
        fits = fits && number.appendDigits (pending, numPending, 11);
        numPending = 0;
    }

    KeyNumber number;
    uint8_t pending[64];
    int numPending = 0;
    bool fits = true;
};

const std::vector<uint8_t>& versionDigits()
{
    static const auto digits = []
    {
        std::vector<uint8_t> result;

        for (auto c : juce::String (programVersion).retainCharacters (BASE_10))
            result.push_back (static_cast<uint8_t> (c - '0'));

        return result;
    }();

    return digits;
}

enum class Written
{
    key,
    tooLong,       // longer than a key may be
    unusualContent // for keyOfAnyContent
};

// The same key as keyOfAnyContent, with the numbers in KeyNumbers and no
// String made on the way: editing and saving write keys all the time.
Written writeKey (const juce::String& name, Genre genre, const juce::String& userText, const Lists& lists, juce::String& key)
{
    if (! isValidGenre (static_cast<int> (genre)) || ! allWithin (lists.types, Block::numTypes)
        || ! allWithin (lists.lengths, numLengths) || ! allWithin (lists.heights, Block::Height::maximum + 1))
        return Written::unusualContent;

    // Every number here is at most the payload's, so one that outgrows a
    // KeyNumber makes a payload longer than any key.
    RawNumber raw;
    KeyNumber field;
    raw.add (static_cast<uint8_t> (genre));
    raw.addSeparator();

    if (userText.isNotEmpty())
    {
        const auto reading = KeyAlphabet::text().read (userText, false, field);

        if (reading == KeyAlphabet::Reading::tooBig)
            return Written::tooLong;

        if (reading == KeyAlphabet::Reading::number)
            raw.addDecimal (field);
    }

    for (const auto& [values, base] : { std::pair (&lists.types, KeyDigits::blockBase),
                                        std::pair (&lists.lengths, KeyDigits::lengthBase),
                                        std::pair (&lists.heights, KeyDigits::heightBase) })
    {
        raw.addSeparator();

        if (! KeyDigits::encode (*values, base, field))
            return Written::tooLong;

        raw.addDecimal (field);
    }

    raw.addSeparator();

    for (auto digit : versionDigits())
        raw.add (digit);

    auto* number = raw.finish();

    if (number == nullptr)
        return Written::tooLong;

    char payload[KeyNumber::maxDigits];
    const auto payloadLength = KeyAlphabet::base62().write (*number, payload);

    if (payloadLength > maxKeyLength)
        return Written::tooLong;

    // The name is joined as a String, as it is: text from outside may hold
    // bytes that are no UTF-8, which a round trip through bytes would decode
    // into other characters (a separator among them).
    std::string tail;
    tail.reserve (static_cast<size_t> (payloadLength) + 16);
    tail.append ("$").append (PRODUCT_MARKER.toRawUTF8()).append ("$").append (payload, static_cast<size_t> (payloadLength)).append ("$");

    key = Validation::formatNameForKey (name) + juce::String (tail.data(), tail.size());
    return Written::key;
}
} // namespace

std::optional<juce::String> fittingKey (const juce::String& name, Genre genre, const juce::String& userText,
                                        const std::vector<Block>& blocks, const std::vector<Length>& lengths)
{
    const auto lists = listsOf (blocks, lengths);
    juce::String key;

    switch (writeKey (name, genre, userText, lists, key))
    {
        case Written::key:            break;
        case Written::tooLong:        return std::nullopt;
        case Written::unusualContent: key = keyOfAnyContent (name, genre, userText, lists); break;
    }

    if (key.length() > maxKeyLength)
        return std::nullopt;

    return key;
}

juce::String anyKey (const juce::String& name, Genre genre, const juce::String& userText,
                     const std::vector<Block>& blocks, const std::vector<Length>& lengths)
{
    const auto lists = listsOf (blocks, lengths);
    juce::String key;

    if (writeKey (name, genre, userText, lists, key) != Written::key)
        key = keyOfAnyContent (name, genre, userText, lists);

    return key;
}
} // namespace KeyWriter
