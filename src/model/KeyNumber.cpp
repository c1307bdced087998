// SPDX-License-Identifier: GPL-3.0-or-later
#include "model/KeyNumber.h"

#include <juce_core/juce_core.h>

#include <algorithm>
#include <type_traits>

namespace
{
// The largest power of base that fits a limb, and its exponent: digits are
// moved a limb-sized chunk at a time, which keeps long keys cheap.
struct Chunk
{
    uint32_t power = 1;
    int digits = 0;
};

// For base 10 the power is 10^9 with 9 digits, since 10^10 exceeds UINT32_MAX; for base 62 it is
// 62^5 with 5 digits.
constexpr Chunk chunkOf (uint32_t base) noexcept
{
    Chunk chunk;

    while (uint64_t { chunk.power } * base <= UINT32_MAX)
    {
        chunk.power *= base;
        ++chunk.digits;
    }

    return chunk;
}
} // namespace

// A limb times factor plus carry is at most (2^32 - 1)^2 + 2^32 - 1, which is below 2^64, so
// product never overflows and carry stays below 2^32.
bool KeyNumber::multiplyAdd (uint32_t factor, uint32_t addend) noexcept
{
    uint64_t carry = addend;

    for (int i = 0; i < size; ++i)
    {
        const auto product = uint64_t { limbs[static_cast<size_t> (i)] } * factor + carry;
        limbs[static_cast<size_t> (i)] = static_cast<uint32_t> (product);
        carry = product >> 32;
    }

    // Only a carry above 0 takes a new limb, which keeps the top limb above 0.
    if (carry != 0)
    {
        if (size == maxLimbs)
            return false;

        limbs[static_cast<size_t> (size++)] = static_cast<uint32_t> (carry);
    }

    return true;
}

template <typename Divisor>
uint32_t KeyNumber::divideBy (Divisor divisor) noexcept
{
    uint64_t remainder = 0;

    for (int i = size; --i >= 0;)
    {
        const auto dividend = (remainder << 32) | limbs[static_cast<size_t> (i)];
        limbs[static_cast<size_t> (i)] = static_cast<uint32_t> (dividend / divisor);
        remainder = dividend % divisor;
    }

    // Drops the zero limbs the quotient leaves on top, keeping the top limb above 0.
    while (size > 0 && limbs[static_cast<size_t> (size - 1)] == 0)
        --size;

    return static_cast<uint32_t> (remainder);
}

void KeyNumber::decrement() noexcept
{
    // Borrows: a 0 limb wraps to 0xffffffff and the borrow moves on, stopping after the first limb
    // above 0. For example, {0, 1} becomes {0xffffffff, 0}, which is trimmed to one limb.
    for (int i = 0; i < size; ++i)
        if (limbs[static_cast<size_t> (i)]-- != 0)
            break;

    while (size > 0 && limbs[static_cast<size_t> (size - 1)] == 0)
        --size;
}

bool KeyNumber::appendDigits (const uint8_t* digits, int count, uint32_t base) noexcept
{
    const auto chunk = chunkOf (base);

    // Each chunk holds at most chunk.digits digits, so word stays below power. A shorter last
    // chunk gets a smaller power: 12 decimal digits go in as 9 and then 3, with factors 10^9 and
    // 1000.
    for (int start = 0; start < count; start += chunk.digits)
    {
        const auto length = std::min (chunk.digits, count - start);
        uint32_t power = 1, word = 0;

        for (int i = start; i < start + length; ++i)
        {
            power *= base;
            word = word * base + digits[i];
        }

        if (! multiplyAdd (power, word))
            return false;
    }

    return true;
}

template <typename Divisor, typename Base>
int KeyNumber::takeDigitsBy (Divisor chunkPower, int digitsPerChunk, Base base, uint8_t* out) noexcept
{
    int count = 0;

    // Least significant first, then turned round.
    while (! isZero())
    {
        auto word = divideBy (chunkPower);

        // Lower chunks give all digitsPerChunk digits, zeros included; the top chunk stops once
        // word and number are both 0, so no leading zero appears. For example, 1234567890 in base
        // 10 gives the nine digits of 234567890, then 1.
        for (int i = 0; i < digitsPerChunk && (word != 0 || ! isZero()); ++i)
        {
            out[count++] = static_cast<uint8_t> (word % base);
            word /= base;
        }
    }

    std::reverse (out, out + count);
    return count;
}

template <uint32_t base>
int KeyNumber::takeDigitsIn (uint8_t* out) noexcept
{
    static constexpr auto chunk = chunkOf (base);
    return takeDigitsBy (std::integral_constant<uint32_t, chunk.power>(), chunk.digits, std::integral_constant<uint32_t, base>(), out);
}

int KeyNumber::takeDigits (uint32_t base, uint8_t* out) noexcept
{
    jassert (base >= 9 && base <= 256);

    // A division by a constant compiles to a multiplication, many times faster
    // than a division instruction: the bases of keys get their own copies.
    switch (base)
    {
        case 9:  return takeDigitsIn<9> (out);
        case 10: return takeDigitsIn<10> (out);
        case 11: return takeDigitsIn<11> (out);
        case 12: return takeDigitsIn<12> (out);
        case 62: return takeDigitsIn<62> (out);
        case 63: return takeDigitsIn<63> (out);
        default: break;
    }

    const auto chunk = chunkOf (base);
    return takeDigitsBy (chunk.power, chunk.digits, base, out);
}
