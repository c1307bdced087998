#include "model/KeyDigits.h"

namespace KeyDigits
{
Encryption::BigInt encode (const std::vector<int>& values, int base)
{
    Encryption::BigInt number = 0;

    for (auto it = values.rbegin(); it != values.rend(); ++it)
        number = number * base + (*it + 1);

    return number;
}

Result decode (Encryption::BigInt number, int base, int numValues, std::vector<int>& values)
{
    values.clear();

    if (number <= 0)
        return empty;

    Encryption::BigInt quotient, remainder;

    while (number != 0)
    {
        boost::multiprecision::divide_qr (number, Encryption::BigInt (base), quotient, remainder);
        const auto value = remainder.convert_to<int>() - 1;

        if (value < 0 || value >= numValues)
            return outOfRange;

        values.push_back (value);
        number = quotient;
    }

    return values.empty() ? empty : ok;
}
} // namespace KeyDigits
