// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <array>
#include <cstdint>

/** A natural number of a share key, in room fixed in advance so that reading
    and writing keys allocates nothing. The room holds any number written with
    2048 digits (Encryption::maxKeyLength) of an alphabet of up to 64 digits;
    an operation whose result would need more says so and leaves the number
    unusable. */
class KeyNumber
{
public:
    static constexpr int maxLimbs = 2048 * 6 / 32;

    /** Enough for the digits of any number that fits, in any base from 9 on
        (a digit carries more than 3 bits): the bases of keys. */
    static constexpr int maxDigits = maxLimbs * 32 / 3;

    bool isZero() const noexcept { return size == 0; }

    void clear() noexcept { size = 0; }

    /** this = this * factor + addend; false when the result does not fit. */
    bool multiplyAdd (uint32_t factor, uint32_t addend) noexcept;

    /** this = this - 1, for a number above zero. */
    void decrement() noexcept;

    /** this = this * base^count + the number the digits (values below base, most
        significant first) spell; false when the result does not fit. */
    bool appendDigits (const uint8_t* digits, int count, uint32_t base) noexcept;

    /** Writes the digits in base (9 to 256) most significant first, without
        leading zeros (none at all for zero), and returns how many; the number
        is used up. out must hold maxDigits. */
    int takeDigits (uint32_t base, uint8_t* out) noexcept;

    /** The limbs, least significant first. */
    const uint32_t* begin() const noexcept { return limbs.data(); }
    const uint32_t* end() const noexcept   { return limbs.data() + size; }

private:
    /** this = this / divisor; returns the remainder. */
    template <typename Divisor>
    uint32_t divideBy (Divisor divisor) noexcept;

    template <typename Divisor, typename Base>
    int takeDigitsBy (Divisor chunkPower, int digitsPerChunk, Base base, uint8_t* out) noexcept;

    template <uint32_t base>
    int takeDigitsIn (uint8_t* out) noexcept;

    std::array<uint32_t, maxLimbs> limbs;
    int size = 0; // limbs in use; the top one is never 0
};
