// SPDX-License-Identifier: GPL-3.0-or-later
#include "model/Encryption.h"
#include "model/KeyNumber.h"

#include <gtest/gtest.h>

#include <vector>

namespace
{
// Returns count digits, each drawn from 0 to base - 1, most significant first as appendDigits
// takes them; the first may be zero, so callers overwrite it when the length must survive.
std::vector<uint8_t> randomDigits (juce::Random& random, uint32_t base, int count)
{
    std::vector<uint8_t> digits;

    for (int i = 0; i < count; ++i)
        digits.push_back (static_cast<uint8_t> (random.nextInt (static_cast<int> (base))));

    return digits;
}
} // namespace

// Appending KeyNumber::maxLimbs * 32 binary ones fills every bit the limbs can hold, which is the
// largest number allowed.
TEST (KeyNumber, HoldsExactlyTheNumbersBelowTwoToThe12288)
{
    KeyNumber number;
    const std::vector<uint8_t> allOnes (KeyNumber::maxLimbs * 32, 1);
    ASSERT_TRUE (number.appendDigits (allOnes.data(), static_cast<int> (allOnes.size()), 2));
    // The full value must occupy exactly maxLimbs limbs, no more and no fewer.
    EXPECT_EQ (number.end() - number.begin(), KeyNumber::maxLimbs);

    // Doubling the all-ones number would need one more bit, so multiplyAdd must report failure
    // instead of wrapping.
    EXPECT_FALSE (number.multiplyAdd (2, 0));

    // clear() brings the number back to zero so that the longer string below starts from nothing.
    number.clear();
    // One binary digit more than the limbs can hold must make appendDigits refuse.
    const std::vector<uint8_t> oneBitMore (KeyNumber::maxLimbs * 32 + 1, 1);
    EXPECT_FALSE (number.appendDigits (oneBitMore.data(), static_cast<int> (oneBitMore.size()), 2));
}

TEST (KeyNumber, DigitsComeBackInEveryBaseOfTheKeys)
{
    juce::Random random (31);

    // The bases with a division of their own, and one that takes the general way.
    for (uint32_t base : { 9u, 10u, 11u, 12u, 13u, 62u, 63u })
    {
        for (int count : { 1, 5, 9, 10, 11, 64, 300, 2000 })
        {
            auto digits = randomDigits (random, base, count);
            // nextInt(base - 1) + 1 gives 1 to base - 1, e.g. 1 to 9 in base 10. A nonzero lead
            // digit means takeDigits must return exactly count digits.
            digits[0] = static_cast<uint8_t> (1 + random.nextInt (static_cast<int> (base) - 1));

            // Zeros inside a chunk and whole zero chunks must be written out.
            if (count > 40)
                std::fill (digits.begin() + 20, digits.begin() + 40, 0);

            KeyNumber number;
            ASSERT_TRUE (number.appendDigits (digits.data(), count, base)) << base << " " << count;

            // The buffer is sized for the most digits any number can have, then shrunk to the
            // count takeDigits reports.
            std::vector<uint8_t> written (KeyNumber::maxDigits);
            written.resize (static_cast<size_t> (number.takeDigits (base, written.data())));
            EXPECT_EQ (written, digits) << base << " " << count;
            // takeDigits uses the number up as it writes, so it is left at zero.
            EXPECT_TRUE (number.isZero());
        }
    }
}

TEST (KeyNumber, DecrementBorrowsAcrossLimbs)
{
    KeyNumber number;
    // Starting from 0, 0 * 1 + 1 gives 1. Each multiply by 0x10000 shifts left 16 bits, so two of
    // them give 2^32, which is one past the lowest 32-bit limb.
    ASSERT_TRUE (number.multiplyAdd (1, 1));
    ASSERT_TRUE (number.multiplyAdd (0x10000u, 0));
    ASSERT_TRUE (number.multiplyAdd (0x10000u, 0)); // 2^32
    // 2^32 - 1 = 4294967295: the borrow must clear the upper limb and set every bit of the lower
    // one.
    number.decrement();

    uint8_t digits[KeyNumber::maxDigits];
    const auto count = number.takeDigits (10, digits);
    // takeDigits writes digit values, not characters, so the expected string holds the raw numbers
    // 0 to 9.
    EXPECT_EQ (std::string (digits, digits + count), std::string ({ 4, 2, 9, 4, 9, 6, 7, 2, 9, 5 }));
}

// Texts around the edge of the room: the conversions change from KeyNumber to
// BigInt there, and neither may cut a number short.
TEST (KeyNumber, ConversionsAtTheEdgeOfTheRoomAreExact)
{
    using namespace Encryption;
    // A fixed seed gives the same texts on every run, so a failing length can be reproduced.
    juce::Random random (4096);

    // Lengths 2050, 2053 and so on up to 2077: ten texts spread across the length where the
    // conversions change.
    for (int length = 2050; length < 2080; length += 3)
    {
        // The first character is a fixed "Z" rather than a random one.
        juce::String text = "Z";

        for (int i = 1; i < length; ++i)
            text += juce::String::charToString (BASE_62[random.nextInt (62)]);

        // Going through base 11 and base 10 and back to base 62 must give back the text exactly.
        EXPECT_EQ (fromSetToSet (fromSetToSet (text, BASE_62, BASE_11), BASE_11, BASE_62), text) << length;
        EXPECT_EQ (fromSetToSet (fromSetToSet (text, BASE_62, BASE_10), BASE_10, BASE_62), text) << length;

        // parseNumber and formatNumber are the direct path through BigInt and must round-trip the
        // same text.
        BigInt parsed;
        ASSERT_TRUE (parseNumber (text, BASE_62, parsed));
        EXPECT_EQ (formatNumber (parsed, BASE_62), text) << length;
    }
}
