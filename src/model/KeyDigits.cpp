// SPDX-License-Identifier: GPL-3.0-or-later
#include "model/KeyDigits.h"

namespace KeyDigits
{
// Horner's rule from the last value down, so the first value ends up as the least significant
// digit: values {2, 0} in base 9 give (0 + 1) * 9 + (2 + 1) = 12, which is "13" in base 9.
Encryption::BigInt encode (const std::vector<int>& values, int base)
{
    Encryption::BigInt number = 0;

    for (auto it = values.rbegin(); it != values.rend(); ++it)
        number = number * base + (*it + 1);

    return number;
}

bool encode (const std::vector<int>& values, int base, KeyNumber& number) noexcept
{
    number.clear();
    uint8_t digits[64];
    int numDigits = 0;

    for (auto it = values.rbegin(); it != values.rend(); ++it)
    {
        // A value outside 0 .. base - 2 would make a digit of 0 or of base and more, which decode
        // could not give back.
        if (*it < 0 || *it > base - 2)
            return false;

        digits[numDigits++] = static_cast<uint8_t> (*it + 1);

        if (numDigits == static_cast<int> (sizeof (digits)))
        {
            if (! number.appendDigits (digits, numDigits, static_cast<uint32_t> (base)))
                return false;

            numDigits = 0;
        }
    }

    return number.appendDigits (digits, numDigits, static_cast<uint32_t> (base));
}

Result decode (KeyNumber& number, int base, int numValues, std::vector<int>& values)
{
    values.clear();

    if (number.isZero())
        return empty;

    uint8_t digits[KeyNumber::maxDigits];
    const auto numDigits = number.takeDigits (static_cast<uint32_t> (base), digits);
    values.reserve (static_cast<size_t> (numDigits));

    // Most significant first, and the first value is the least significant digit.
    for (int i = numDigits; --i >= 0;)
    {
        // A digit of 0 gives -1, which is outside every range, as is any value at or above
        // numValues.
        const auto value = digits[i] - 1;

        if (value < 0 || value >= numValues)
            return outOfRange;

        values.push_back (value);
    }

    return values.empty() ? empty : ok;
}
} // namespace KeyDigits
